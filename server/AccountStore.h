#pragma once
// Accounts, ratings, gold membership and friendships in SQLite (WAL mode).
//
// Every change is its own committed transaction, so a server killed at any moment keeps everything
// committed before it. In WAL mode with synchronous=NORMAL a commit survives the process being
// killed; synchronous=FULL (the `fullSync` option) also survives the machine losing power.

#include <cstdint>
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

/// How a hand was finished, as the profile page counts it: with pairs (an okey among them or not),
/// by groups with an okey as the finishing tile, or by groups otherwise.
enum class FinishCategory { Normal, Okey, Pairs };

/// One person's outcome of a rated game.
struct GameResult {
    std::string name;
    int rating = kStartingRating;  // after the game
    bool won = false;
};

/// What the web site shows about a player.
struct PlayerRecord {
    std::string name;
    int rating = kStartingRating;
    int games = 0;
    int wins = 0;
    int finishesNormal = 0;
    int finishesOkey = 0;
    int finishesPairs = 0;
    std::int64_t created = 0;   // seconds since the epoch
    std::int64_t lastSeen = 0;  // seconds since the epoch; 0 when never logged in
    int friends = 0;
};

/// A rating after a game, for the rating chart.
struct RatingPoint {
    std::int64_t at = 0;  // seconds since the epoch
    int rating = kStartingRating;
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

    // Statistics for the web site (added by schema version 1).
    /// Counts a rated game for each person and records their new ratings, in one transaction.
    bool recordGame(const std::vector<GameResult>& results);
    bool recordFinish(const std::string& name, FinishCategory kind);
    /// Stamps the account as seen now (at login and when its connection ends).
    bool touchLastSeen(const std::string& name);
    std::optional<PlayerRecord> record(const std::string& name);
    /// The latest `limit` ratings after games, oldest first.
    std::vector<RatingPoint> ratingHistory(const std::string& name, int limit);
    /// The best rated accounts, highest first (ties by name).
    std::vector<std::pair<std::string, int>> topPlayers(int limit);

private:
    explicit AccountStore(sqlite3* db) : db_(db) {}
    bool exec(const char* sql);
    bool migrate();
    sqlite3_stmt* prepare(const char* sql);

    sqlite3* db_;
    std::vector<std::pair<const char*, sqlite3_stmt*>> statements_;
};

}  // namespace zarn::server
