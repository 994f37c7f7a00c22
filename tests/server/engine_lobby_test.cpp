// Accounts, the lobby, the table's user list and seating, run through the engine with scripted
// connections.
#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "net/Protocol.h"

namespace zarn::server {
namespace {

using testing::Harness;

TEST(EngineLogin, RegistersStoresASlowHashAndChecksThePasswordLater) {
    Harness h;
    // The harness login is enough to create the account: the store finds it straight afterwards,
    // so open registration must be on in the default test configuration.
    const ConnId first = h.login("ali");
    const std::optional<Account> account = h.store().find("ali");
    ASSERT_TRUE(account.has_value());
    // What the client sends is already a digest. Storing it unchanged would make the stored value
    // usable as a login, so the two must differ.
    EXPECT_NE(account->passwordHash, Harness::digestFor("parola"));
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(account->passwordHash.rfind("$argon2id$", 0), 0u);
    h.engine.disconnect(first);

    h.engine.connect(50);
    h.send(50, "a ali " + Harness::digestFor("yanlis"));
    // A wrong password gets a refusal but leaves the connection open, so the right one can follow
    // on the same connection.
    EXPECT_EQ(h.one(50), "0");
    h.send(50, "a ali " + Harness::digestFor("parola"));
    const std::string reply = h.one(50);
    // Eleven characters are "ok " and eight more for the token. A value in the fourth token byte
    // shows that the client's parser read all of it.
    ASSERT_EQ(reply.size(), 11u);
    EXPECT_EQ(reply.substr(0, 3), "ok ");
    EXPECT_TRUE(net::parseLoginReply(reply).tokenBytes[3].has_value());
}

TEST(EngineLogin, RefusesBadNamesDigestsAndUnknownUsersWithoutOpenRegistration) {
    // The lambda is called on the spot, so registration is already closed when the engine is built
    // from the configuration.
    testing::Harness closed([] {
        EngineConfig config = testing::testConfig();
        config.openRegistration = false;
        return config;
    }());
    const std::string digest = Harness::digestFor("x");
    const std::vector<std::string> refused = {
        "a yeni " + digest,                          // unknown, no registration
        "a AB " + digest,                            // not the client's name rules
        "a bot+1 " + digest,                         // reserved for bots
        "a ali " + digest.substr(0, 63),             // digest too short
        "a ali " + std::string(64, 'G'),             // not lower-case hex
        "a ali ",                                    // empty digest
        "a " + std::string(24, 'a') + ' ' + digest,  // 24 characters
    };
    ConnId id = 1;
    // Each line gets a connection of its own, ids 2 to 8, because repeated refusals on one
    // connection would close it before the list ends. Id 1 stays free for the check below.
    for (const std::string& line : refused) {
        closed.engine.connect(++id);
        closed.send(id, line);
        EXPECT_EQ(closed.one(id), "0") << line;
    }
    // Five refusals on one connection end it.
    closed.engine.connect(1);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Checked before each send, so the connection is shown to be still open after four
        // refusals and closed only by the fifth.
        EXPECT_EQ(closed.sink.closed.count(1), 0u);
        closed.send(1, refused.front());
    }
    EXPECT_EQ(closed.sink.closed.count(1), 1u);
}

TEST(EngineLogin, ASecondLoginEndsTheOlderConnectionWithZ1) {
    Harness h;
    const ConnId old = h.login("ali");
    h.enter(old, "masa1");
    const ConnId other = h.login("veli");
    h.enter(other, "masa1");
    // Lets held lines go out, so that the take below empties the older connection's backlog and "z
    // 1" is the one line left to see.
    h.advance(1000);
    h.take(old);
    const ConnId fresh = h.login("ali");
    EXPECT_EQ(h.take(old), std::vector<std::string>{"z 1"});
    EXPECT_EQ(h.sink.closed.count(old), 1u);
    // The table hears that ali left, because the new login does not inherit the old connection's
    // place at the table.
    EXPECT_EQ(h.take(other), std::vector<std::string>{"c ali"});
    // Closing the older connection must not mark the name as offline while the newer one holds it.
    EXPECT_TRUE(h.engine.isOnline("ali"));
    h.send(fresh, "h 1");
    EXPECT_EQ(h.one(fresh), "");
}

TEST(EngineLogin, NothingButALoginBeforeLoggingIn) {
    Harness h;
    h.engine.connect(9);
    // A command before login closes the connection at once, unlike a refused login, which may be
    // tried again.
    h.send(9, "l 30");
    EXPECT_EQ(h.sink.closed.count(9), 1u);
    h.engine.connect(10);
    h.advance(31'000);  // no login in time
    EXPECT_EQ(h.sink.closed.count(10), 1u);
}

TEST(EngineLobby, CreatesJoinsAndAnnouncesUsers) {
    Harness h;
    const ConnId ali = h.login("ali");
    EXPECT_EQ(h.enter(ali, "masa1", "1311 0"), "g 1 21 ali(1500)");
    const ConnId veli = h.login("veli");
    EXPECT_EQ(h.enter(veli, "masa1"), "g 1 21 ali(1500) veli(1500)");
    // The news of veli's arrival is a pushed line and may be held back for a while after ali's own
    // entry reply.
    h.advance(1000);
    EXPECT_EQ(h.take(ali), std::vector<std::string>{"g veli(1500)"});
    const net::TableEntryReply parsed = net::parseTableEntryReply("g 1 21 ali(1500) veli(1500)");
    EXPECT_EQ(parsed.status, net::TableEntryReply::Status::Entered);

    h.send(veli, "c ");
    EXPECT_EQ(h.one(veli), "c 1");
    EXPECT_EQ(h.take(ali), std::vector<std::string>{"c veli"});
    // The second leave finds veli at no table and is answered with 0. It neither closes the
    // connection nor repeats the news to ali.
    h.send(veli, "c ");
    EXPECT_EQ(h.one(veli), "c 0");
}

TEST(EngineLobby, RefusesEntryWithTheThreeStatusCodes) {
    Harness h;
    const ConnId owner = h.login("sahip");
    h.enter(owner, "gizli", "0100 0", "parola5");
    const ConnId gold = h.login("zengin");
    // The right to open the gold table is granted while zengin is already logged in, and the entry
    // just below relies on it without a new login.
    h.engine.admin("gold zengin on");
    h.enter(gold, "altin", "0101 0");
    const ConnId strict = h.login("usta");
    h.enter(strict, "usta-masa", "0100 1500");

    const ConnId guest = h.login("misafir");
    struct Case {
        std::string line;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"g gizli * 0000 0", "0"},
        {"g gizli  0000 0", "0"},
        {"g gizli yanlis 0000 0", "0"},
        {"g altin * 0000 0", "1"},
        {"g yeni-masa * 0000 1600", "2"},  // creating a table the creator could
                                           // not sit at
        {"g ab * 0000 0", "0"},            // name too short
        {"g masa * 0400 0", "0"},          // no such points index
        {"g masa * 0000 -1", "0"},
    };
    // All eight entries are refused, so the guest never sits at a table and one connection serves
    // for every case. Unlike login refusals, they do not add up to a disconnect.
    for (const Case& c : cases) {
        h.send(guest, c.line);
        EXPECT_EQ(h.one(guest), c.reply) << c.line;
    }
    // The right password now opens the table that refused the guest three times above. Its minimum
    // is 0, so the lower rating does no harm.
    h.store().setRatings({{"misafir", 1400}});
    EXPECT_EQ(h.enter(guest, "gizli", "0000 0", "parola5").substr(0, 2), "g ");
    // A table's minimum points are checked against the user's figure at login time.
    const ConnId low = h.login("acemi");
    // The first login creates the account that the rating is written to, and the second one reads
    // it: 1400 is below the table's 1500, hence the 2.
    h.store().setRatings({{"acemi", 1400}});
    h.engine.disconnect(low);
    const ConnId lowAgain = h.login("acemi");
    h.send(lowAgain, "g usta-masa * 0000 0");
    EXPECT_EQ(h.one(lowAgain), "2");
}

TEST(EngineLobby, ListsTablesByKindAndPoints) {
    Harness h;
    const ConnId a = h.login("aaa");
    h.enter(a, "bos-masa");  // one seated below
    h.send(a, h.startCommand(a));
    // Logging in and dropping at once only creates the accounts, so that the ratings set below are
    // in force when both log in again.
    h.engine.disconnect(h.login("bbb"));
    h.engine.disconnect(h.login("ccc"));
    h.store().setRatings({{"bbb", 2100}, {"ccc", 2000}});
    const ConnId b = h.login("bbb");
    h.enter(b, "iki-kisi", "0000 2000");
    h.send(b, h.startCommand(b));
    const ConnId c = h.login("ccc");
    // A rating of 2000 meets the table's minimum of 2000 exactly, which is enough to enter.
    h.enter(c, "iki-kisi");
    h.send(c, h.startCommand(c));
    const ConnId d = h.login("ddd");
    h.engine.admin("gold ddd on");
    // ddd enters without sending a start command, so this table is listed with nobody seated.
    h.enter(d, "altin-masa", "0001 0");

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"l 30", "altin-masa bos-masa iki-kisi"},
        {"l 31", "altin-masa bos-masa"},
        {"l 10", "altin-masa bos-masa iki-kisi"},
        {"l 50", "iki-kisi"},
        {"l 20", ""},
        {"l 40", "altin-masa"},
    };
    const ConnId viewer = h.login("izleyici");
    // The names come back in alphabetical order, not in order of creation: altin-masa was made
    // last and is listed first.
    for (const auto& [command, reply] : cases) {
        h.send(viewer, command);
        EXPECT_EQ(h.one(viewer), reply) << command;
    }
    // A code that matches none of the lists still gets an answer, the same empty line as a list
    // without tables.
    h.send(viewer, "l 60");
    EXPECT_EQ(h.one(viewer), "");
}

