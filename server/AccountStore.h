#pragma once
// Accounts, ratings, gold membership, friendships and the statistics the web site shows: what the
// engine and the web site need of the account database, and nothing of how it is kept. The
// embedded store is SQLite (SqliteAccountStore); a store for a service of several nodes implements
// the same interface.
//
// Every call is its own unit of work: when it returns true, the change is committed. Names are
// Windows-1254 bytes as the wire carries them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    virtual ~AccountStore() = default;

    virtual std::optional<Account> find(const std::string& name) = 0;
    /// False when the name is taken or the write failed.
    virtual bool create(const Account& account) = 0;
    /// All ratings of one game together: all of them are stored or none.
    virtual bool setRatings(const std::vector<std::pair<std::string, int>>& ratings) = 0;
    virtual bool setGold(const std::string& name, bool gold) = 0;

    /// Friendships go both ways: a and b are each other's friends, or neither.
    virtual bool addFriendship(const std::string& a, const std::string& b) = 0;
    virtual bool removeFriendship(const std::string& a, const std::string& b) = 0;
    virtual bool areFriends(const std::string& a, const std::string& b) = 0;
    /// The user's friends, sorted by name.
    virtual std::vector<std::string> friendsOf(const std::string& name) = 0;

    // Statistics for the web site.
    /// Counts a rated game for each person and records their new ratings, all together.
    virtual bool recordGame(const std::vector<GameResult>& results) = 0;
    virtual bool recordFinish(const std::string& name, FinishCategory kind) = 0;
    /// Stamps the account as seen now (at login and when its connection ends).
    virtual bool touchLastSeen(const std::string& name) = 0;
    virtual std::optional<PlayerRecord> record(const std::string& name) = 0;
    /// The latest `limit` ratings after games, oldest first.
    virtual std::vector<RatingPoint> ratingHistory(const std::string& name, int limit) = 0;
    /// The best rated accounts, highest first (ties by name).
    virtual std::vector<std::pair<std::string, int>> topPlayers(int limit) = 0;

protected:
    AccountStore() = default;
    AccountStore(const AccountStore&) = default;
    AccountStore& operator=(const AccountStore&) = default;
};

}  // namespace zarn::server
