// The engine as one node of several, against a scripted view of the other nodes: what a person
// here sees of their tables and people, the session handed over when a table elsewhere is entered,
// a session arriving from another node, and messages, friend requests and logins crossing over.
#include <gtest/gtest.h>

#include "net/WireFields.h"
#include "server/EngineHarness.h"

namespace zarn::server::testing {
namespace {

class ScriptedCluster final : public ClusterPort {
public:
    bool open = true;
    std::vector<RemoteTable> tables;
    std::vector<RemoteUser> users;

    struct Moved {
        ConnId id;
        std::string node;
        Handover session;
        std::string line;
    };
    std::vector<Moved> moved;
    std::vector<std::array<std::string, 3>> delivered, asked;
    std::vector<std::array<std::string, 2>> ended;

    bool loginsOpen() const override { return open; }
    const RemoteTable* remoteTable(const std::string& name) const override {
        for (const RemoteTable& t : tables) {
            if (t.name == name) {
                return &t;
            }
        }
        return nullptr;
    }
    std::vector<RemoteTable> remoteTables() const override { return tables; }
    const RemoteUser* remoteUser(const std::string& name) const override {
        for (const RemoteUser& u : users) {
            if (u.name == name) {
                return &u;
            }
        }
        return nullptr;
    }
    std::vector<RemoteUser> remoteUsers() const override { return users; }
    void moveSession(ConnId id, const std::string& node, const Handover& session, const std::string& line) override {
        moved.push_back({id, node, session, line});
    }
    void deliver(const std::string& node, const std::string& name, const std::string& line) override {
        delivered.push_back({node, name, line});
    }
    void askFriend(const std::string& node, const std::string& target, const std::string& asker) override {
        asked.push_back({node, target, asker});
    }
    void endLogin(const std::string& node, const std::string& name) override { ended.push_back({node, name}); }
};

RemoteTable table(const std::string& name, int seated, bool playing, bool gold = false, int minimum = 0) {
    RemoteTable t;
    t.name = name;
    t.node = "n2";
    t.seated = seated;
    t.playing = playing;
    t.goldOnly = gold;
    t.minimumPoints = minimum;
    return t;
}

class ClusterEngine : public ::testing::Test {
protected:
    ClusterEngine() { h.engine.setCluster(cluster); }
    ScriptedCluster cluster;
    Harness h;
};

TEST_F(ClusterEngine, TheListingHoldsEveryNodesTablesInOneOrderWithTheSameFilters) {
    cluster.tables = {table("amasa", 3, false), table("cmasa", 4, true), table("gold", 1, false, true),
                      table("yuksek", 2, false, false, 2000)};
    const ConnId ali = h.login("ali");
    EXPECT_EQ(h.enter(ali, "bmasa"), "g 0 5 ali(1500)");
    h.advance(1000);
    h.take(ali);
    const struct {
        const char* command;
        const char* listed;
    } cases[] = {
        {"l 30", "amasa bmasa cmasa gold yuksek"},  // all
        {"l 10", "amasa bmasa gold yuksek"},        // waiting with a free seat
        {"l 20", "amasa"},                          // waiting for one more
        {"l 50", "yuksek"},                         // waiting for two more
        {"l 40", "gold"},                           // members' tables
        {"l 31", "amasa bmasa cmasa gold"},         // within the user's points
    };
    for (const auto& c : cases) {
        h.send(ali, c.command);
        EXPECT_EQ(h.one(ali), c.listed) << c.command;
    }
}

TEST_F(ClusterEngine, EnteringATableOfAnotherNodeHandsTheSessionOverWithoutAWord) {
    cluster.tables = {table("uzak", 1, false)};
    const ConnId ali = h.login("ali");
    const ConnId veli = h.login("veli");
    h.send(veli, "f + ali");
    h.take(veli);
    h.enter(ali, "yerel");
    h.enter(veli, "yerel");
    h.advance(1000);
    h.take(ali);
    h.take(veli);
    // Two starts move the token on twice; the handed-over token is the one the next start needs.
    const std::string start = h.startCommand(ali);
    h.send(ali, start);
    h.advance(1000);
    h.take(ali);
    h.take(veli);

    h.send(ali, "g uzak * 0000 0");
    ASSERT_EQ(cluster.moved.size(), 1u);
    const ScriptedCluster::Moved& m = cluster.moved.front();
    EXPECT_EQ(m.id, ali);
    EXPECT_EQ(m.node, "n2");
    EXPECT_EQ(m.line, "g uzak * 0000 0");
    EXPECT_EQ(m.session.name, "ali");
    EXPECT_EQ(m.session.rating, 1500);
    EXPECT_EQ(m.session.askers, std::vector<std::string>{"veli"});
    EXPECT_EQ(start.substr(5), net::fields::hexBytes(m.session.token));
    // The other node answers; here the person is gone from the table and from the names online,
    // and the socket stays open.
    EXPECT_TRUE(h.take(ali).empty());
    EXPECT_FALSE(h.engine.isOnline("ali"));
    EXPECT_EQ(h.sink.closed.count(ali), 0u);
    const std::vector<std::string> seen = h.take(veli);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "c ali"), seen.end()) << ::testing::PrintToString(seen);
    h.send(ali, "l 30");
    EXPECT_TRUE(h.take(ali).empty());
}