TEST(EngineTable, SeatsWithTheTokenAndStartsWhenFour) {
    Harness h;
    std::array<ConnId, 4> ids{};
    for (std::size_t k = 0; k < 4; ++k) {
        ids[k] = h.login("oyuncu" + std::to_string(k + 1));
        h.enter(ids[k], "masa", "0200 0");
    }
    const ConnId watcher = h.login("izleyici");
    h.enter(watcher, "masa");
    // Empties everyone's backlog of arrival news, so that the lines read below come from seating
    // and the start alone.
    h.advance(1000);
    for (ConnId id : ids) {
        h.take(id);
    }
    h.take(watcher);

    // A token that was not advanced by the shared addends is refused and changes nothing.
    h.send(ids[0], "o 21 00000000");
    EXPECT_EQ(h.one(ids[0]), "o 0 - - - -");
    // The second argument returns in the start line: 7 here and 1, 2 and 3 from the others make
    // its last four figures, in seat order.
    h.send(ids[0], h.startCommand(ids[0], 7));
    EXPECT_EQ(h.one(ids[0]), "o 1 020");
    // Sitting twice is refused; the token still moves on.
    h.send(ids[0], h.startCommand(ids[0]));
    // A refusal names who sits where, with "-" for an empty seat, so the client can correct its
    // view.
    EXPECT_EQ(h.one(ids[0]), "o 0 oyuncu1 - - -");
    for (std::size_t k = 1; k < 4; ++k) {
        h.send(ids[k], h.startCommand(ids[k], static_cast<int>(k)));
    }
    const std::string start = "k oyuncu1 oyuncu2 oyuncu3 oyuncu4 1500 1500 1500 1500 7 1 2 3";
    for (std::size_t k = 0; k < 4; ++k) {
        const std::vector<std::string> lines = h.take(ids[k]);
        // The two last lines are read by position below, so a shorter list has to stop the test
        // here.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], start);
        if (k > 0) {
            EXPECT_EQ(lines.front(), "o " + std::to_string(k + 1) + " 020");
        }
        const net::ServerMessage message = net::parseServerLine(lines.back());
        const auto* deal = std::get_if<net::Deal>(&message);
        ASSERT_NE(deal, nullptr);
        EXPECT_NE(deal->indicator.value, 0) << "the indicator is never a false okey";
        // The first seat starts and holds one tile more, because it discards before it has drawn.
        EXPECT_EQ(deal->tiles.size(), k == 0 ? 15u : 14u);
    }
    EXPECT_TRUE(h.take(watcher).empty()) << "spectators get no game lines";
    ASSERT_NE(h.engine.game("masa"), nullptr);
    // Of the 106 tiles, 15 + 3 * 14 = 57 are dealt and one is the indicator, which leaves 48.
    EXPECT_EQ(h.engine.game("masa")->centre().size(), 48u);

    const ConnId late = h.login("gecikmis");
    h.enter(late, "masa");
    h.send(late, h.startCommand(late));
    EXPECT_EQ(h.one(late), "o 0 oyuncu1 oyuncu2 oyuncu3 oyuncu4");
}

