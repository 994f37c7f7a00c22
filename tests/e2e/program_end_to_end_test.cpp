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

#include "e2e/Scenario.h"

namespace zarn::e2e {
namespace {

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
}  // namespace zarn::e2e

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
