#pragma once
// The account store in SQLite (WAL mode): the embedded default.
//
// Every change is its own committed transaction, so a server killed at any moment keeps everything
// committed before it. In WAL mode with synchronous=NORMAL a commit survives the process being
// killed; synchronous=FULL (the `fullSync` option) also survives the machine losing power.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/AccountStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zarn::server {

class SqliteAccountStore final : public AccountStore {
public:
    /// Opens (and creates) the database; ":memory:" for a throw-away one. nullptr with `error` set
    /// when it cannot be opened.
    static std::unique_ptr<SqliteAccountStore> open(const std::string& path, bool fullSync,
                                                    std::string* error);
    ~SqliteAccountStore() override;
    SqliteAccountStore(const SqliteAccountStore&) = delete;
    SqliteAccountStore& operator=(const SqliteAccountStore&) = delete;

    std::optional<Account> find(const std::string& name) override;
    bool create(const Account& account) override;
    bool setRatings(const std::vector<std::pair<std::string, int>>& ratings) override;
    bool setGold(const std::string& name, bool gold) override;

    bool addFriendship(const std::string& a, const std::string& b) override;
    bool removeFriendship(const std::string& a, const std::string& b) override;
    bool areFriends(const std::string& a, const std::string& b) override;
    std::vector<std::string> friendsOf(const std::string& name) override;

    // Statistics (schema version 1).
    bool recordGame(const std::vector<GameResult>& results) override;
    bool recordFinish(const std::string& name, FinishCategory kind) override;
    bool touchLastSeen(const std::string& name) override;
    std::optional<PlayerRecord> record(const std::string& name) override;
    std::vector<RatingPoint> ratingHistory(const std::string& name, int limit) override;
    std::vector<std::pair<std::string, int>> topPlayers(int limit) override;

private:
    explicit SqliteAccountStore(sqlite3* db) : db_(db) {}
    bool exec(const char* sql);
    bool migrate();
    sqlite3_stmt* prepare(const char* sql);

    sqlite3* db_;
    std::vector<std::pair<const char*, sqlite3_stmt*>> statements_;
};

}  // namespace zarn::server
