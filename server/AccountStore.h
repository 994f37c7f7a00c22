#pragma once
// Accounts, ratings, gold membership and friendships in SQLite (WAL mode).
//
// Every change is its own committed transaction, so a server killed at any moment keeps everything
// committed before it. In WAL mode with synchronous=NORMAL a commit survives the process being
// killed; synchronous=FULL (the `fullSync` option) also survives the machine losing power.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zarn::server {

inline constexpr int kStartingRating = 1500;

struct Account {
    std::string name;
    std::string passwordHash;  // crypto_pwhash_str output
    int rating = kStartingRating;
    bool gold = false;
};

class AccountStore {
public:
    /// Opens (and creates) the database; ":memory:" for a throw-away one. nullptr with `error` set
    /// when it cannot be opened.
    static std::unique_ptr<AccountStore> open(const std::string& path, bool fullSync, std::string* error);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    std::optional<Account> find(const std::string& name);
    /// False when the name is taken or the write failed.
    bool create(const Account& account);
    /// All ratings of one game in one transaction.
    bool setRatings(const std::vector<std::pair<std::string, int>>& ratings);
    bool setGold(const std::string& name, bool gold);

    bool addFriendship(const std::string& a, const std::string& b);
    bool removeFriendship(const std::string& a, const std::string& b);
    bool areFriends(const std::string& a, const std::string& b);
    std::vector<std::string> friendsOf(const std::string& name);

private:
    explicit AccountStore(sqlite3* db) : db_(db) {}
    bool exec(const char* sql);
    sqlite3_stmt* prepare(const char* sql);

    sqlite3* db_;
    std::vector<std::pair<const char*, sqlite3_stmt*>> statements_;
};

}  // namespace zarn::server
