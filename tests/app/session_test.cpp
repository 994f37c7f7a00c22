// The session without any window or Qt event loop: what it tells its observers as lines arrive,
// the state it keeps for the windows, and the connection's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Messages.h"
#include "app/Session.h"
#include "support/FakeKeychain.h"
#include "support/FakeNet.h"
#include "support/FakePorts.h"

namespace zarn::app {
namespace {

// Takes the place of the session's timers without running any clock. The last on/off request stays
// in watching and the requested delays pile up in quietIn, so a test asserts on what was asked for
// and never has to wait.
class ScriptedTimers final : public SessionTimers {
public:
    void watchConnection(bool on) override { watching = on; }
    void checkQuietTailIn(std::uint32_t inMs) override { quietIn.push_back(inMs); }
    bool watching = false;
    std::vector<std::uint32_t> quietIn;
};

// Records the hooks in the order they came, by name.
class RecordingObserver final : public SessionObserver {
public:
    void loginControlsEnabled(bool enabled) override { seen.push_back(enabled ? "enabled" : "disabled"); }
    void loggedIn() override { seen.emplace_back("loggedIn"); }
    void connectionDropped() override { seen.emplace_back("dropped"); }
    void loginWanted() override { seen.emplace_back("loginWanted"); }
    void tableEntered() override { seen.emplace_back("entered"); }
    void tableHeaderChanged() override { seen.emplace_back("header"); }
    void seatPicturesChanged() override { seen.emplace_back("pictures"); }
    // The view is copied into a string of its own, so the record stays valid after the call has
    // returned.
    void chatLineArrived(std::string_view line) override { seen.push_back("chat:" + std::string(line)); }
    void chatFocusWanted() override { seen.emplace_back("focus"); }
    void userListChanged(const UserListChange& change) override {
        // The numeric value of the change's kind indexes this array, so the names must stand in
        // the order of the enum's values. A kind numbered above 3 would read past the end.
        static const char* const kinds[] = {"reset", "added", "changed", "removed"};
        seen.push_back(std::string("users:") + kinds[static_cast<int>(change.kind)]);
    }
    std::vector<std::string> seen;
};

// Builds a session on fakes alone. Members are constructed in the order they are declared, so the
// ports must stay above the session that is built from them; the observer is registered in the
// constructor's body, when every member exists.
struct SessionTest : ::testing::Test {
    SessionTest() { session.addObserver(observer); }

    // Reaches the connected state without going through a login, so that a test can feed server
    // lines at once.
    void connect() {
        session.open("localhost", 27);
        transport.connect();
    }

