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
    runScenario(server.port, shortClock.port, folder.path());
    EXPECT_TRUE(server.running());
    EXPECT_TRUE(shortClock.running());
}

}  // namespace
}  // namespace zarn::e2e
