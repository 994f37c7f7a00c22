// The whole program as a player meets it: the real client with all seven windows against the real
// game server (a separate process on loopback, bots on, open registration). A scripted player
// logs in as a new user, lists the tables, creates one, sits down, plays a hand with the mouse on
// the board until someone finishes (it finishes itself when its hand allows), chats a line with a
// smiley, changes its character, presses "Kalk" and stays when asked, starts a vote, stands up and
// lists the tables again.
//
// Two faults a player meets come in between. Mid-hand the connection is cut (a relay between the
// client and the server drops both sides, as a failed network would): the player logs in again,
// enters the same table, presses "Başlat" and finds the hand in progress on the board. At the end
// the player goes to a second server with a turn time of 3 seconds and lets a turn run out: the
// server warns in the transcript and plays the turn, and the board shows its discard.
//
// The player only looks at what the windows show (the table logic's state is what the board draws)
// and acts through mouse and key events on the widgets. Its choice of tile comes from the server's
// own solver, so it plays like a sensible person and sometimes wins.
//
// With ZARN_SCREENSHOT_DIR set, the player also saves a picture of each window as it reaches it
// (scripts/screenshots.sh runs it that way under Xvfb).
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

namespace {

using namespace zarn;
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
std::vector<std::unique_ptr<QTcpSocket>> openWaitingTables(int port) {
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

net::WireTile faceOf(const table::TileSet& tiles, int index) {
    return {tiles[index].Value, tiles[index].Colour};
}

/// The scripted player. Every tick it looks at the windows and does at most one thing.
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
    void step() {
        if (current == Step::Done) {
            return;
        }
        if (handleMessageBoxes()) {
            return;
        }
        if (awaiting_) {
            if (awaiting_->changed()) {
                awaiting_.reset();
            } else if (awaitClock_.elapsed() > kActionTimeoutMs) {
                fail("no effect after: " + awaiting_->what);
                return;
            } else {
                return;
            }
        }
        ui::Form1& table = p_.table();
        ui::Form2& login = p_.login();
        ui::Form3& lobby = p_.lobby();
        switch (current) {
            case Step::Login:
                if (logIn()) {
                    shot("login", &login);
                    QTest::keyClick(login.Edit2, Qt::Key_Return);  // Enter logs in
                    next(Step::WaitLobby);
                }
                break;
            case Step::WaitLobby:
                if (lobby.isVisible() && !login.isVisible()) {
                    done.insert("logged in");
                    click(lobby.BitBtn1);  // "Listele"
                    expect("listing the tables", [&lobby] { return lobby.BitBtn1->isEnabled(); });
                    next(Step::ListTables);
                }
                break;
            case Step::ListTables:
                done.insert("listed tables");
                shot("lobby", &lobby);
                createTable(QStringLiteral("masa1"));
                next(Step::WaitTable);
                break;
            case Step::WaitTable:
                if (atTable(QStringLiteral("masa1"))) {
                    done.insert("entered table");
                    next(Step::PressStart);
                }
                break;
            case Step::PressStart:
                click(table.Button1);  // "Başlat"
                next(Step::WaitDeal);
                break;
            case Step::WaitDeal:
                if (table.session().table().state().playing() && w_.deals > 0 && handSize() >= 14) {
                    done.insert("sat and was dealt");
                    const auto& names = table.session().table().state().SeatNames;
                    if (std::none_of(names.begin(), names.end(),
                                     [](const std::string& n) { return n.empty(); })) {
                        done.insert("bots filled the seats");
                    }
                    finishesAtStart_ = w_.finishes;
                    next(Step::PlayHand);
                }
                break;
            case Step::PlayHand:
                playHand();
                break;
            case Step::WaitCut:
                // The box that says the connection is gone is answered in handleMessageBoxes.
                if (since_.elapsed() > kActionTimeoutMs) {
                    fail("the client did not notice the cut connection");
                }
                break;
            case Step::LogInAgain:
                if (logIn()) {
                    QTest::keyClick(login.Edit2, Qt::Key_Return);
                    leftStaleTable_ = false;
                    next(Step::EnterAgain);
                } else if (since_.elapsed() > kActionTimeoutMs) {
                    fail("the login window did not come back after the cut");
                }
                break;
            case Step::EnterAgain:
                if (lobby.isVisible() && !login.isVisible()) {
                    // The table is running its game: "create" with its name enters it.
                    createTable(returnTable_);
                    next(Step::StartAgain);
                } else if (!login.isVisible() && table.isVisible() && table.Button2->isVisible() &&
                           !leftStaleTable_) {
                    // Logged in again, the client shows the table window it had; the new connection
                    // sits at no table. "Kalk" (answered "Evet") leads to the lobby.
                    leftStaleTable_ = true;
                    click(table.Button2);
                } else if (since_.elapsed() > kActionTimeoutMs) {
                    fail("the lobby did not come back after logging in again");
                }
                break;
            case Step::StartAgain:
                if (atTable(returnTable_)) {
                    dealsBefore_ = w_.deals;
                    scoresBefore_ = w_.scoreUpdates;
                    click(table.Button1);  // "Başlat"
                    next(Step::WaitHandBack);
                } else if (since_.elapsed() > kActionTimeoutMs) {
                    fail("the table did not open again");
                }
                break;
            case Step::WaitHandBack:
                if (table.session().table().state().playing() && w_.deals > dealsBefore_ &&
                    handSize() >= 14) {
                    if (returnTable_ != QStringLiteral("masa1")) {
                        // The table with the short turn time: a new game, the player seated first
                        // with 15 tiles. It lets the turn run out.
                        warningsBefore_ = warningsInTranscript();
                        next(Step::LetTheTurnRunOut);
                        break;
                    }
                    checkHandBack();
                    if (current == Step::WaitHandBack) {
                        finishesAtStart_ = w_.finishes;
                        scoresAtStart_ = w_.scoreUpdates;
                        next(Step::PlayHand);
                    }
                } else if (since_.elapsed() > kActionTimeoutMs) {
                    fail("the hand in progress did not come back after \"Başlat\"");
                }
                break;
            case Step::PickSmiley:
                click(table.GroupBox1->SpeedButton1);
                if (p_.smileyPicker().isVisible()) {
                    shot("smiley-picker", &table, &p_.smileyPicker());
                    click(p_.smileyPicker().SpeedButtons[1]);
                    next(Step::SendChat);
                } else {
                    fail("the smiley picker did not open");
                }
                break;
            case Step::SendChat:
                if (table.Edit1->text().isEmpty()) {
                    fail("the smiley did not reach the chat input");
                    break;
                }
                smileyCode_ = table.Edit1->text().trimmed().toStdString();
                table.Edit1->setFocus();
                table.Edit1->end(false);
                QTest::keyClicks(table.Edit1, QStringLiteral(" merhaba masa"));
                QTest::keyClick(table.Edit1, Qt::Key_Return);
                chatLinesBefore_ = w_.chatLines.size();
                next(Step::WaitChatEcho);
                break;
            case Step::WaitChatEcho:
                for (std::size_t i = chatLinesBefore_; i < w_.chatLines.size(); ++i) {
                    const std::string& line = w_.chatLines[i];
                    if (line.find("<deneme>") != std::string::npos &&
                        line.find("merhaba masa") != std::string::npos &&
                        line.find(smileyCode_) != std::string::npos) {
                        const QString html = table.GroupBox1->rve1->document()->toHtml();
                        if (table.GroupBox1->rve1->toPlainText().contains(QStringLiteral("merhaba masa")) &&
                            html.contains(QStringLiteral("<img"))) {
                            done.insert("chat echoed with smiley");
                        } else {
                            fail("the echoed chat line is not in the transcript with its smiley");
                        }
                        next(Step::PickCharacter);
                        break;
                    }
                }
                if (current == Step::WaitChatEcho && since_.elapsed() > kActionTimeoutMs) {
                    fail("the chat line did not come back");
                }
                break;
            case Step::PickCharacter: {
                QLabel* own = table.SeatPictures[0];
                click(own);  // Image17: the user's own picture opens the character picker
                if (!p_.characterPicker().isVisible()) {
                    fail("the character picker did not open");
                    break;
                }
                shot("character-picker", &table, &p_.characterPicker());
                pictureBefore_ = own->pixmap().toImage();
                click(p_.characterPicker().SpeedButtons[7]);
                next(Step::WaitCharacter);
                break;
            }
            case Step::WaitCharacter:
                if (p_.settings().characterNumber() == 7 && !p_.characterPicker().isVisible() &&
                    table.SeatPictures[0]->pixmap().toImage() != pictureBefore_) {
                    done.insert("character chosen");
                    next(Step::AskToStandUp);
                } else if (since_.elapsed() > kActionTimeoutMs) {
                    fail("the chosen character was not shown");
                }
                break;
            case Step::AskToStandUp:
                // "Kalk" during a game asks first; this time the player stays.
                click(table.Button2);
                next(Step::DeclineToStandUp);
                break;
            case Step::DeclineToStandUp:
                if (done.count("declined to stand up")) {
                    if (!table.session().table().state().playing() || lobby.isVisible()) {
                        fail("the player left the game after answering Hayır");
                    } else {
                        next(Step::StartVote);
                    }
                } else if (since_.elapsed() > kActionTimeoutMs) {
                    fail("\"Kalk\" during the game asked nothing");
                }
                break;
            case Step::StartVote: {
                click(table.BitBtn1);  // "Oylama..."
                ui::Form7& vote = p_.vote();
                if (!vote.isVisible()) {
                    fail("the vote window did not open");
                    break;
                }
                vote.ComboBox1->setFocus();
                while (vote.ComboBox1->currentIndex() < static_cast<int>(chat::VoteKind::Cancel)) {
                    QTest::keyClick(vote.ComboBox1, Qt::Key_Down);
                }
                shot("vote", &table, &vote);
                votesBefore_ = w_.votes.size();
                click(vote.Button1);  // "Oylamayı Başlat"
                next(Step::WaitVoteResult);
                break;
            }
            case Step::WaitVoteResult:
                // A lone person's cancel vote carries at once: the game ends, unrated.
                if (w_.votes.size() > votesBefore_ && !table.session().table().state().playing() &&
                    !p_.vote().isVisible()) {
                    done.insert("vote carried");
                    next(Step::StandUp);
                } else if (since_.elapsed() > kActionTimeoutMs) {
                    fail("the vote had no outcome");
                }
                break;
            case Step::StandUp:
                click(table.Button2);  // "Kalk"
                next(Step::WaitLobbyAgain);
                break;
            case Step::WaitLobbyAgain:
                if (lobby.isVisible()) {
                    done.insert("back in the lobby");
                    click(lobby.BitBtn1);
                    expect("listing the tables again", [&lobby] { return lobby.BitBtn1->isEnabled(); });
                    next(Step::ListAgain);
                } else if (since_.elapsed() > kActionTimeoutMs) {
                    fail("the lobby did not come back after standing up");
                }
                break;
            case Step::ListAgain:
                // The table went away with its last person; the listing itself must have come back.
                done.insert("listed tables again");
                if (!done.count("let a turn run out")) {
                    // On to the server with the short turn time: the connection is cut there too,
                    // and the login goes to the other server.
                    relay_.target = shortClockPort_;
                    returnTable_ = QStringLiteral("saat");
                    relay_.cut();
                    next(Step::WaitCut);
                } else {
                    next(Step::Leave);
                }
                break;
            case Step::LetTheTurnRunOut:
                letTheTurnRunOut();
                break;
            case Step::Leave:
                current = Step::Done;
                click(lobby.BitBtn3);  // "Oyunu Kapat": ends the program
                break;
            case Step::Done:
                break;
        }
    }

    // ----- logging in, tables --------------------------------------------------------------------
    /// Types the name and the password into the login window, when it is up; true when typed.
    bool logIn() {
        ui::Form2& login = p_.login();
        if (!login.isVisible() || !login.Edit1->isEnabled()) {
            return false;
        }
        login.Edit1->clear();  // a second login finds the last name there
        login.Edit2->clear();
        QTest::keyClicks(login.Edit1, QStringLiteral("deneme"));
        QTest::keyClicks(login.Edit2, QStringLiteral("gizli-parola-42"));
        return true;
    }
    void createTable(const QString& name) {
        ui::Form3& lobby = p_.lobby();
        lobby.Edit1->clear();
        QTest::keyClicks(lobby.Edit1, name);
        click(lobby.BitBtn2);  // "Masayı Oluştur Ve Otur"
    }
    bool atTable(const QString& name) {
        ui::Form1& table = p_.table();
        return !p_.lobby().isVisible() && table.Label2->text() == name && table.Button1->isVisible();
    }

    // ----- back after the cut -----------------------------------------------------------------
    /// After "Başlat" at the table whose game went on without the player: a score line came
    /// before the deal (a new game would not send one), and the board shows the hand.
    void checkHandBack() {
        ui::Form1& table = p_.table();
        const table::TableState& state = table.session().table().state();
        const table::TileSet& tiles = table.session().table().tiles();
        if (w_.scoreUpdates <= scoresBefore_) {
            fail("no score line came back with the hand: a new game, not the one left");
            return;
        }
        if (table.NameLabels[0]->text() != QStringLiteral("deneme")) {
            fail("the player's own name is not at the bottom seat");
            return;
        }
        for (QLabel* name : table.NameLabels) {
            if (name->text().isEmpty() || !name->isVisible()) {
                fail("a seat has no name after coming back");
                return;
            }
        }
        int markers = 0;
        for (int r = 0; r < 4; ++r) {
            if (table.Shapes[static_cast<std::size_t>(r)]->isVisible()) {
                ++markers;
                if (r + 1 != state.TurnSeat) {
                    fail("the turn marker is not at the seat whose turn it is");
                    return;
                }
            }
        }
        if (markers != 1) {
            fail("not exactly one turn marker shows after coming back");
            return;
        }
        int shown = 0;
        for (int i = 0; i < table::kTileCount; ++i) {
            if (tiles[i].InHand && pos::isRackSlot(tiles[i].Position) &&
                table.TilePictures[static_cast<std::size_t>(i)]->isVisible()) {
                ++shown;
            }
        }
        if (shown != handSize() || shown < 14 || shown > 15) {
            fail("the rack does not show the hand: " + std::to_string(shown) + " tiles");
            return;
        }
        // 48 is right when nobody has drawn from the centre since the deal (every player took a discard).
        if (table.Label3->text() != QString::number(state.CentreCount) || state.CentreCount > 48) {
            fail("the centre count is not the hand's: " + table.Label3->text().toStdString());
            return;
        }
        if (state.TurnSeat == 1 && state.TurnPhase != (shown == 15 ? 1 : 0)) {
            fail("the player's turn phase does not fit the rack");
            return;
        }
        done.insert("came back to the hand");
        shot("back-after-a-drop", &table);
    }

    // ----- the short turn clock ---------------------------------------------------------------
    /// The player does nothing on its turn. The server warns in the transcript, then plays the
    /// turn: the discard lands on the player's own pile and the turn moves on.
    void letTheTurnRunOut() {
        ui::Form1& table = p_.table();
        const table::TableState& state = table.session().table().state();
        const table::TileSet& tiles = table.session().table().tiles();
        const bool warned = warningsInTranscript() > warningsBefore_;
        const int ownTop = tiles.TopOfPile(pos::kOwnPile);
        const bool played = ownTop != table::kNoTile &&
                            table.TilePictures[static_cast<std::size_t>(ownTop)]->isVisible() &&
                            handSize() == 14 && (state.TurnSeat != 1 || state.TurnPhase == 0);
        if (warned && played) {
            done.insert("warned before the time-out");
            done.insert("let a turn run out");
            trace("the server played the turn");
            shot("turn-ran-out", &table);
            next(Step::StandUp);
        } else if (since_.elapsed() > kShortTurnSeconds * 1000 + kActionTimeoutMs) {
            fail(std::string("the turn that ran out was not ") + (warned ? "played" : "warned of"));
        }
    }

    /// The server's turn warnings ("<Sistem>-Sıra sizde: N saniye ...") in the transcript.
    int warningsInTranscript() const {
        return static_cast<int>(
            p_.table().GroupBox1->rve1->toPlainText().count(QStringLiteral("Sıra sizde: ")));
    }

    static net::WireTile okeyOf(net::WireTile indicator) {
        return {indicator.value == 13 ? 1 : indicator.value + 1, indicator.colour};
    }
    int finishNotices() const {
        return static_cast<int>(p_.table().GroupBox1->rve1->toPlainText().count(QStringLiteral("Eliniz bitiyor")));
    }

    // ----- one hand by mouse ------------------------------------------------------------------
    void playHand() {
        ui::Form1& table = p_.table();
        const table::TableState& state = table.session().table().state();
        if (p_.partnerRack().isVisible()) {
            // Another player finished: the partner rack window shows the winning rack.
            done.insert("saw another player's finish");
            shot("partner-rack", &table, &p_.partnerRack());
            click(p_.partnerRack().Button1);  // "Tamam"
            return;
        }
        if (w_.finishes > finishesAtStart_ && w_.scoreUpdates > scoresAtStart_) {
            done.insert("hand finished");
            shot("hand-end", &table);
            next(Step::PickSmiley);
            return;
        }
        if (done.count("discarded") && !done.count("saw the connection cut") && current == Step::PlayHand &&
            state.playing() && state.TurnSeat != 1 &&
            table.session().table().DraggedTile() == table::kNoTile) {
            // Mid-hand, after the player's first discard: the connection drops.
            trace("cutting the connection");
            returnTable_ = QStringLiteral("masa1");
            relay_.cut();
            next(Step::WaitCut);
            return;
        }
        if (w_.deals != dealsSeen_) {  // a new deal (the centre ran out): a fresh rack to tidy
            dealsSeen_ = w_.deals;
            rearrangedThisHand_ = false;
        }
        if (!state.playing() || state.TurnSeat != 1 || state.DrawPending ||
            table.session().table().DraggedTile() != table::kNoTile) {
            return;
        }
        const table::TileSet& tiles = table.session().table().tiles();
        if (tiles.IndicatorIndex == table::kNoTile) {
            return;
        }
        const net::WireTile indicator = faceOf(tiles, tiles.IndicatorIndex);
        rules::TileCounts hand;
        for (int i = 0; i < table::kTileCount; ++i) {
            if (tiles[i].InHand && pos::isRackSlot(tiles[i].Position)) {
                hand.add(faceOf(tiles, i));
            }
        }
        if (state.TurnPhase == 0 && hand.total() == 14) {
            const int free = freeSlot({});
            const int leftTop = tiles.TopOfPile(pos::kLeftPile);
            bool take = false;
            if (leftTop != table::kNoTile) {
                rules::TileCounts withIt = hand;
                withIt.add(faceOf(tiles, leftTop));
                take = !done.count("took a discard") ||
                       rules::findFinish(withIt, indicator, state.DoublesChosen).has_value();
            }
            if (take) {
                dragOnBoard(centreOf(pos::kLeftPile), centreOf(free));
                done.insert("took a discard");
                expectTurnPhase(1, "taking the left discard");
            } else {
                dragOnBoard(centreOf(pos::kCentre), centreOf(free));  // the centre pile's top picture
                done.insert("drew from the centre");
                expectTurnPhase(1, "drawing from the centre");
            }
            return;
        }
        if (state.TurnPhase != 1 || hand.total() != 15) {
            return;
        }
        if (seriDizAtDiscard_ != discards_) {
            // Every turn starts with "Seri Diz": the rack in groups, in one click.
            seriDizAtDiscard_ = discards_;
            finishNoticesBefore_ = finishNotices();
            click(table.ArrangeGroupsButton);
            seriDizClock_.start();
            done.insert("arranged with Seri Diz");
            return;
        }
        if (!tableShotWithOkey_ && !screenshots_.isEmpty() && hand.contains(okeyOf(indicator))) {
            // The board in the player's turn with an okey on the arranged rack: its mark, the okey's
            // name and the turn clock all show, once the tiles have come to rest.
            if (seriDizClock_.elapsed() < ui::TileSlide::kDurationMs + 60) {
                return;
            }
            tableShotWithOkey_ = true;
            shot("table", &p_.table());
        }
        if (const std::optional<rules::FinishPlan> plan =
                rules::findFinish(hand, indicator, state.DoublesChosen)) {
            if (finishNotices() > finishNoticesBefore_ && !seriDizFinishTried_) {
                // "Seri Diz" laid the finish out: the tile at the end of the upper row goes on the centre.
                seriDizFinishTried_ = true;
                dragOnBoard(centreOf(rules::kFinishingSlot), centreOf(pos::kCentre));
                done.insert("finished the hand");
                done.insert("finished from Seri Diz's layout");
                finishedItself = true;
                expect("finishing from Seri Diz's layout", [this] { return w_.finishes > finishesAtStart_; });
                return;
            }
            finishWith(*plan);
            return;
        }
        if (!rearrangedThisHand_) {
            // Tidy the rack: the leftmost tile of the upper row moves to a free slot of the lower row.
            for (int s = 0; s < pos::kSlotCount; ++s) {
                if (tiles.TileAtSlot(s) != table::kNoTile) {
                    const int to = freeSlot({}, pos::kRowLength);
                    const int record = tiles.TileAtSlot(s);
                    dragOnBoard(centreOf(s), centreOf(to));
                    expect("rearranging the rack", [this, record, to] {
                        return p_.session().table().tiles()[record].Position == to;
                    });
                    done.insert("rearranged the rack");
                    rearrangedThisHand_ = true;
                    return;
                }
            }
        }
        // Discard the least useful tile onto the own pile.
        const net::WireTile okey = okeyOf(indicator);
        const net::WireTile throwAway = server::BotBrain::leastUseful(hand, okey, state.DoublesChosen);
        for (int s = 0; s < pos::kSlotCount; ++s) {
            const int record = tiles.TileAtSlot(s);
            if (record != table::kNoTile && faceOf(tiles, record) == throwAway) {
                dragOnBoard(centreOf(s), centreOf(pos::kOwnPile));
                done.insert("discarded");
                expect("discarding", [this] { return p_.session().table().state().TurnSeat != 1; });
                if (++discards_ == 3 && !tableShotWithOkey_) {
                    shot("table", &p_.table());
                }
                return;
            }
        }
        fail("the tile to discard is not on the rack");
    }

    /// Lays the rack out as the plan has it, one drag per tick, then puts the finishing tile on
    /// the centre.
    void finishWith(const rules::FinishPlan& plan) {
        const table::TileSet& tiles = p_.session().table().tiles();
        net::Rack want = plan.rack;
        want[static_cast<std::size_t>(plan.slot)] = plan.tile;
        std::vector<int> planned;
        for (int s = 0; s < pos::kSlotCount; ++s) {
            if (want[static_cast<std::size_t>(s)]) {
                planned.push_back(s);
            }
        }
        const auto fits = [&](int s) {
            const int record = tiles.TileAtSlot(s);
            return record != table::kNoTile && want[static_cast<std::size_t>(s)] &&
                   faceOf(tiles, record) == *want[static_cast<std::size_t>(s)];
        };
        for (const int s : planned) {
            if (fits(s)) {
                continue;
            }
            const int occupant = tiles.TileAtSlot(s);
            if (occupant != table::kNoTile) {
                moveTile(s, freeSlot(planned));
                return;
            }
            for (int from = 0; from < pos::kSlotCount; ++from) {
                const int record = tiles.TileAtSlot(from);
                if (record != table::kNoTile && faceOf(tiles, record) == *want[static_cast<std::size_t>(s)] &&
                    !fits(from)) {
                    moveTile(from, s);
                    return;
                }
            }
            fail("no tile on the rack for the planned finish");
            return;
        }
        dragOnBoard(centreOf(plan.slot), centreOf(pos::kCentre));
        done.insert("finished the hand");
        finishedItself = true;
        expect("finishing", [this] { return w_.finishes > finishesAtStart_; });
    }

    void moveTile(int from, int to) {
        const int record = p_.session().table().tiles().TileAtSlot(from);
        dragOnBoard(centreOf(from), centreOf(to));
        expect("laying out the finish",
               [this, record, to] { return p_.session().table().tiles()[record].Position == to; });
    }

    /// The first free rack slot from `first` on (wrapping) that is not in `avoid`.
    int freeSlot(const std::vector<int>& avoid, int first = 0) const {
        const table::TileSet& tiles = p_.session().table().tiles();
        for (int i = 0; i < pos::kSlotCount; ++i) {
            const int s = (first + i) % pos::kSlotCount;
            if (tiles.TileAtSlot(s) == table::kNoTile &&
                std::find(avoid.begin(), avoid.end(), s) == avoid.end()) {
                return s;
            }
        }
        return 0;
    }

    int handSize() const {
        int n = 0;
        for (const table::TileRecord& r : p_.session().table().tiles().records) {
            n += r.InHand ? 1 : 0;
        }
        return n;
    }

    static QPoint centreOf(int place) {
        static const table::BoardGeometry geometry = table::BoardGeometry::layout();
        const table::PlaceRect& r = geometry.places[static_cast<std::size_t>(place)];
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // ----- the mouse and the keys -------------------------------------------------------------
    /// A left-button drag on the board, in board coordinates. Each event goes to the widget under
    /// the pointer (a tile picture passes it on to the board), as a real mouse would.
    void dragOnBoard(QPoint from, QPoint to) {
        trace("drag " + std::to_string(from.x()) + "," + std::to_string(from.y()) + " -> " +
              std::to_string(to.x()) + "," + std::to_string(to.y()));
        QWidget* board = p_.table().Board;
        QWidget* pressed = board->childAt(from);
        if (pressed == nullptr) {
            pressed = board;
        }
        mouse(pressed, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i) {
            mouse(pressed, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
        }
        mouse(pressed, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void mouse(QWidget* target, QEvent::Type type, QPoint onBoard, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
        QWidget* board = p_.table().Board;
        const QPoint local = target == board ? onBoard : target->mapFrom(board, onBoard);
        QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    static void click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }

    /// Boxes that come up: the stand-up question is answered "Hayır" once, then "Evet"; any other
    /// box is a fault.
    bool handleMessageBoxes() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible()) {
                continue;
            }
            const std::string text = box->text().toStdString();
            if (current == Step::WaitCut && text == "Sunucuyla bağlantı kesildi.") {
                done.insert("saw the connection cut");
                trace("the connection is gone");
                // Its "OK" opens the login window modally: clicked from a timer of its own, so that
                // this player's ticks go on inside that window's event loop.
                QTimer::singleShot(0, box->buttons().front(),
                                   [button = box->buttons().front()] { click(button); });
                next(Step::LogInAgain);
                return true;
            }
            if (text.find("Masadan kalkmak") == std::string::npos) {
                fail("unexpected message: " + text);
                box->close();
                return true;
            }
            const bool stay = current == Step::DeclineToStandUp;
            const QString wanted = stay ? QStringLiteral("Hayır") : QStringLiteral("Evet");
            for (QAbstractButton* b : box->buttons()) {
                if (b->text().remove('&') == wanted) {
                    trace("answered " + wanted.toStdString());
                    click(b);
                    if (stay) {
                        done.insert("declined to stand up");
                    }
                    return true;
                }
            }
            fail("the stand-up question has no " + wanted.toStdString() + " button");
            box->close();
            return true;
        }
        return false;
    }

    // ----- bookkeeping ------------------------------------------------------------------------
    struct Awaited {
        std::string what;
        std::function<bool()> changed;
    };
    void expect(std::string what, std::function<bool()> changed) {
        awaiting_ = Awaited{std::move(what), std::move(changed)};
        awaitClock_.start();
    }
    void expectTurnPhase(int phase, std::string what) {
        expect(std::move(what), [this, phase] {
            const table::TableState& s = p_.session().table().state();
            return !s.DrawPending && (s.TurnPhase == phase || s.TurnSeat != 1 || !s.playing());
        });
    }
    /// What the player did, printed when ZARN_E2E_TRACE is set and kept for a failure's report.
    void trace(const std::string& what) {
        const table::TableState& s = p_.session().table().state();
        std::string line = what + " [seat " + std::to_string(s.TurnSeat) + " phase " +
                           std::to_string(s.TurnPhase) + " centre " + std::to_string(s.CentreCount) + "]";
        if (qEnvironmentVariableIsSet("ZARN_E2E_TRACE")) {
            std::printf("%s\n", line.c_str());
        }
        log_.push_back(std::move(line));
    }
    void next(Step step) {
        trace("step " + std::to_string(static_cast<int>(step)));
        current = step;
        since_.start();
        if (step == Step::PlayHand) {
            rearrangedThisHand_ = false;
        }
    }
    void fail(const std::string& why) {
        std::string report =
            why + " (at step " + std::to_string(static_cast<int>(current)) + "); last actions:";
        for (std::size_t i = log_.size() > 12 ? log_.size() - 12 : 0; i < log_.size(); ++i) {
            report += "\n  " + log_[i];
        }
        failures.push_back(report);
        current = Step::Done;
        tick_.stop();
        QApplication::exit(1);
    }
    /// `onTop`: a window shown over `window` just now; the picture waits until it is on screen.
    void shot(const QString& name, QWidget* window, QWidget* onTop = nullptr) {
        if (screenshots_.isEmpty()) {
            return;
        }
        for (QWidget* w : {window, onTop}) {
            if (w != nullptr && w->windowHandle() != nullptr) {
                (void)QTest::qWaitForWindowExposed(w->windowHandle(), 3000);
            }
        }
        QApplication::processEvents();
        // On a real display the screen is grabbed, so windows on top (pickers, the rack window)
        // show as a player sees them; offscreen, the window draws itself.
        QPixmap picture;
        if (QScreen* screen = window->screen();
            screen != nullptr && QGuiApplication::platformName() != "offscreen") {
            const QRect r = window->frameGeometry();
            picture = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height());
        }
        if (picture.isNull()) {
            picture = window->grab();
        }
        picture.save(QDir(screenshots_).filePath(name + ".png"));
    }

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

TEST(Program, APlayerLogsInPlaysAHandChatsVotesAndStandsUp) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ServerProcess server;
    QString error;
    ASSERT_TRUE(server.start(folder.filePath(QStringLiteral("accounts.db")), &error)) << error.toStdString();
    // The second server, for the turn that runs out: a short turn, no extra for the first one.
    ServerProcess shortClock;
    ASSERT_TRUE(
        shortClock.start(folder.filePath(QStringLiteral("short-clock.db")), &error,
                         {"--turn-timeout", QString::number(kShortTurnSeconds), "--first-turn-extra", "0"}))
        << error.toStdString();
    // The client reaches the servers through the relay, which can cut its connection.
    Relay relay;
    ASSERT_TRUE(relay.listen());
    relay.target = server.port;

    const QString settingsFile = folder.filePath(QStringLiteral("settings.ini"));
    {
        QFile ini(settingsFile);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[server]\nhost=127.0.0.1\nport=%1\n\n[web]\nbase=http://127.0.0.1\n")
                      .arg(relay.port())
                      .toUtf8());
    }

