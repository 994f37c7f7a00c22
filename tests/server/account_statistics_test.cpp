// The statistics the web site shows: the schema migration of an existing database, games and wins,
// finishes by kind, the rating history and the best players.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "AccountStores.h"
#include "server/SqliteAccountStore.h"

namespace zarn::server {
namespace {

// Empty on purpose: the derived name makes these tests a suite of their own, while the database
// and the open store come from StoreTest::SetUp.
class AccountStatisticsOn : public testing::StoreTest {};
// Each TEST_P below runs once per store kind, with names such as
// Stores/AccountStatisticsOn.GamesFinishesHistoryAndTheBestPlayers/Sqlite.
INSTANTIATE_TEST_SUITE_P(Stores, AccountStatisticsOn, ::testing::ValuesIn(testing::kEveryStore),
                         testing::storeName);

TEST(AccountStatistics, ADatabaseFromBeforeTheStatisticsIsMigratedOnceAndKeepsItsAccounts) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("zarn-migrate-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "old.db").string();
    // The folder name can repeat between runs. A database left there by an earlier run would make
    // the CREATE TABLE below fail.
    std::filesystem::remove(path);
    {
        // The schema as the server made it before the statistics existed.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(
                db,
                "CREATE TABLE users (name TEXT PRIMARY KEY NOT NULL, password_hash TEXT NOT NULL,"
                " rating INTEGER NOT NULL DEFAULT 1500, gold INTEGER NOT NULL DEFAULT 0,"
                " created INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
                "CREATE TABLE friends (a TEXT NOT NULL, b TEXT NOT NULL, PRIMARY KEY (a, b)) WITHOUT ROWID;"
                "INSERT INTO users (name, password_hash, rating) VALUES ('ali', 'h', 1620);",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
        // The raw connection is closed before the store opens the same file, so the store meets a
        // finished database that nobody else holds.
        sqlite3_close(db);
    }
    // The first pass opens the old schema and has to migrate it; the second opens the migrated
    // file and must neither fail nor reset anything. The game recorded at the end of pass 0 is the
    // one that pass 1 counts, so games equals run in both.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::string error;
        std::unique_ptr<AccountStore> store = SqliteAccountStore::open(path, false, &error);
        ASSERT_TRUE(store) << error;
        const std::optional<PlayerRecord> ali = store->record("ali");
        ASSERT_TRUE(ali);
        // Still 1620 in the second pass, although the first recorded a game with 1630: recordGame
        // leaves the account's current rating alone, and setRatings is what changes it.
        EXPECT_EQ(ali->rating, 1620);
        EXPECT_EQ(ali->games, run);
        EXPECT_EQ(ali->lastSeen, 0);
        ASSERT_TRUE(store->recordGame({{"ali", 1630 + run, true}}));
    }
    std::filesystem::remove_all(folder);
}

TEST_P(AccountStatisticsOn, GamesFinishesHistoryAndTheBestPlayers) {
    for (const char* name : {"ali", "veli", "can"}) {
        ASSERT_TRUE(store->create({name, "h", 1500, false}));
    }
    // The ratings recorded for ali are 1510, 1520, 1530, 1540 and 1550, and games 0, 2 and 4 are
    // won, which gives the 5 games and 3 wins expected below.
    for (int game = 0; game < 5; ++game) {
        // A name without an account (a bot) changes nothing and fails nothing.
        ASSERT_TRUE(
            store->recordGame({{"ali", 1500 + 10 * (game + 1), game % 2 == 0}, {"bot+3", 1500, false}}));
    }
    ASSERT_TRUE(store->setRatings({{"ali", 1550}, {"veli", 1550}, {"can", 1400}}));
    for (const FinishCategory kind : {FinishCategory::Normal, FinishCategory::Okey, FinishCategory::Okey,
                                      FinishCategory::Pairs, FinishCategory::Pairs, FinishCategory::Pairs}) {
        ASSERT_TRUE(store->recordFinish("ali", kind));
    }
    ASSERT_TRUE(store->addFriendship("ali", "can"));
    ASSERT_TRUE(store->touchLastSeen("ali"));

    const PlayerRecord ali = *store->record("ali");
    EXPECT_EQ(ali.games, 5);
    EXPECT_EQ(ali.wins, 3);
    EXPECT_EQ(ali.finishesNormal, 1);
    EXPECT_EQ(ali.finishesOkey, 2);
    EXPECT_EQ(ali.finishesPairs, 3);
    EXPECT_EQ(ali.friends, 1);
    // Seconds since the Unix epoch. The bound lies in November 2023, so the 0 of an account never
    // seen fails here.
    EXPECT_GT(ali.lastSeen, 1'700'000'000);
    EXPECT_EQ(store->record("veli")->games, 0);
    EXPECT_FALSE(store->record("bot+3"));

    // The latest ratings, oldest first.
    const std::vector<RatingPoint> last3 = store->ratingHistory("ali", 3);
    ASSERT_EQ(last3.size(), 3u);
    EXPECT_EQ(last3[0].rating, 1530);
    EXPECT_EQ(last3[2].rating, 1550);
    // Five points for five games: the setRatings call above added none. For the same reason veli,
    // whose rating was set but who played no game, has an empty history.
    EXPECT_EQ(store->ratingHistory("ali", 100).size(), 5u);
    EXPECT_TRUE(store->ratingHistory("veli", 100).empty());

    // ali and veli tie at 1550 and come in name order; the limit of 2 leaves out can with 1400.
    EXPECT_EQ(store->topPlayers(2),
              (std::vector<std::pair<std::string, int>>{{"ali", 1550}, {"veli", 1550}}));
    EXPECT_EQ(store->topPlayers(-1).size(), 3u) << "a negative limit is no limit";
    EXPECT_TRUE(store->topPlayers(0).empty());
}

TEST_P(AccountStatisticsOn, AccountsStartWithNothingCountedAndTheirCreationTime) {
    ASSERT_TRUE(store->create({"ali", "h", 1500, false}));
    const std::optional<PlayerRecord> ali = store->record("ali");
    ASSERT_TRUE(ali);
    EXPECT_EQ(ali->rating, 1500);
    // One sum checks all five counters, which is enough as long as none of them can be negative.
    EXPECT_EQ(ali->games + ali->wins + ali->finishesNormal + ali->finishesOkey + ali->finishesPairs, 0);
    EXPECT_EQ(ali->lastSeen, 0);
    EXPECT_EQ(ali->friends, 0);
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The clock is read after the account was created, so the two times may differ by a little;
    // the tolerance is in seconds.
    EXPECT_NEAR(static_cast<double>(ali->created), static_cast<double>(now), 60.0);
}

}  // namespace
}  // namespace zarn::server
