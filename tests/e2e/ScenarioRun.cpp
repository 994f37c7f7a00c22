// The scenario itself, against a game server on `gamePort` (the client reaches it through the
// relay) and the short-clock server on `shortClockPort`.
#include <gtest/gtest.h>

#include "e2e/Scenario.h"

namespace zarn::e2e {

// Runs the client through the whole scenario and turns what the player recorded into test results.
// The relay must listen first, because its port goes into the settings file that the client is
// started with. The player then works from inside the event loop until it fails or closes the
// program. Only after that are its failures, final step and milestones checked, along with the
// lines the watcher holds as rejected.
void runScenario(int gamePort, int shortClockPort, const QString& folder) {
    // The client reaches the servers through the relay, which can cut its connection.
    Relay relay;
    ASSERT_TRUE(relay.listen());
    // Only the starting target: the player later points the relay at the short-clock server.
    relay.target = gamePort;

    const QString settingsFile = QDir(folder).filePath(QStringLiteral("settings.ini"));
    {
        // The inner block closes the file, and so flushes it, before the client is given its path.
        QFile ini(settingsFile);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[server]\nhost=127.0.0.1\nport=%1\n\n[web]\nbase=http://127.0.0.1\n")
                      .arg(relay.port())
                      .toUtf8());
    }

    // The sockets are owned here, so they stay open until the scenario is over.
    std::vector<std::unique_ptr<QTcpSocket>> guests;
    if (qEnvironmentVariableIsSet("ZARN_SCREENSHOT_DIR")) {
        guests = openWaitingTables(gamePort);
    }

    // Declared outside the block so that it outlives the program it is registered with.
    LineWatcher watcher;
    {
        program::Program program(settingsFile);
        program.session().addMessageWatcher(watcher);
        // Built before start() and destroyed before the program it refers to.
        Player player(program, watcher, relay, shortClockPort);
        program.start();
        // Returns after fail() calls exit(1), or when the last step closes the client.
        QApplication::exec();

        for (const std::string& failure : player.failures) {
            ADD_FAILURE() << failure;
        }
        // A failure sets Done as well, so this catches an event loop that ended in the middle of a
        // step.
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
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(watcher.rejected.empty()) << watcher.rejected.front();
        std::printf("[ scenario ] %s finished the hand%s; %d deal(s) seen\n",
                    player.finishedItself ? "the player" : "another player",
                    player.done.count("finished from Seri Diz's layout") ? " from Seri Diz's layout" : "",
                    watcher.deals);
    }
}

}  // namespace zarn::e2e
