#pragma once
// The end-to-end scenario's parts: the servers as child processes, the relay that can cut the
// connection, the watcher of the lines the client receives, and the scripted player (its steps in
// ScenarioSteps.cpp, its hand in ScenarioHand.cpp, its mouse, keys and bookkeeping in
// ScenarioDriver.cpp). program_end_to_end_test.cpp runs it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assets/Assets.h"
#include "lobby/PasswordDigest.h"
#include "program/Program.h"
#include "rules/Arrange.h"
#include "rules/Faces.h"
#include "rules/Solver.h"
#include "server/BotBrain.h"
#include "table/BoardGeometry.h"
#include "table/TableLogic.h"
#include "ui/ChatPanel.h"
#include "ui/TileSlide.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/Unit5.h"
#include "ui/Unit6.h"
#include "ui/Unit7.h"

#ifndef ZARN_SERVER_PROGRAM
#error "ZARN_SERVER_PROGRAM must name the server executable"
#endif

namespace zarn::e2e {

namespace pos = table::TilePosition;

constexpr int kTickMs = 40;
constexpr int kActionTimeoutMs = 8000;  // the longest a single action may take to show its effect
constexpr int kScenarioTimeoutMs = 240000;
constexpr int kShortTurnSeconds = 3;  // the second server's turn time

/// The server as a child process on a free loopback port, stopped with the test.
class ServerProcess {
public:
    /// `clock`: the turn clock's options.
    bool start(const QString& database, QString* error,
               const QStringList& clock = {"--turn-timeout", "200"}) {
        const QString seed = qEnvironmentVariable("ZARN_E2E_SEED", QStringLiteral("11"));
        process_.setProgram(QStringLiteral(ZARN_SERVER_PROGRAM));
        process_.setArguments(QStringList{"--listen", "127.0.0.1", "--port", "0", "--db", database,
                                          "--open-registration", "--bot-delay", "0", "--bot-think", "40",
                                          "--seed", seed, "--hash-cost", "minimal"} +
                              clock);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        if (!process_.waitForStarted(10000)) {
            *error = "the server did not start: " + process_.errorString();
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        while (waited.elapsed() < 10000) {
            process_.waitForReadyRead(200);
            output_ += QString::fromUtf8(process_.readAllStandardOutput());
            if (const QRegularExpressionMatch m = listening.match(output_); m.hasMatch()) {
                port = m.captured(1).toInt();
                return true;
            }
            if (process_.state() == QProcess::NotRunning) {
                break;
            }
        }
        *error = "the server did not report its port: " + output_ + process_.readAllStandardError();
        return false;
    }
    ~ServerProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(2000);
            }
        }
    }
    bool running() const { return process_.state() == QProcess::Running; }
    int port = 0;

private:
    QProcess process_;
    QString output_;
};

/// A loopback relay between the client and a server. `cut` drops every connection through it on
/// both sides at once, as a failed network would: the client sees its connection closed, the server
/// sees its peer gone. Later connections go to the server of `target`.
class Relay {
public:
    bool listen() {
        QObject::connect(&listener_, &QTcpServer::newConnection, [this] { accept(); });
        return listener_.listen(QHostAddress::LocalHost, 0);
    }
    int port() const { return listener_.serverPort(); }
    int target = 0;
    void cut() {
        for (const auto& [client, server] : pairs_) {
            client->abort();
            server->abort();
            client->deleteLater();
            server->deleteLater();
        }
        pairs_.clear();
    }

private:
    void accept() {
        while (QTcpSocket* client = listener_.nextPendingConnection()) {
            auto* server = new QTcpSocket(&listener_);
            server->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(target));
            if (!server->waitForConnected(5000)) {
                client->abort();
                client->deleteLater();
                server->deleteLater();
                continue;
            }
            const auto pass = [](QTcpSocket* from, QTcpSocket* to) {
                QObject::connect(from, &QTcpSocket::readyRead, to,
                                 [from, to] { to->write(from->readAll()); });
                QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
                if (from->bytesAvailable() > 0) {
                    to->write(from->readAll());  // what came while the other side was connecting
                }
            };
            pass(client, server);
            pass(server, client);
            pairs_.emplace_back(client, server);
        }
    }
    QTcpServer listener_;
    std::vector<std::pair<QTcpSocket*, QTcpSocket*>> pairs_;
};

