#pragma once
// The account store in PostgreSQL: one database that several server nodes can share.
//
// Names are kept as `bytea`: the wire's Windows-1254 bytes go in and come out exactly as sent,
// whatever the database's encoding, and compare and sort bytewise as SQLite's BINARY collation
// does (a text column would be checked against the database encoding and sorted by its collation).
//
// The schema is versioned: `schema_version` lists the steps applied, and each missing step runs in
// its own transaction under a transaction-scoped advisory lock, so nodes starting together on one
// database apply every step exactly once.
//
// A broken connection never throws out of the store: the call reports failure (false, nullopt or
// empty) and a later call reconnects, at most about once a second, so a database that is down
// costs the calls a quick failure rather than a connection attempt each. Like the SQLite store, one
// object serves one thread at a time.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/AccountStore.h"

namespace zarn::server {

class PostgresAccountStore final : public AccountStore {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// Whether `target` names a PostgreSQL database (a `postgresql://` or `postgres://` URI).
    static bool isUri(const std::string& target);

    /// Connects to the database at `url` (a libpq URI without a password: libpq reads it from
    /// PGPASSFILE, PGPASSWORD or ~/.pgpass) and brings its schema up to date. nullptr with `error`
    /// set when the URL is refused, the database cannot be reached or the schema cannot be made.
    /// `clock` paces reconnecting (the steady clock unless a test gives its own).
    static std::unique_ptr<PostgresAccountStore> open(const std::string& url, std::string* error,
                                                      Clock clock = {});
    /// How many migration steps the schema has: the highest version in `schema_version`.
    static int latestSchemaVersion();

    ~PostgresAccountStore() override;
    PostgresAccountStore(const PostgresAccountStore&) = delete;
    PostgresAccountStore& operator=(const PostgresAccountStore&) = delete;

    std::optional<Account> find(const std::string& name) override;
    bool create(const Account& account) override;
    /// Fails, storing none of them, when any name has no account.
    bool setRatings(const std::vector<std::pair<std::string, int>>& ratings) override;
    bool setGold(const std::string& name, bool gold) override;

    bool addFriendship(const std::string& a, const std::string& b) override;
    bool removeFriendship(const std::string& a, const std::string& b) override;
    bool areFriends(const std::string& a, const std::string& b) override;
    std::vector<std::string> friendsOf(const std::string& name) override;

    bool recordGame(const std::vector<GameResult>& results) override;
    bool recordFinish(const std::string& name, FinishCategory kind) override;
    bool touchLastSeen(const std::string& name) override;
    std::optional<PlayerRecord> record(const std::string& name) override;
    std::vector<RatingPoint> ratingHistory(const std::string& name, int limit) override;
    std::vector<std::pair<std::string, int>> topPlayers(int limit) override;

private:
    PostgresAccountStore(std::string options, Clock clock);

    struct Session;  // a libpqxx connection with its prepared statements

    /// The live session, or nullptr when there is none and it is not yet time to try again.
    Session* session();
    bool connect(std::string* error);
    bool migrate(std::string* error);
    void dropSession(const char* reason);
    /// Runs `work` on the session. Any exception becomes `failed`; one that leaves the
    /// connection broken also drops it, so that a later call reconnects.
    template <typename Result, typename Work>
    Result guarded(Result failed, Work&& work);

    std::string options_;  // the URI as libpq takes it, with the store's timeouts added
    Clock clock_;
    std::unique_ptr<Session> session_;
    std::chrono::steady_clock::time_point lastAttempt_{};
    bool attempted_ = false;  // lastAttempt_ is set: a reconnect waits out the interval after it
};

}  // namespace zarn::server
