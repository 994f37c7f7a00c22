// The account database: what was committed survives the server being killed at any moment.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "server/SqliteAccountStore.h"

namespace zarn::server {
namespace {

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/zarn-store-test.XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + '/' + name; }

private:
    std::string path_;
};

TEST(AccountStore, CommittedDataSurvivesAKilledProcess) {
    const TempFolder folder;
    const std::string path = folder.file("accounts.db");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes and is killed without closing anything, as a crashed server would be.
        std::unique_ptr<AccountStore> store = SqliteAccountStore::open(path, false, nullptr);
        const bool written = store && store->create({"ali", "$argon2id$x", 1500, false}) &&
                             store->create({"veli", "$argon2id$y", 1500, true}) &&
                             store->addFriendship("ali", "veli") &&
                             store->setRatings({{"ali", 1512}, {"veli", 1488}});
        if (!written) {
            _exit(3);
        }
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed to write: " << WEXITSTATUS(status);

    std::unique_ptr<AccountStore> store = SqliteAccountStore::open(path, false, nullptr);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->find("ali").has_value());
    EXPECT_EQ(store->find("ali")->rating, 1512);
    EXPECT_EQ(store->find("veli")->rating, 1488);
    EXPECT_TRUE(store->find("veli")->gold);
    EXPECT_TRUE(store->areFriends("veli", "ali"));
    EXPECT_EQ(store->friendsOf("ali"), std::vector<std::string>{"veli"});
}

TEST(AccountStore, NamesAreUniqueAndFriendshipsGoBothWays) {
    std::unique_ptr<AccountStore> store = SqliteAccountStore::open(":memory:", false, nullptr);
    ASSERT_TRUE(store->create({"ali", "h", 1500, false}));
    EXPECT_FALSE(store->create({"ali", "other", 1500, false}));
    ASSERT_TRUE(store->create({"can", "h", 1500, false}));
    EXPECT_TRUE(store->addFriendship("can", "ali"));
    EXPECT_TRUE(store->areFriends("ali", "can"));
    EXPECT_TRUE(store->removeFriendship("ali", "can"));
    EXPECT_FALSE(store->areFriends("can", "ali"));
    EXPECT_FALSE(store->addFriendship("ali", "nobody")) << "only existing accounts";
    EXPECT_FALSE(store->setGold("nobody", true));
}

}  // namespace
}  // namespace zarn::server