/// Watches the dispatched lines beside the windows, to know when a hand ended and what came back.
class LineWatcher final : public net::MessageHandler {
public:
    int deals = 0;
    int finishes = 0;
    int scoreUpdates = 0;
    std::vector<std::string> chatLines;
    std::vector<net::VoteNoticeKind> votes;
    std::vector<std::string> rejected;

    void onDeal(const net::Deal&) override { ++deals; }
    void onTileMove(const net::TileMove& m) override {
        if (m.kind == net::MoveKind::Finish) {
            ++finishes;
        }
    }
    void onScoreUpdate(const net::ScoreUpdate&) override { ++scoreUpdates; }
    void onChatLine(const net::ChatLine& m) override { chatLines.push_back(m.line); }
    void onVoteNotice(const net::VoteNotice& m) override { votes.push_back(m.kind); }
    void onRejectedLine(std::string_view line, std::string_view reason) override {
        rejected.push_back(std::string(line) + " (" + std::string(reason) + ")");
    }
};

/// For the screenshots: a few other people who created tables and wait at them, so the lobby
/// has something to list. Each is a bare connection that logs in and creates a table (table names
/// travel in the plain form the lobby's rules turn typed names into).
inline std::vector<std::unique_ptr<QTcpSocket>> openWaitingTables(int port) {
    std::vector<std::unique_ptr<QTcpSocket>> guests;
    const char* const tables[][2] = {
        {"ayse", "aksam-keyfi"}, {"mehmet", "cay-ocagi"}, {"zeynep", "hizli-okey"}};
    for (const auto& [name, table] : tables) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
        if (!socket->waitForConnected(5000)) {
            break;
        }
        const auto ask = [&socket](const std::string& line) {
            socket->write(line.data(), static_cast<qint64>(line.size()));
            socket->waitForBytesWritten(5000);
            socket->waitForReadyRead(5000);
            socket->readAll();
        };
        ask(std::string("a ") + name + ' ' + lobby::PasswordDigest(name) + '\n');
        ask(std::string("g ") + table + " * 0200 0\n");
        guests.push_back(std::move(socket));
    }
    return guests;
}

inline net::WireTile faceOf(const table::TileSet& tiles, int index) {
    return {tiles[index].Value, tiles[index].Colour};
}

/// The scripted player. Every tick it looks at the windows and does at most one thing.
/// The whole scenario against the game server on `gamePort` and the short-clock server on
/// `shortClockPort`, its settings and files in `folder`; failures are reported to GoogleTest.
void runScenario(int gamePort, int shortClockPort, const QString& folder);

class Player {
public:
    enum class Step {
        Login,
        WaitLobby,
        ListTables,
        WaitTable,
        PressStart,
        WaitDeal,
        PlayHand,
        WaitCut,
        LogInAgain,
        EnterAgain,
        StartAgain,
        WaitHandBack,
        PickSmiley,
        SendChat,
        WaitChatEcho,
        PickCharacter,
        WaitCharacter,
        AskToStandUp,
        DeclineToStandUp,
        StartVote,
        WaitVoteResult,
        StandUp,
        WaitLobbyAgain,
        ListAgain,
        LetTheTurnRunOut,
        Leave,
        Done,
    };

    Player(program::Program& program, LineWatcher& watcher, Relay& relay, int shortClockPort)
        : p_(program), w_(watcher), relay_(relay), shortClockPort_(shortClockPort) {
        screenshots_ = qEnvironmentVariable("ZARN_SCREENSHOT_DIR");
        tick_.setInterval(kTickMs);
        QObject::connect(&tick_, &QTimer::timeout, [this] { step(); });
        tick_.start();
        QTimer::singleShot(kScenarioTimeoutMs, [this] { fail("the scenario did not end in time"); });
    }

