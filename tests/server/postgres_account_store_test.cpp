// The PostgreSQL account store's own behaviour: the URL it refuses, a game's ratings kept all or
// none, nodes migrating one database together, and a database that goes away and comes back.
#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include <cctype>
#include <chrono>
#include <functional>
#include <latch>
#include <thread>

#include "AccountStores.h"
#include "server/PostgresAccountStore.h"
#include "support/TempPostgres.h"

namespace zarn::server {
namespace {

using testing::TempPostgres;

// A URI query value, percent-encoded.
std::string encoded(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.') {
            out.push_back(c);
        } else {
            out += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return out;
}

// Port 1 on the loopback: nothing listens there, so connecting is refused at once.
std::string closedPortUri(const std::string& rest) {
    return "postgresql://zarn@127.0.0.1:1/" + rest;
}

TEST(PostgresAccountStore, RefusesAUrlThatCarriesAPasswordAndNeverRepeatsIt) {
    for (const std::string url : {
             "postgresql://zarn:s3cret-pw@127.0.0.1:5432/accounts",
             "postgres://zarn:s3cret-pw@localhost/accounts",
             "postgresql://:s3cret-pw@127.0.0.1/accounts",
             "postgresql://zarn@127.0.0.1/accounts?password=s3cret-pw",
             "postgresql://zarn@127.0.0.1/accounts?sslmode=disable&password=s3cret-pw",
             "postgresql://zarn@127.0.0.1/accounts?pass%77ord=s3cret-pw",
         }) {
        SCOPED_TRACE(url);
        std::string error;
        EXPECT_EQ(PostgresAccountStore::open(url, &error), nullptr);
        EXPECT_NE(error.find("PGPASSFILE"), std::string::npos) << error;
        EXPECT_NE(error.find("PGPASSWORD"), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    }
    // Neither a colon in the host nor a password file is a password: these get as far as connecting.
    for (const std::string& url : {
             std::string("postgresql://zarn@[::1]:1/accounts"),
             closedPortUri("accounts"),
             closedPortUri("accounts?passfile=" + encoded("/nonexistent/pgpass")),
         }) {
        SCOPED_TRACE(url);
        std::string error;
        EXPECT_EQ(PostgresAccountStore::open(url, &error), nullptr);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("PGPASSFILE"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(PostgresAccountStore::open("zarn-okey.db", &error), nullptr);
    EXPECT_FALSE(PostgresAccountStore::isUri("zarn-okey.db"));
    EXPECT_TRUE(PostgresAccountStore::isUri("postgres://zarn@db/accounts"));
}

class PostgresAccountStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        uri = testing::freshPostgresDatabase(&error);
        ASSERT_FALSE(uri.empty()) << error;
    }
    std::string uri;
};

TEST_F(PostgresAccountStoreTest, NodesStartingTogetherOnAFreshDatabaseMigrateItOnce) {
    constexpr int kNodes = 4;
    std::vector<std::unique_ptr<PostgresAccountStore>> stores(kNodes);
    std::vector<std::string> errors(kNodes);
    std::latch ready(kNodes);
    std::vector<std::thread> nodes;
    for (int i = 0; i < kNodes; ++i) {
        nodes.emplace_back([&, i] {
            ready.arrive_and_wait();
            stores[i] = PostgresAccountStore::open(uri, &errors[i]);
        });
    }
    for (std::thread& node : nodes) {
        node.join();
    }
    for (int i = 0; i < kNodes; ++i) {
        ASSERT_NE(stores[i], nullptr) << "node " << i << ": " << errors[i];
    }

    pqxx::connection connection(uri);
    pqxx::nontransaction read(connection);
    std::vector<int> versions;
    for (const pqxx::row& row : read.exec("SELECT version FROM schema_version ORDER BY version")) {
        versions.push_back(row[0].as<int>());
    }
    std::vector<int> expected;
    for (int version = 1; version <= PostgresAccountStore::latestSchemaVersion(); ++version) {
        expected.push_back(version);
    }
    EXPECT_EQ(versions, expected);
    EXPECT_GE(expected.size(), 2u);

    // One node's write is the other nodes' read.
    ASSERT_TRUE(stores[0]->create({"ali", "h", 1500, false}));
    ASSERT_TRUE(stores[1]->create({"veli", "h", 1500, false}));
    EXPECT_TRUE(stores[2]->addFriendship("ali", "veli"));
    EXPECT_EQ(stores[3]->friendsOf("veli"), std::vector<std::string>{"ali"});
}

// One call of each kind, and whether it succeeded: a write returned true, a read found something.
struct Call {
    const char* name;
    std::function<bool(AccountStore&)> run;
};

std::vector<Call> everyCall() {
    return {
        {"find", [](AccountStore& s) { return s.find("ali").has_value(); }},
        {"create",
         [n = 0](AccountStore& s) mutable {
             return s.create({"new" + std::to_string(++n), "h", 1500, false});
         }},
        {"setRatings",
         [](AccountStore& s) {
             return s.setRatings({{"ali", 1510}, {"veli", 1490}});
         }},
        {"setGold", [](AccountStore& s) { return s.setGold("ali", true); }},
        {"addFriendship", [](AccountStore& s) { return s.addFriendship("ali", "veli"); }},
        {"areFriends", [](AccountStore& s) { return s.areFriends("veli", "ali"); }},
        {"friendsOf", [](AccountStore& s) { return !s.friendsOf("ali").empty(); }},
        {"recordGame",
         [](AccountStore& s) {
             return s.recordGame({{"ali", 1510, true}, {"veli", 1490, false}});
         }},
        {"recordFinish", [](AccountStore& s) { return s.recordFinish("ali", FinishCategory::Okey); }},
        {"touchLastSeen", [](AccountStore& s) { return s.touchLastSeen("ali"); }},
        {"record", [](AccountStore& s) { return s.record("ali").has_value(); }},
        {"ratingHistory", [](AccountStore& s) { return !s.ratingHistory("ali", 10).empty(); }},
        {"topPlayers", [](AccountStore& s) { return !s.topPlayers(10).empty(); }},
        {"removeFriendship", [](AccountStore& s) { return s.removeFriendship("ali", "veli"); }},
    };
}

TEST(PostgresAccountStore, FailsWithoutThrowingWhileTheDatabaseIsDownAndRecoversWhenItIsBack) {
    // A cluster of its own, since this test stops it, and a clock of its own to pace reconnecting.
    TempPostgres cluster;
    ASSERT_TRUE(cluster.start()) << cluster.error();
    ASSERT_TRUE(cluster.createDatabase("accounts")) << cluster.error();
    const std::string uri = cluster.uri("accounts") + "?passfile=" + encoded(cluster.passwordFile());
    std::chrono::steady_clock::time_point now{};
    std::string error;
    const std::unique_ptr<PostgresAccountStore> store =
        PostgresAccountStore::open(uri, &error, [&now] { return now; });
    ASSERT_NE(store, nullptr) << error;
    ASSERT_TRUE(store->create({"ali", "h", 1500, false}));
    ASSERT_TRUE(store->create({"veli", "h", 1500, false}));
    ASSERT_TRUE(store->recordGame({{"ali", 1500, true}}));

    std::vector<Call> calls = everyCall();
    ASSERT_TRUE(cluster.stop()) << cluster.error();
    const auto everyCallFails = [&] {
        for (Call& call : calls) {
            SCOPED_TRACE(call.name);
            bool succeeded = true;
            EXPECT_NO_THROW(succeeded = call.run(*store));
            EXPECT_FALSE(succeeded);
        }
    };
    everyCallFails();
    now += std::chrono::seconds(1);
    everyCallFails();  // its first call tries to reconnect, and fails

    ASSERT_TRUE(cluster.start()) << cluster.error();
    EXPECT_FALSE(store->find("ali")) << "the last failed attempt was under a second ago: no new one yet";
    now += std::chrono::milliseconds(1000);
    for (Call& call : calls) {
        SCOPED_TRACE(call.name);
        EXPECT_TRUE(call.run(*store));
    }
    EXPECT_EQ(store->find("ali")->rating, 1510);
    EXPECT_FALSE(store->areFriends("ali", "veli"));
}

}  // namespace
}  // namespace zarn::server