    std::vector<std::unique_ptr<QTcpSocket>> guests;
    if (qEnvironmentVariableIsSet("ZARN_SCREENSHOT_DIR")) {
        guests = openWaitingTables(server.port);
    }

    LineWatcher watcher;
    {
        program::Program program(settingsFile);
        program.session().addMessageWatcher(watcher);
        Player player(program, watcher, relay, shortClock.port);
        program.start();
        QApplication::exec();

        for (const std::string& failure : player.failures) {
            ADD_FAILURE() << failure;
        }
        EXPECT_EQ(player.current, Player::Step::Done);
        for (const char* milestone : {"logged in",
                                      "listed tables",
                                      "entered table",
                                      "sat and was dealt",
                                      "bots filled the seats",
                                      "drew from the centre",
                                      "took a discard",
                                      "discarded",
                                      "saw the connection cut",
                                      "came back to the hand",
                                      "rearranged the rack",
                                      "arranged with Seri Diz",
                                      "hand finished",
                                      "chat echoed with smiley",
                                      "character chosen",
                                      "declined to stand up",
                                      "vote carried",
                                      "back in the lobby",
                                      "listed tables again",
                                      "warned before the time-out",
                                      "let a turn run out"}) {
            EXPECT_TRUE(player.done.count(milestone)) << "not reached: " << milestone;
        }
        // Someone finished the hand: the player itself, or another whose rack the player saw.
        EXPECT_TRUE(player.finishedItself || player.done.count("saw another player's finish"));
        EXPECT_TRUE(watcher.rejected.empty()) << watcher.rejected.front();
        std::printf("[ scenario ] %s finished the hand%s; %d deal(s) seen\n",
                    player.finishedItself ? "the player" : "another player",
                    player.done.count("finished from Seri Diz's layout") ? " from Seri Diz's layout" : "",
                    watcher.deals);
    }
    EXPECT_TRUE(server.running());
    EXPECT_TRUE(shortClock.running());
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform says for every raise() and keyboard grab that it cannot; nothing else
    // is dropped.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.startsWith(QStringLiteral("This plugin does not support"))) {
            previous(type, context, message);
        }
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarn Okey"));
    QApplication::setOrganizationName(QStringLiteral("Dunravelo"));
    zarn::initAssets();
    return RUN_ALL_TESTS();
}