    std::vector<std::string> failures;
    std::set<std::string> done;  // what the player got to do and see
    Step current = Step::Login;
    bool finishedItself = false;

private:
    // ----- the scenario -----------------------------------------------------------------------
    void step();

    // ----- logging in, tables --------------------------------------------------------------------
    /// Types the name and the password into the login window, when it is up; true when typed.
    bool logIn();
    void createTable(const QString& name);
    bool atTable(const QString& name);

    // ----- back after the cut -----------------------------------------------------------------
    /// After "Başlat" at the table whose game went on without the player: a score line came
    /// before the deal (a new game would not send one), and the board shows the hand.
    void checkHandBack();

    // ----- the short turn clock ---------------------------------------------------------------
    /// The player does nothing on its turn. The server warns in the transcript, then plays the
    /// turn: the discard lands on the player's own pile and the turn moves on.
    void letTheTurnRunOut();

    /// The server's turn warnings ("<Sistem>-Sıra sizde: N saniye ...") in the transcript.
    int warningsInTranscript() const;

    int finishNotices() const;

    // ----- one hand by mouse ------------------------------------------------------------------
    void playHand();

    /// Lays the rack out as the plan has it, one drag per tick, then puts the finishing tile on
    /// the centre.
    void finishWith(const rules::FinishPlan& plan);

    void moveTile(int from, int to);

    /// The first free rack slot from `first` on (wrapping) that is not in `avoid`.
    int freeSlot(const std::vector<int>& avoid, int first = 0) const;

    int handSize() const;

    static QPoint centreOf(int place);

    // ----- the mouse and the keys -------------------------------------------------------------
    /// A left-button drag on the board, in board coordinates. Each event goes to the widget under
    /// the pointer (a tile picture passes it on to the board), as a real mouse would.
    void dragOnBoard(QPoint from, QPoint to);
    void mouse(QWidget* target, QEvent::Type type, QPoint onBoard, Qt::MouseButton button,
               Qt::MouseButtons buttons);
    static void click(QWidget* w);

    /// Boxes that come up: the stand-up question is answered "Hayır" once, then "Evet"; any other
    /// box is a fault.
    bool handleMessageBoxes();

    // ----- bookkeeping ------------------------------------------------------------------------
    struct Awaited {
        std::string what;
        std::function<bool()> changed;
    };
    void expect(std::string what, std::function<bool()> changed);
    void expectTurnPhase(int phase, std::string what);
    /// What the player did, printed when ZARN_E2E_TRACE is set and kept for a failure's report.
    void trace(const std::string& what);
    void next(Step step);
    void fail(const std::string& why);
    /// `onTop`: a window shown over `window` just now; the picture waits until it is on screen.
    void shot(const QString& name, QWidget* window, QWidget* onTop = nullptr);

    program::Program& p_;
    LineWatcher& w_;
    Relay& relay_;
    int shortClockPort_;
    QString returnTable_;
    int dealsBefore_ = 0;
    int scoresBefore_ = 0;
    int scoresAtStart_ = 0;
    int warningsBefore_ = 0;
    bool leftStaleTable_ = false;
    QTimer tick_;
    QString screenshots_;
    std::vector<std::string> log_;
    std::optional<Awaited> awaiting_;
    QElapsedTimer awaitClock_;
    QElapsedTimer since_;
    int finishesAtStart_ = 0;
    int discards_ = 0;
    int dealsSeen_ = 0;
    bool rearrangedThisHand_ = false;
    bool tableShotWithOkey_ = false;
    QElapsedTimer seriDizClock_;
    int seriDizAtDiscard_ = -1;  // the discard count at the last "Seri Diz"
    int finishNoticesBefore_ = 0;
    bool seriDizFinishTried_ = false;
    std::string smileyCode_;
    std::size_t chatLinesBefore_ = 0;
    std::size_t votesBefore_ = 0;
    QImage pictureBefore_;
};

}  // namespace zarn::e2e