TEST(EngineTable, EmptySeatsFillWithBotsAfterTheWait) {
    EngineConfig config = testing::testConfig();
    config.botFillDelayMs = 2000;
    Harness h(config);
    const ConnId ali = h.login("ali");
    h.enter(ali, "masa");
    h.send(ali, h.startCommand(ali));
    EXPECT_EQ(h.one(ali), "o 1 000");
    // One millisecond short of the wait nothing may have started; the next millisecond completes
    // the 2000.
    h.advance(1999);
    EXPECT_EQ(h.engine.game("masa"), nullptr);
    h.advance(1);
    ASSERT_NE(h.engine.game("masa"), nullptr);
    const std::vector<std::string> lines = h.take(ali);
    // Three lines for the bots taking the three empty seats, then the start line and ali's deal.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, 6), "g bot+");
    EXPECT_EQ(lines[3].substr(0, 6), "k ali ");
    EXPECT_EQ(lines[4].substr(0, 2), "t ");
    const std::array<std::string, 4> seats = h.engine.seatNames("masa");
    EXPECT_EQ(seats[0], "ali");
    EXPECT_EQ(seats[1].substr(0, 4), "bot+");
}

TEST(EngineTable, HoldsPushedLinesBrieflyAfterADirectAnswer) {
    Harness h;
    const ConnId ali = h.login("ali");
    h.enter(ali, "masa");
    h.advance(1000);
    const ConnId veli = h.login("veli");
    h.enter(veli, "masa");
    h.send(ali, "s merhaba");
    // veli's entry reply was just written: ali's chat waits until veli's quiet time is over.
    EXPECT_TRUE(h.take(veli).empty());
    // A direct request within the quiet time gets its answer alone; the held line waits again.
    h.advance(50);
    h.send(veli, "h 1");
    // One empty string is the answer to "h 1" itself. It differs from an empty list, which would
    // mean that nothing was sent.
    EXPECT_EQ(h.take(veli), std::vector<std::string>{""});
    // The answer at 50 ms started the quiet time again, so the chat is still held at 149 ms and
    // goes out at 150, 100 ms after that answer.
    h.advance(99);
    EXPECT_TRUE(h.take(veli).empty());
    h.advance(1);
    EXPECT_EQ(h.take(veli), std::vector<std::string>{"s <ali> merhaba"});
    // Any other command shows the client has read its answer: held lines go at once.
    h.send(ali, "s tekrar");
    h.send(veli, "v 3");
    // The chat comes before the answer to the later command, so veli sees both in the order they
    // happened.
    EXPECT_EQ(h.take(veli), (std::vector<std::string>{"s <ali> tekrar", "v veli 3"}));
}

}  // namespace
}  // namespace zarn::server
