// The engine under abuse: private messages that must not leak, empty lines and unread input,
// floods of wrong passwords, and votes that would farm ratings or let one person expel another.
#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "net/Cp1254.h"

namespace zarn::server {
namespace {

using testing::Harness;

// ---------------------------------------------------------------------------------------------
// Private messages
// ---------------------------------------------------------------------------------------------

TEST(EnginePrivateMessage, NeverBecomesPublicChatWhereverTheRecipientIs) {
    Harness h;
    h.login("yok");  // an account that is not online when the messages are sent
    h.engine.disconnect(1);
    const ConnId ali = h.login("ali");
    const ConnId can = h.login("can");
    const ConnId veli = h.login("veli");
    const ConnId kemal = h.login("kemal");
    h.enter(ali, "masa");
    h.enter(can, "masa");
    h.enter(veli, "diger");  // kemal stays in the lobby
    h.advance(1000);
    for (ConnId id : {ali, can, veli, kemal}) {
        h.take(id);
    }
    const std::string notOnline =
        "s <Sistem>-" + text::wire("yok şu anda bağlı değil; özel mesajınız iletilmedi.");
    const std::string botGone =
        "s <Sistem>-" + text::wire("bot+9 şu anda bağlı değil; özel mesajınız iletilmedi.");
    struct Case {
        std::string text;
        ConnId recipient;  // 0: nobody but the sender
        std::string senderSees;
    };
    const std::vector<Case> cases = {
        {"can: bu masada", can, "s <ali> can: bu masada"},
        {"veli: baska masada", veli, "s <ali> veli: baska masada"},
        {"kemal: lobide", kemal, "s <ali> kemal: lobide"},
        {"yok: cevrim disi", 0, notOnline},
        {"bot+9: olmayan bot", 0, botGone},
    };
    for (const Case& c : cases) {
        h.send(ali, "s " + c.text);
        EXPECT_EQ(h.take(ali), std::vector<std::string>{c.senderSees}) << c.text;
        for (ConnId other : {can, veli, kemal}) {
            const std::vector<std::string> seen = h.take(other);
            if (other == c.recipient) {
                EXPECT_EQ(seen, std::vector<std::string>{"s <ali> " + c.text}) << c.text;
            } else {
                EXPECT_TRUE(seen.empty())
                    << c.text << " reached " << other << ": " << ::testing::PrintToString(seen);
            }
        }
        h.advance(2000);  // the chat bucket refills
    }
    // Text before ": " that names no user is ordinary chat.
    h.send(ali, "s not: yarin");
    EXPECT_EQ(h.take(can), std::vector<std::string>{"s <ali> not: yarin"});
}

// ---------------------------------------------------------------------------------------------
// Empty lines and unread input
// ---------------------------------------------------------------------------------------------

TEST(EngineEmptyLines, BeforeALoginAnEmptyLineEndsTheConnection) {
    for (const std::string& bytes :
         std::vector<std::string>{"\n", "\r\n", "\n\n\n\n", std::string(1 << 20, '\n')}) {
        Harness h;
        const ConnId id = h.connect();
        h.engine.receiveBytes(id, bytes);
        EXPECT_EQ(h.sink.closed.count(id), 1u) << bytes.size() << " bytes";
        EXPECT_EQ(h.engine.connectionCount(), 0u);
    }
}

TEST(EngineEmptyLines, CountAgainstTheCommandBucket) {
    for (const std::string line : {"\n", "\r\n"}) {
        Harness h;
        const ConnId id = h.login("ali");
        std::string flood;
        for (int k = 0; k < 41; ++k) {  // one more than the bucket holds
            flood += line;
        }
        h.engine.receiveBytes(id, flood);
        EXPECT_EQ(h.take(id), std::vector<std::string>{"z 3"});
        EXPECT_EQ(h.sink.closed.count(id), 1u);
        EXPECT_FALSE(h.engine.isOnline("ali"));
    }
}

TEST(EngineInput, TakesNoMoreThanItsCapWhileAPasswordIsCheckedAndResumesAfter) {
    EngineConfig config = testing::testConfig();
    config.maxLineLength = 100;
    config.maxPendingInput = 128;
    Harness h(config);
    h.login("ali");
    h.engine.disconnect(1);
    h.passwords.deferred = true;
    const ConnId id = h.connect();
    std::string bytes = "a ali " + Harness::digestFor("parola") + '\n';
    const std::size_t loginLength = bytes.size();
    for (int k = 0; k < 30; ++k) {
        bytes += "l 30\n";
    }
    std::size_t taken = h.engine.receiveBytes(id, bytes);
    // The login line is handled; what follows waits for the check, up to the cap and no further.
    EXPECT_EQ(taken, loginLength + 128);
    EXPECT_EQ(h.engine.inputRoom(id), 0u);
    EXPECT_EQ(h.engine.receiveBytes(id, std::string_view(bytes).substr(taken)), 0u);
    EXPECT_TRUE(h.take(id).empty());

    h.passwords.finishAll(h.engine);
    EXPECT_GT(h.engine.inputRoom(id), 0u);
    while (taken < bytes.size()) {
        const std::size_t more = h.engine.receiveBytes(id, std::string_view(bytes).substr(taken));
        ASSERT_GT(more, 0u);
        taken += more;
    }
    const std::vector<std::string> replies = h.take(id);
    ASSERT_EQ(replies.size(), 31u);  // the login and thirty (empty) table lists, nothing dropped
    EXPECT_EQ(replies.front().substr(0, 3), "ok ");
    EXPECT_EQ(h.sink.closed.count(id), 0u);
}

// ---------------------------------------------------------------------------------------------
// Wrong-password floods
// ---------------------------------------------------------------------------------------------

class LoginFlood : public ::testing::Test {
protected:
    void SetUp() override {
        h.login("ali", "parola", "10.0.0.1");  // the owner's usual address
        h.engine.disconnect(1);
        h.passwords.deferred = true;
    }
    /// A connection from `address` tries `password` for ali; returns it.
    ConnId attempt(const std::string& address, const std::string& password) {
        const ConnId id = h.connect(address);
        h.send(id, "a ali " + Harness::digestFor(password));
        return id;
    }
    Harness h;
};

TEST_F(LoginFlood, RepeatingOneWrongPasswordCostsOneCheckAndTheOwnerIsNotHeldUp) {
    std::vector<ConnId> flood;
    for (int k = 0; k < 50; ++k) {
        flood.push_back(attempt("127.0.0.1", "yanlis"));
    }
    // Two checks of the account at a time; every other attempt is refused at once, not queued.
    EXPECT_EQ(h.passwords.queued.size(), 2u);
    for (std::size_t k = 2; k < flood.size(); ++k) {
        EXPECT_EQ(h.one(flood[k]), "0");
    }
    h.passwords.finishAll(h.engine);
    EXPECT_EQ(h.one(flood[0]), "0");
    EXPECT_EQ(h.one(flood[1]), "0");
    // Now the wrong digest is known: the whole flood again costs no check at all.
    for (int round = 0; round < 3; ++round) {
        for (ConnId id : flood) {
            h.send(id, "a ali " + Harness::digestFor("yanlis"));
        }
        EXPECT_TRUE(h.passwords.queued.empty());
        h.advance(100);
    }
    // The owner, even from the flood's own address, is checked at once, with nothing ahead in line.
    const ConnId owner = attempt("127.0.0.1", "parola");
    EXPECT_EQ(h.passwords.queued.size(), 1u);
    h.passwords.finishAll(h.engine);
    EXPECT_EQ(h.one(owner).substr(0, 3), "ok ");
}

TEST_F(LoginFlood, AnAddressAndAnAccountBackOffAfterThreeWrongPasswordsInARow) {
    // Three different wrong passwords from one address are checked; then the address backs off.
    for (int k = 0; k < 3; ++k) {
        const ConnId id = attempt("10.9.9.9", "yanlis" + std::to_string(k));
        h.passwords.finishAll(h.engine);
        EXPECT_EQ(h.one(id), "0");
    }
    struct Step {
        std::int64_t waitMs;
        bool checked;  // whether the next attempt from the address reaches the hash
    };
    // Back-off: 1 s after the third failure, then 2 s after the fourth, 4 s after the fifth.
    const std::vector<Step> steps = {{0, false}, {999, false},  {1, true}, {1999, false},
                                     {1, true},  {3999, false}, {1, true}};
    int password = 10;
    for (const Step& step : steps) {
        h.advance(step.waitMs);
        const ConnId id = attempt("10.9.9.9", "yanlis" + std::to_string(password++));
        EXPECT_EQ(h.passwords.queued.size(), step.checked ? 1u : 0u) << "after " << h.now() << " ms";
        h.passwords.finishAll(h.engine);
        EXPECT_EQ(h.one(id), "0");
    }
    // The account backs off too: a stranger's address is refused without a check, even with the
    // right password, while the owner's usual address still logs in at once.
    const ConnId stranger = attempt("10.7.7.7", "parola");
    EXPECT_TRUE(h.passwords.queued.empty());
    EXPECT_EQ(h.one(stranger), "0");
    const ConnId owner = attempt("10.0.0.1", "parola");
    EXPECT_EQ(h.passwords.queued.size(), 1u);
    h.passwords.finishAll(h.engine);
    EXPECT_EQ(h.one(owner).substr(0, 3), "ok ");
    // The owner's login ends the account's back-off.
    const ConnId later = attempt("10.7.7.7", "parola");
    EXPECT_EQ(h.passwords.queued.size(), 1u);
    h.passwords.finishAll(h.engine);
    EXPECT_EQ(h.one(later).substr(0, 3), "ok ");
}

TEST_F(LoginFlood, NewWrongPasswordsFillTheAccountsShareButNotTheOwnersPlace) {
    const ConnId first = attempt("10.9.9.9", "yanlis1");
    const ConnId second = attempt("10.8.8.8", "yanlis2");
    const ConnId third = attempt("10.7.7.7", "yanlis3");
    EXPECT_EQ(h.passwords.queued.size(), 2u);
    EXPECT_EQ(h.one(third), "0") << "two checks of one account at a time";
    const ConnId owner = attempt("10.0.0.1", "parola");
    EXPECT_EQ(h.passwords.queued.size(), 3u) << "the owner's usual address is not crowded out";
    h.passwords.finishAll(h.engine);
    EXPECT_EQ(h.one(first), "0");
    EXPECT_EQ(h.one(second), "0");
    EXPECT_EQ(h.one(owner).substr(0, 3), "ok ");
}

TEST_F(LoginFlood, TheQueueOfChecksIsBoundedAndSuspectLoginsGetASmallPartOfIt) {
    const auto login = [&](const std::string& address, const std::string& name, const std::string& password) {
        const ConnId id = h.connect(address);
        h.send(id, "a " + name + ' ' + Harness::digestFor(password));
        return id;
    };
    // A crowd of logins from one address: up to 256 checks wait, the rest are refused at once.
    std::vector<ConnId> crowd;
    for (int k = 0; k < 300; ++k) {
        crowd.push_back(login("10.1.0.1", "yeni" + std::to_string(k), "x"));
    }
    EXPECT_EQ(h.passwords.queued.size(), 256u);
    EXPECT_EQ(h.engine.passwordJobsInFlight(), 256);
    for (std::size_t k = 256; k < crowd.size(); ++k) {
        EXPECT_EQ(h.one(crowd[k]), "0");
    }
    h.passwords.finishAll(h.engine);
    EXPECT_EQ(h.engine.passwordJobsInFlight(), 0);
    EXPECT_EQ(h.one(crowd[0]).substr(0, 3), "ok ");

    // Twenty addresses that each sent a wrong password are suspect: sixteen checks between them.
    for (int k = 0; k < 20; ++k) {
        login("10.3.0." + std::to_string(k), "yeni" + std::to_string(k), "yanlis");
    }
    h.passwords.finishAll(h.engine);
    for (int k = 0; k < 20; ++k) {
        login("10.3.0." + std::to_string(k), "taze" + std::to_string(k), "x");
    }
    EXPECT_EQ(h.passwords.queued.size(), 16u);
    // Meanwhile a clean address is not held up by them.
    login("10.4.0.1", "baska", "x");
    EXPECT_EQ(h.passwords.queued.size(), 17u);
    h.passwords.finishAll(h.engine);
    // A suspect address gets four checks at a time (a correct password would have cleared it).
    login("10.5.0.1", "yeni30", "yanlis");
    h.passwords.finishAll(h.engine);
    for (int k = 0; k < 6; ++k) {
        login("10.5.0.1", "uye" + std::to_string(k), "x");
    }
    EXPECT_EQ(h.passwords.queued.size(), 4u);
    h.passwords.finishAll(h.engine);
}

// ---------------------------------------------------------------------------------------------
// Votes
// ---------------------------------------------------------------------------------------------

EngineConfig votesWithBots() {
    EngineConfig c = testing::testConfig();
    c.botFillDelayMs = 1000;
    c.botMoveDelayMs = 200;  // the game stands still while the votes are cast
    c.turnTimeoutMs = 0;
    return c;
}

/// `people` persons sit down at "masa"; bots fill the other seats and the game starts.
std::vector<ConnId> seatWithBots(Harness& h, int people) {
    std::vector<ConnId> ids;
    for (int k = 0; k < people; ++k) {
        ids.push_back(h.login("oyuncu" + std::to_string(k + 1)));
        h.enter(ids.back(), "masa", "0300 0");
    }
    for (ConnId id : ids) {
        h.send(id, h.startCommand(id));
    }
    h.advance(1000);
    EXPECT_NE(h.engine.game("masa"), nullptr);
    for (ConnId id : ids) {
        h.take(id);
    }
    return ids;
}

int ratingOf(Harness& h, const std::string& name) {
    return h.store().find(name)->rating;
}

TEST(EngineVotes, ExpellingABotAloneChangesNoRating) {
    Harness h(votesWithBots());
    const std::vector<ConnId> ids = seatWithBots(h, 1);
    const std::string bot = h.engine.seatNames("masa")[1];
    ASSERT_EQ(bot.substr(0, 4), "bot+");
    h.send(ids[0], "u 0 " + bot);
    const std::vector<std::string> seen = h.take(ids[0]);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "u 3");
    EXPECT_EQ(seen[1], "u 4");
    EXPECT_EQ(h.engine.game("masa"), nullptr);
    EXPECT_EQ(ratingOf(h, "oyuncu1"), 1500);
}

TEST(EngineVotes, OnePersonCannotExpelTheOnlyOtherPerson) {
    Harness h(votesWithBots());
    const std::vector<ConnId> ids = seatWithBots(h, 2);
    h.send(ids[0], "u 0 oyuncu2");
    EXPECT_EQ(h.take(ids[0]), std::vector<std::string>{"u 3"});
    EXPECT_TRUE(h.take(ids[1]).empty()) << "the player to be expelled is not asked";
    EXPECT_NE(h.engine.game("masa"), nullptr);
    EXPECT_EQ(ratingOf(h, "oyuncu2"), 1500);
    EXPECT_EQ(ratingOf(h, "oyuncu1"), 1500);
}

TEST(EngineVotes, PassOnAMajorityOfThePeopleWhoMayVoteAndNeverOnOneVoice) {
    struct Case {
        int people;
        std::string vote;  // started by oyuncu1
        int yesAnswers;    // further people who answer yes, in seat order
        bool passes;
        bool expelledLoses;  // the expelled person's rating falls
    };
    const std::vector<Case> cases = {
        {1, "u 1", 0, true, false},   // alone with bots: nobody else could vote
        {2, "u 1", 0, false, false},  // cancel: the other person must agree
        {2, "u 1", 1, true, false},
        {3, "u 0 oyuncu3", 0, false, false},  // two may vote: both must agree
        {3, "u 0 oyuncu3", 1, true, true},
        {3, "u 1", 1, true, false},         // three may vote: two are a majority
        {4, "u 0 oyuncu4", 1, true, true},  // three may vote: two are a majority
        {4, "u 1", 1, false, false},        // four may vote: two are not
        {4, "u 1", 2, true, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.people) + " people, " + c.vote + ", " +
                                 std::to_string(c.yesAnswers) + " more yes";
        Harness h(votesWithBots());
        const std::vector<ConnId> ids = seatWithBots(h, c.people);
        h.send(ids[0], c.vote);
        for (int k = 1; k <= c.yesAnswers; ++k) {
            h.send(ids[static_cast<std::size_t>(k)], "u 3");
        }
        EXPECT_EQ(h.engine.game("masa") == nullptr, c.passes) << what;
        if (c.vote[2] == '0') {
            EXPECT_EQ(ratingOf(h, c.vote.substr(4)) < 1500, c.expelledLoses) << what;
        } else {
            EXPECT_EQ(ratingOf(h, "oyuncu1"), 1500) << what;
        }
    }
}

}  // namespace
}  // namespace zarn::server