TEST_F(ClusterEngine, ASessionFromAnotherNodeIsLoggedInAndCarriesOnWhereItWas) {
    ASSERT_TRUE(h.store().create({"ali", "$y", 1500, false}));
    const ConnId old = h.login("can");  // an older session here, ended by the arrival
    Handover session;
    session.name = "can";
    session.rating = 1620;
    session.gold = true;
    session.character = 7;
    session.token = {0x10, 0x20, 0x30, 0x40};
    session.askers = {"ali"};
    constexpr ConnId kGuest = 500;
    ASSERT_TRUE(h.engine.adopt(kGuest, session, "g altin * 0001 0"));
    EXPECT_EQ(h.one(kGuest), "g 0 5 can(1620)");
    EXPECT_EQ(h.take(old), std::vector<std::string>{"z 1"});
    EXPECT_EQ(h.sink.closed.count(old), 1u);
    EXPECT_TRUE(h.engine.isOnline("can"));
    EXPECT_EQ(h.engine.tableSummaries().front().goldOnly, true) << "the gold membership did not come along";
    // The pending request came along and can be answered here.
    h.advance(1000);
    h.send(kGuest, "f y ali");
    EXPECT_TRUE(h.store().areFriends("can", "ali"));
    // The start token goes on from where it was: a wrong one is refused, the next one sits down.
    h.advance(1000);
    h.take(kGuest);
    h.send(kGuest, "o 7 00000000");
    EXPECT_EQ(h.engine.seatNames("altin")[0], "");
    h.send(kGuest, "o 7 2d73bb07");  // 10203040 + 1d538bc7, byte by byte
    EXPECT_EQ(h.engine.seatNames("altin")[0], "can");
    // An id in use, or a name no client could have, is not taken.
    EXPECT_FALSE(h.engine.adopt(kGuest, session, {}));
    session.name = "a b";
    EXPECT_FALSE(h.engine.adopt(kGuest + 1, session, {}));
}

TEST_F(ClusterEngine, MessagesRequestsAndLoginsReachPeopleOnOtherNodes) {
    h.engine.disconnect(h.login("uzakci", "x"));  // the account exists; its session is elsewhere
    cluster.users = {RemoteUser{"uzakci", "n3", 1500, "t9"}};
    const ConnId ali = h.login("ali");
    h.send(ali, "s uzakci: selam");
    EXPECT_EQ(h.one(ali), "s <ali> uzakci: selam");
    ASSERT_EQ(cluster.delivered.size(), 1u);
    EXPECT_EQ(cluster.delivered[0], (std::array<std::string, 3>{"n3", "uzakci", "s <ali> uzakci: selam"}));

    h.send(ali, "f + uzakci");
    EXPECT_EQ(h.one(ali), "f 1 uzakci");
    EXPECT_EQ(cluster.asked, (std::vector<std::array<std::string, 3>>{{"n3", "uzakci", "ali"}}));
    ASSERT_TRUE(h.store().addFriendship("ali", "uzakci"));
    h.send(ali, "h 1");
    EXPECT_EQ(h.one(ali), "uzakci[t9]");

    // Logging in here ends the account's session there.
    h.login("uzakci", "x");
    EXPECT_EQ(cluster.ended, (std::vector<std::array<std::string, 2>>{{"n3", "uzakci"}}));
}

TEST_F(ClusterEngine, WhatOtherNodesSendReachesThePersonHere) {
    ASSERT_TRUE(h.store().create({"uzakci", "$x", 1500, false}));
    const ConnId ali = h.login("ali");
    h.advance(1000);  // past the quiet time after the login's answer
    h.engine.deliverTo("ali", "s <uzakci> ali: naber");
    EXPECT_EQ(h.one(ali), "s <uzakci> ali: naber");
    h.engine.friendAsked("ali", "uzakci");
    EXPECT_EQ(h.one(ali), "f 0 uzakci");
    h.send(ali, "f y uzakci");
    EXPECT_TRUE(h.store().areFriends("ali", "uzakci"));
    h.take(ali);
    h.engine.endLogin("ali");
    EXPECT_EQ(h.take(ali), std::vector<std::string>{"z 1"});
    EXPECT_EQ(h.sink.closed.count(ali), 1u);
}

TEST_F(ClusterEngine, TheWebSiteSeesThePeopleAndTablesOfEveryNode) {
    cluster.tables = {table("amasa", 3, true)};
    cluster.users = {RemoteUser{"zeki", "n2", 1710, "amasa"}, RemoteUser{"ali", "n2", 1500, {}}};
    const ConnId ali = h.login("ali");  // here and, as last heard, there: counted once
    h.enter(ali, "bmasa");
    std::vector<std::string> people;
    for (const OnlineUser& u : h.engine.serviceUsers()) {
        people.push_back(u.name + '@' + u.table + '/' + std::to_string(u.rating));
    }
    EXPECT_EQ(people, (std::vector<std::string>{"ali@bmasa/1500", "zeki@amasa/1710"}));
    const std::vector<TableSummary> tables = h.engine.serviceTables();
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, "amasa");
    EXPECT_TRUE(tables[0].playing);
    EXPECT_EQ(tables[0].seated, 3);
    EXPECT_EQ(tables[1].name, "bmasa");
    EXPECT_TRUE(h.engine.isOnlineInService("zeki"));
    EXPECT_FALSE(h.engine.isOnlineInService("kimse"));
}

TEST_F(ClusterEngine, ANodeCutOffFromTheOthersRefusesLogins) {
    cluster.open = false;
    const ConnId id = h.connect();
    h.send(id, "a ali " + Harness::digestFor("parola"));
    h.passwords.finishAll(h.engine);
    EXPECT_EQ(h.one(id), "0");
    cluster.open = true;
    h.send(id, "a ali " + Harness::digestFor("parola"));
    h.passwords.finishAll(h.engine);
    EXPECT_EQ(h.one(id).substr(0, 3), "ok ");
}

}  // namespace
}  // namespace zarn::server::testing
