// The account database: what was committed survives the server being killed at any moment, and
// every store keeps names, accounts and friendships alike.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "AccountStores.h"
#include "server/SqliteAccountStore.h"

namespace zarn::server {
namespace {

using testing::StoreTest;
using testing::TempFolder;

TEST(AccountStore, CommittedDataSurvivesAKilledProcess) {
    const TempFolder folder;
    const std::string path = folder.file("accounts.db");
    // The store is opened only after the fork, on the child's side, because an SQLite connection
    // must not be carried across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes and is killed without closing anything, as a crashed server would be.
        std::unique_ptr<AccountStore> store = SqliteAccountStore::open(path, false, nullptr);
        // The chain stops at the first call that fails, so written is true only if the store
        // opened and all four writes reported success.
        const bool written = store && store->create({"ali", "$argon2id$x", 1500, false}) &&
                             store->create({"veli", "$argon2id$y", 1500, true}) &&
                             store->addFriendship("ali", "veli") &&
                             store->setRatings({{"ali", 1512}, {"veli", 1488}});
        if (!written) {
            // _exit skips destructors and exit handlers. Leaving the child in the normal way would
            // destroy its copy of folder and delete the directory that the parent is about to
            // read.
            _exit(3);
        }
        // SIGKILL cannot be caught, so the store's destructor never runs and nothing gets a last
        // chance to be flushed. This imitates a dying process, not a power cut: what was already
        // handed to the operating system stays there.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that ended by itself was not signalled. Its exit status then tells why: 3 for a
    // failed write, 4 if raise returned.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed to write: " << WEXITSTATUS(status);

    std::unique_ptr<AccountStore> store = SqliteAccountStore::open(path, false, nullptr);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->find("ali").has_value());
    EXPECT_EQ(store->find("ali")->rating, 1512);
    EXPECT_EQ(store->find("veli")->rating, 1488);
    EXPECT_TRUE(store->find("veli")->gold);
    // Asked the other way round than it was stored, since a friendship has no direction.
    EXPECT_TRUE(store->areFriends("veli", "ali"));
    EXPECT_EQ(store->friendsOf("ali"), std::vector<std::string>{"veli"});
}

// A suite of its own for the tests that must hold for both kinds of store. The killed-process test
// above stays outside it and runs on SQLite only.
class AccountStoreOn : public StoreTest {};
INSTANTIATE_TEST_SUITE_P(Stores, AccountStoreOn, ::testing::ValuesIn(testing::kEveryStore),
                         testing::storeName);

TEST_P(AccountStoreOn, NamesAreUniqueAndFriendshipsGoBothWays) {
    ASSERT_TRUE(store->create({"ali", "h", 1500, false}));
    EXPECT_FALSE(store->create({"ali", "other", 1500, false}));
    EXPECT_EQ(store->find("ali")->passwordHash, "h") << "the refused account changed nothing";
    ASSERT_TRUE(store->create({"can", "h", 1500, false}));
    EXPECT_TRUE(store->addFriendship("can", "ali"));
    // The repeated call also swaps the two names. The single entry in the list below shows that
    // neither the repetition nor the swap makes a second friendship.
    EXPECT_TRUE(store->addFriendship("ali", "can")) << "befriending friends again is no fault";
    EXPECT_TRUE(store->areFriends("ali", "can"));
    EXPECT_EQ(store->friendsOf("ali"), std::vector<std::string>{"can"});
    // Removed with the names in the other order than they were first added, and gone from both
    // sides.
    EXPECT_TRUE(store->removeFriendship("ali", "can"));
    EXPECT_FALSE(store->areFriends("can", "ali"));
    EXPECT_TRUE(store->friendsOf("can").empty());
    EXPECT_FALSE(store->addFriendship("ali", "nobody")) << "only existing accounts";
    EXPECT_TRUE(store->friendsOf("ali").empty()) << "the refused friendship left no half behind";
    EXPECT_FALSE(store->setGold("nobody", true));
    EXPECT_FALSE(store->find("nobody"));
}

TEST_P(AccountStoreOn, RatingsNamingAnUnknownAccountAreNoneOfThemStored) {
    ASSERT_TRUE(store->create({"ali", "h", 1500, false}));
    ASSERT_TRUE(store->create({"veli", "h", 1500, false}));
    // The unknown name first, between and last in name order: whatever was written before it is
    // rolled back.
    for (const char* unknown : {"aaa", "mert", "zeki"}) {
        SCOPED_TRACE(unknown);
        // The unknown name stays second in the list and only its place in name order changes, so
        // the test also holds a store to account that writes in sorted order. Each round must
        // leave both ratings at 1500, which is also where the next round starts.
        EXPECT_FALSE(store->setRatings({{"ali", 1600}, {unknown, 1400}, {"veli", 1650}}));
        EXPECT_EQ(store->find("ali")->rating, 1500);
        EXPECT_EQ(store->find("veli")->rating, 1500);
    }
    // The same two accounts, now listed in reverse name order and without the unknown one.
    EXPECT_TRUE(store->setRatings({{"veli", 1650}, {"ali", 1600}}))
        << "the store works on after the rollback";
    EXPECT_EQ(store->find("ali")->rating, 1600);
    EXPECT_EQ(store->find("veli")->rating, 1650);
}

TEST_P(AccountStoreOn, AnotherStoreOnTheSameDatabaseSeesEverythingCommitted) {
    ASSERT_TRUE(store->create({"ali", "$argon2id$x", 1500, false}));
    ASSERT_TRUE(store->create({"veli", "$argon2id$y", 1500, false}));
    ASSERT_TRUE(store->setGold("veli", true));
    ASSERT_TRUE(store->addFriendship("ali", "veli"));
    ASSERT_TRUE(store->setRatings({{"ali", 1512}, {"veli", 1488}}));
    // The first store is closed before the second opens, so what is read below can only come from
    // the database.
    store.reset();

    // Opened again, the schema is already there and the data stays.
    const std::unique_ptr<AccountStore> again = reopen();
    ASSERT_NE(again, nullptr);
    const std::optional<Account> veli = again->find("veli");
    ASSERT_TRUE(veli);
    EXPECT_EQ(veli->passwordHash, "$argon2id$y");
    EXPECT_EQ(veli->rating, 1488);
    EXPECT_TRUE(veli->gold);
    EXPECT_EQ(again->find("ali")->rating, 1512);
    // setGold named veli alone, so ali must have kept the false given at creation.
    EXPECT_FALSE(again->find("ali")->gold);
    EXPECT_TRUE(again->areFriends("veli", "ali"));
}

// Names are the wire's Windows-1254 bytes: Turkish letters, and bytes no character set defines
// (0x81, 0x8D, 0x90), must come back exactly and sort bytewise, as memcmp orders them.
TEST_P(AccountStoreOn, Windows1254NamesKeepTheirBytesAndSortBytewise) {
    // The literal with 0x90 is split before its b because a hex escape takes in every hex digit
    // that follows it. The pair ali and al checks that a shorter name sorts before a longer one
    // that begins with it.
    const std::vector<std::string> names = {
        "\xE7\xFD\xF0",      // çığ
        "\xDE\xFEk",         // Şşk
        "\xD0\xDD\xC7\xD6",  // ĞİÇÖ
        "a\x81\x8D\x90"
        "b",
        "\xFF\xFE\xFD",
        "z ~",
        "Z",
        "ali",
        "al",
    };
    for (const std::string& name : names) {
        ASSERT_TRUE(store->create({name, "h", 1600, false})) << ::testing::PrintToString(name);
    }
    for (const std::string& name : names) {
        const std::optional<Account> found = store->find(name);
        ASSERT_TRUE(found) << ::testing::PrintToString(name);
        EXPECT_EQ(found->name, name);
        EXPECT_EQ(store->record(name)->name, name);
    }
    EXPECT_FALSE(store->find("\xE7\xFD")) << "a prefix is another name";
    EXPECT_FALSE(store->find("\xC3\xA7\xC4\xB1\xC4\x9F")) << "the same letters in UTF-8 are another name";

    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());  // std::string compares bytes as unsigned, as memcmp
    // The whole order is Z, al, ali, the name with 0x81, z ~, and then those starting with 0xD0,
    // 0xDE, 0xE7 and 0xFF. Comparing without regard to case would move Z, and comparing signed
    // bytes would put the high ones first.
    ASSERT_EQ(sorted.front(), "Z");
    ASSERT_EQ(sorted.back(), "\xFF\xFE\xFD");

    // Equal ratings: the best players in name order.
    std::vector<std::pair<std::string, int>> expectedTop;
    for (const std::string& name : sorted) {
        expectedTop.emplace_back(name, 1600);
    }
    // The limit of 100 is above the nine accounts, so the full order is compared.
    EXPECT_EQ(store->topPlayers(100), expectedTop);

    const std::string& owner = names.front();
    std::vector<std::string> expectedFriends;
    for (const std::string& name : names) {
        if (name != owner) {
            // The owner is always passed second, yet the whole list must be found from the owner's
            // side.
            ASSERT_TRUE(store->addFriendship(name, owner));
            expectedFriends.push_back(name);
        }
    }
    std::sort(expectedFriends.begin(), expectedFriends.end());
    EXPECT_EQ(store->friendsOf(owner), expectedFriends);
    // Seen from a friend's side there is only the owner: friends of the same account do not become
    // friends of each other.
    EXPECT_EQ(store->friendsOf("\xFF\xFE\xFD"), std::vector<std::string>{owner});
}

}  // namespace
}  // namespace zarn::server