    testing::FakeTransport transport;
    testing::FakeClock clock;
    ScriptedTimers timers;
    testing::FakeSettings store;
    ClientSettings settings{store};
    testing::FakePrompts prompts;
    testing::FakeBrowser browser;
    testing::FakeSounds sounds;
    testing::FakeKeychain keychain;
    lobby::KeychainSecretStore secrets{keychain, store};
    // The time text is a constant, which keeps results independent of when the tests run.
    Session session{SessionPorts{transport, clock, timers, settings, prompts, browser, sounds, secrets,
                                 [] { return std::string("12:00:00"); }}};
    RecordingObserver observer;
};

TEST_F(SessionTest, TheConnectionWaitIsWatchedOnlyWhileConnecting) {
    session.open("localhost", 27);
    EXPECT_TRUE(timers.watching);
    transport.connect();
    EXPECT_FALSE(timers.watching);
    transport.receive("s <ali> yarim");  // no line feed yet: the quiet pause decides
    // Exactly one request: connecting asked for none, and the line without its end asked for one.
    ASSERT_EQ(timers.quietIn.size(), 1u);
    EXPECT_EQ(timers.quietIn[0], net::Channel::kQuietMs);
}

TEST_F(SessionTest, ALoginNamesTheUserAndKeepsTheStartToken) {
    session.login().Login({"Ali", "parola"});
    EXPECT_EQ(session.loginStatus(), LoginStatus::Connecting);
    transport.connect();
    EXPECT_EQ(session.loginStatus(), LoginStatus::LoggingIn);
    transport.receive("ok 0a0b0c0d\n");
    EXPECT_EQ(session.OwnUserName(), "ali");
    // The eight hex digits are read in pairs, from left to right: 0a0b0c0d gives the four bytes
    // 0x0a, 0x0b, 0x0c, 0x0d. The name typed as "Ali" is kept in lower case.
    EXPECT_EQ(session.StartToken(), (lobby::StartToken{0x0a, 0x0b, 0x0c, 0x0d}));
    EXPECT_EQ(observer.seen, (std::vector<std::string>{"disabled", "enabled", "loggedIn"}));
}

TEST_F(SessionTest, EnteringATableReplacesHeaderUsersAndBoard) {
    // Blanks around the number and a single sign are accepted. A second sign, trailing letters, a
    // number too large for an int and an empty text all give 0 instead of a partial result.
    const struct {
        const char* points;
        int shown;
    } cases[] = {{"21", 21}, {" 7 ", 7}, {"\t11", 11}, {"+5", 5},          {"-1", -1},
                 {"+-5", 0}, {"7x", 0},  {"yedi", 0},  {"99999999999", 0}, {"", 0}};
    for (const auto& c : cases) {
        // The same session enters a table in each round, so old events must go before back() is
        // checked below.
        observer.seen.clear();
        session.EnterTable({net::TableEntryReply::Status::Entered, true, c.points, {"veli(1)", "ali(2)"}},
                           "masa");
        EXPECT_EQ(session.tableHeader().startPoints, c.shown) << '"' << c.points << '"';
        EXPECT_TRUE(session.tableHeader().shown);
        EXPECT_TRUE(session.tableHeader().pairedGame);
        EXPECT_EQ(session.tableHeader().name, "masa");
        // The list comes out sorted although veli was sent first, and it holds two entries in
        // every round, because each entry replaces the former list instead of adding to it.
        EXPECT_EQ(session.users().entries(), (std::vector<std::string>{"ali(2)", "veli(1)"}));
        // The board is cleared first; the windows learn of the new table last.
        ASSERT_FALSE(observer.seen.empty());
        EXPECT_EQ(observer.seen.back(), "entered");
    }
}

TEST_F(SessionTest, LinesReachTheLogicAndTheObserversInOrder) {
    connect();
    session.EnterTable({net::TableEntryReply::Status::Entered, false, "21", {"ali(1)"}}, "masa");
    observer.seen.clear();
    transport.receive("s <veli> selam\ng can(3)\nj ali 5\nc can\n");
    // One receive carries four lines, and each yields one event in the order sent. The chat hook
    // gets the whole line with its leading "s"; can joins and leaves again, so only ali remains,
    // changed from 1 to 5.
    EXPECT_EQ(observer.seen, (std::vector<std::string>{"chat:s <veli> selam", "users:added", "users:changed",
                                                       "users:removed"}));
    EXPECT_EQ(session.users().entries(), std::vector<std::string>{"ali(5)"});
    // A game start shows every seat's character, relative to the user's seat; the seat and game
    // lines move the keyboard to the chat input.
    observer.seen.clear();
    transport.receive("o 2 030\nk a b c d 1 1 1 1 10 11 12 13\n");
    // Other hooks may fire for these two lines as well, so the test looks for the focus request
    // anywhere in the record.
    EXPECT_NE(std::find(observer.seen.begin(), observer.seen.end(), "focus"), observer.seen.end());
    // The user sits on absolute seat 2, so relative seat 1 is b with character 11. Seats 3 and 4
    // follow with 12 and 13, and absolute seat 1 wraps round to the last place with 10.
    EXPECT_EQ(session.seatCharacters(), (std::array<int, 4>{11, 12, 13, 10}));
    EXPECT_EQ(session.table().board().names[0], "b");
}

TEST_F(SessionTest, TheEndOfAConnectionBringsTheLoginBackOnceItsMessageIsRead) {
    connect();
    transport.receive("z 2\n");
    EXPECT_FALSE(session.connected());
    ASSERT_EQ(prompts.messages, std::vector<std::string>{std::string(messages::kEndedByAdministrator)});
    EXPECT_EQ(observer.seen, (std::vector<std::string>{"enabled", "dropped"}));
    // Runs the stored callback as if the user had closed the message. The exact list above shows
    // that no login was asked for before this point.
    prompts.pendingClosed.front()();
    EXPECT_EQ(observer.seen.back(), "loginWanted");

    // While the login window is up it shows the connection's errors itself: no second login.
    observer.seen.clear();
    session.setLoginShown(true);
    connect();
    transport.peerClose();
    // Calling a callback does not take it off the list, so back() is needed to reach the one of
    // the second connection.
    prompts.pendingClosed.back()();
    // Comparing the whole record proves that closing the message added no "loginWanted" this time.
    EXPECT_EQ(observer.seen, std::vector<std::string>{"dropped"});
}

TEST_F(SessionTest, AWatcherSeesEachMessageAfterTheSessionAppliedIt) {
    struct Watcher final : net::MessageHandler {
        explicit Watcher(const Session& s) : session(s) {}
        void onUserJoined(const net::UserJoined& m) override {
            // The list is searched while the handler runs, not afterwards. If watchers were called
            // before the session applied the message, the entry would be absent here and false
            // would be recorded.
            const auto& entries = session.users().entries();
            listedWhenSeen.push_back(std::find(entries.begin(), entries.end(), m.entry) != entries.end());
        }
        const Session& session;
        std::vector<bool> listedWhenSeen;
    } watcher(session);
    session.addMessageWatcher(watcher);
    connect();
    transport.receive("g ali(1500)\ng veli(1600)\n");
    EXPECT_EQ(watcher.listedWhenSeen, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace zarn::app
