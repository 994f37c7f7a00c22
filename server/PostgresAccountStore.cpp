/*
 * Keeps accounts, friendships and game statistics in PostgreSQL and turns database errors into
 * failed results. Opening checks the URL, adds timeouts, connects and migrates the schema, in that
 * order. Afterwards a store operation hands a lambda to guarded, which gets the session,
 * reconnecting when it is time, and runs the lambda on its connection; the lambda opens its own
 * transaction and calls prepared statements by name. The session and the time of the last attempt
 * are shared between calls without a lock. Single statements run in a nontransaction, while groups
 * that must succeed together use pqxx::work and commit last.
 */
#include "server/PostgresAccountStore.h"

#include <pqxx/pqxx>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string_view>

#include "net/WireFields.h"

namespace zarn::server {

namespace {

// Seconds since the epoch, as the SQLite store keeps its times.
#define ZARN_PG_NOW "floor(extract(epoch FROM now()))::bigint"

// The schema, one step per version, applied in order and once each (see migrate()).
constexpr const char* kMigrations[] = {
    // 1: accounts and friendships. Names are bytea: the wire's bytes, compared bytewise.
    "CREATE TABLE users ("
    " name bytea PRIMARY KEY,"
    " password_hash text NOT NULL,"
    " rating integer NOT NULL DEFAULT 1500,"
    " gold boolean NOT NULL DEFAULT false,"
    " created bigint NOT NULL DEFAULT " ZARN_PG_NOW
    ");"
    "CREATE TABLE friends ("
    " a bytea NOT NULL REFERENCES users (name) ON DELETE CASCADE,"
    " b bytea NOT NULL REFERENCES users (name) ON DELETE CASCADE,"
    " PRIMARY KEY (a, b));",
    // 2: statistics for the web site's profiles.
    "ALTER TABLE users"
    " ADD COLUMN games integer NOT NULL DEFAULT 0,"
    " ADD COLUMN wins integer NOT NULL DEFAULT 0,"
    " ADD COLUMN finishes_normal integer NOT NULL DEFAULT 0,"
    " ADD COLUMN finishes_okey integer NOT NULL DEFAULT 0,"
    " ADD COLUMN finishes_pairs integer NOT NULL DEFAULT 0,"
    " ADD COLUMN last_seen bigint NOT NULL DEFAULT 0;"
    "CREATE TABLE rating_history ("
    " id bigserial PRIMARY KEY,"
    " name bytea NOT NULL REFERENCES users (name) ON DELETE CASCADE,"
    " at bigint NOT NULL,"
    " rating integer NOT NULL);"
    "CREATE INDEX rating_history_by_name ON rating_history (name, at, id);"
    "CREATE INDEX users_by_rating ON users (rating DESC, name);",
};

// The statements the store runs, prepared on every connection. Every value is a parameter.
struct Prepared {
    const char* name;
    const char* sql;
};
// A friendship is two rows, (a, b) and (b, a), so a lookup needs one direction and unfriend
// deletes both. add_history selects from users so that an unknown name inserts nothing instead of
// breaking the foreign key. history picks the newest rows first for its LIMIT and then turns them
// oldest first, with id deciding between rows of the same second.
constexpr Prepared kStatements[] = {
    {"find", "SELECT name, password_hash, rating, gold FROM users WHERE name = $1"},
    {"create", "INSERT INTO users (name, password_hash, rating, gold) VALUES ($1, $2, $3, $4)"},
    {"set_rating", "UPDATE users SET rating = $2 WHERE name = $1"},
    {"set_gold", "UPDATE users SET gold = $2 WHERE name = $1"},
    {"befriend", "INSERT INTO friends (a, b) VALUES ($1, $2), ($2, $1) ON CONFLICT DO NOTHING"},
    {"unfriend", "DELETE FROM friends WHERE (a = $1 AND b = $2) OR (a = $2 AND b = $1)"},
    {"are_friends", "SELECT 1 FROM friends WHERE a = $1 AND b = $2"},
    {"friends_of", "SELECT b FROM friends WHERE a = $1 ORDER BY b"},
    {"count_game", "UPDATE users SET games = games + 1, wins = wins + $2 WHERE name = $1"},
    {"add_history", "INSERT INTO rating_history (name, at, rating) SELECT name, " ZARN_PG_NOW
                    ", $2 FROM users WHERE name = $1"},
    {"finish_normal", "UPDATE users SET finishes_normal = finishes_normal + 1 WHERE name = $1"},
    {"finish_okey", "UPDATE users SET finishes_okey = finishes_okey + 1 WHERE name = $1"},
    {"finish_pairs", "UPDATE users SET finishes_pairs = finishes_pairs + 1 WHERE name = $1"},
    {"touch", "UPDATE users SET last_seen = " ZARN_PG_NOW " WHERE name = $1"},
    {"record",
     "SELECT name, rating, games, wins, finishes_normal, finishes_okey, finishes_pairs, created, last_seen,"
     " (SELECT count(*) FROM friends WHERE a = users.name) FROM users WHERE name = $1"},
    {"history",
     "SELECT at, rating FROM (SELECT id, at, rating FROM rating_history WHERE name = $1"
     " ORDER BY at DESC, id DESC LIMIT $2::bigint) latest ORDER BY at, id"},
    {"top", "SELECT name, rating FROM users ORDER BY rating DESC, name LIMIT $1::bigint"},
};

// The advisory lock that serialises migrations across nodes: "zarn" and the accounts schema.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(2053206638, 1)";

// Calls that come sooner than this after a failed attempt fail at once, without touching the
// network.
constexpr std::chrono::seconds kRetryInterval{1};

// Libpq's own timeouts the store relies on, added to the URI unless it sets them itself: a
// connection attempt gives up after a few seconds, and a request the database never acknowledges
// fails instead of waiting for the system's TCP timeout.
constexpr std::pair<const char*, const char*> kDefaultParameters[] = {
    {"connect_timeout", "3"},
    {"tcp_user_timeout", "10000"},
    {"application_name", "zarn-okey-server"},
};

// A message from libpq or the server, without its trailing line breaks.
std::string trimmed(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

// Marks a name as binary for libpqxx. A plain string would travel as text, where a backslash
// starts a bytea escape and the bytes are subject to encoding conversion.
pqxx::binarystring bytes(const std::string& name) {
    return pqxx::binarystring(name);
}

// Undoes the escaped text form in which a bytea column arrives; reading the field as a string
// would return the escapes themselves.
std::string nameOf(const pqxx::field& field) {
    return pqxx::binarystring(field).str();
}

// A negative limit means no limit, as it does in SQLite.
long long rowLimit(int limit) {
    // PostgreSQL rejects a negative LIMIT, so the largest bigint stands in for it. Zero passes
    // through and yields no rows.
    return limit < 0 ? std::numeric_limits<long long>::max() : limit;
}

// Decodes %XX pairs so that an escaped parameter name compares equal to its plain spelling. A
// percent sign without two hex digits after it is kept as it stands.
std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::optional<int> high = net::fields::hexDigit(text[i + 1]);
            const std::optional<int> low = net::fields::hexDigit(text[i + 2]);
            if (high && low) {
                out.push_back(static_cast<char>(*high * 16 + *low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// The parts of a libpq URI the store looks at: the user information before the host, and the
// names of the query parameters.
struct UriParts {
    // Points into the string given to uriParts, so it must not outlive that string; the parameter
    // names are decoded copies.
    std::string_view userInfo;
    std::vector<std::string> parameters;
};

UriParts uriParts(std::string_view uri) {
    UriParts parts;
    const std::size_t scheme = uri.find("://");
    std::string_view rest = uri.substr(scheme + 3);
    const std::size_t fragment = rest.find('#');
    rest = rest.substr(0, fragment);
    const std::size_t query = rest.find('?');
    const std::string_view beforeQuery = rest.substr(0, query);
    // Stops at the first slash, so that an '@' in the database name is not taken for the end of
    // the user information.
    const std::string_view authority = beforeQuery.substr(0, beforeQuery.find('/'));
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        parts.userInfo = authority.substr(0, at);
    }
    if (query != std::string_view::npos) {
        std::string_view list = rest.substr(query + 1);
        while (!list.empty()) {
            const std::size_t amp = list.find('&');
            const std::string_view item = list.substr(0, amp);
            // An item without '=' counts as a name in full, since substr accepts npos as a length.
            // Values are dropped: callers need to know just which names are present.
            parts.parameters.push_back(percentDecoded(item.substr(0, item.find('='))));
            list = amp == std::string_view::npos ? std::string_view() : list.substr(amp + 1);
        }
    }
    return parts;
}

// Notices (a table that already exists, a transaction ended on a broken connection) are not
// failures: the store reports those through its results, so notices are not printed.
class QuietNotices final : public pqxx::errorhandler {
public:
    explicit QuietNotices(pqxx::connection_base& connection) : pqxx::errorhandler(connection) {}
    // Returning false ends the handler chain, so the notice does not reach handlers registered
    // earlier.
    bool operator()(const char*) noexcept override { return false; }
};

}  // namespace

// Joins a connection to its notice handler. The handler refers to the connection, so it is
// declared after it: members are built in this order and destroyed in reverse.
struct PostgresAccountStore::Session {
    explicit Session(const std::string& options) : connection(options), quiet(connection) {
        // Prepared statements belong to one database connection, so a reconnect has to define them
        // again. An exception here leaves no Session behind.
        for (const Prepared& statement : kStatements) {
            connection.prepare(statement.name, statement.sql);
        }
    }
    pqxx::connection connection;
    QuietNotices quiet;
};

bool PostgresAccountStore::isUri(const std::string& target) {
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test. It is case-sensitive.
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

int PostgresAccountStore::latestSchemaVersion() {
    // The version is the length of the list, so a new step goes at the end. Editing or reordering
    // steps has no effect on databases that have already recorded them.
    return static_cast<int>(std::size(kMigrations));
}

PostgresAccountStore::PostgresAccountStore(std::string options, Clock clock)
    : options_(std::move(options)), clock_(std::move(clock)) {
    // Calling an empty std::function throws, so session() relies on a clock being set here.
    if (!clock_) {
        clock_ = [] { return std::chrono::steady_clock::now(); };
    }
}

PostgresAccountStore::~PostgresAccountStore() = default;

std::unique_ptr<PostgresAccountStore> PostgresAccountStore::open(const std::string& url, std::string* error,
                                                                 Clock clock) {
    // Stores the text if the caller wants it and returns a null pointer, which lets each refusal
    // below be a single return statement.
    const auto fail = [error](std::string text) {
        if (error != nullptr) {
            *error = std::move(text);
        }
        return nullptr;
    };
    if (!isUri(url)) {
        return fail("not a PostgreSQL URI (postgresql://user@host:port/database)");
    }
    // The URL is seen on command lines and in logs, so it must not hold the password; the error
    // names where it goes instead and repeats nothing of the URL.
    const UriParts parts = uriParts(url);
    // A colon in the user information separates user from password, so app:@db is refused too,
    // though its password is empty. The colon before a port lies after the '@' and does not count.
    const bool passwordInUser = parts.userInfo.find(':') != std::string_view::npos;
    // The names were decoded beforehand, so p%61ssword is caught as well: 6 * 16 + 1 is 97, the
    // letter a.
    const bool passwordParameter =
        std::find(parts.parameters.begin(), parts.parameters.end(), "password") != parts.parameters.end();
    if (passwordInUser || passwordParameter) {
        return fail(
            "the database URL must not carry a password: put it in the file PGPASSFILE names, in "
            "PGPASSWORD or in ~/.pgpass, where libpq reads it");
    }
    std::string options = url;
    for (const auto& [key, value] : kDefaultParameters) {
        if (std::find(parts.parameters.begin(), parts.parameters.end(), key) == parts.parameters.end()) {
            const char separator = options.find('?') == std::string::npos ? '?' : '&';
            // A URL that already ends in a separator gets no second one.
            if (options.back() != '?' && options.back() != '&') {
                options.push_back(separator);
            }
            options += std::string(key) + '=' + value;
        }
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<PostgresAccountStore> store(
        new PostgresAccountStore(std::move(options), std::move(clock)));
    std::string reason;
    // The order matters, because migrate uses the session that connect creates. A failed connect
    // skips migrate, and reason holds the message of whichever step failed.
    if (!store->connect(&reason) || !store->migrate(&reason)) {
        return fail("PostgreSQL: " + trimmed(reason));
    }
    return store;
}

bool PostgresAccountStore::connect(std::string* error) {
    try {
        // The pointer is assigned after the constructor has finished, so session_ does not hold a
        // connection whose statements failed to register.
        session_ = std::make_unique<Session>(options_);
        return true;
    } catch (const std::exception& e) {
        session_.reset();
        if (error != nullptr) {
            *error = e.what();
        }
    }
    return false;
}

// Each missing step runs in its own transaction that first takes the migration lock and then reads
// the version: a node that waited for the lock sees the steps the other node committed (READ
// COMMITTED reads anew at every statement) and skips them.
bool PostgresAccountStore::migrate(std::string* error) {
    try {
        for (;;) {
            // Leaving the scope without a commit rolls the transaction back and releases the lock
            // with it.
            pqxx::work work(session_->connection);
            work.exec(kMigrationLock);
            // Comes after the lock because IF NOT EXISTS alone does not prevent a clash between
            // two sessions creating the same table at once.
            work.exec(
                "CREATE TABLE IF NOT EXISTS schema_version ("
                " version integer PRIMARY KEY,"
                " applied bigint NOT NULL DEFAULT " ZARN_PG_NOW ")");
            // max over an empty table is null, which coalesce turns into 0, the version of a new
            // database.
            const int current =
                work.exec("SELECT coalesce(max(version), 0) FROM schema_version")[0][0].as<int>();
            // A database a newer program has migrated further is used as it is.
            if (current >= latestSchemaVersion()) {
                work.commit();
                return true;
            }
            // The current version is also the index of the next step: at version 1 this runs
            // kMigrations[1] and records 2. Both share a transaction, so a step that fails halfway
            // leaves neither tables nor version row and is repeated in full next time.
            work.exec(kMigrations[current]);
            work.exec_params("INSERT INTO schema_version (version) VALUES ($1)", current + 1);
            work.commit();
        }
    } catch (const std::exception& e) {
        if (error != nullptr) {
            *error = e.what();
        }
    }
    return false;
}

// Returns the existing session without testing it; a dead connection is noticed by guarded when a
// statement fails. Reconnecting does not migrate, since open has done so.
PostgresAccountStore::Session* PostgresAccountStore::session() {
    if (session_) {
        return session_.get();
    }
    // After a failure recorded at 10.0 s, calls return nullptr until the clock reads 11.0 s, when
    // the difference is no longer below the interval.
    if (attempted_ && clock_() - lastAttempt_ < kRetryInterval) {
        return nullptr;
    }
    std::string error;
    const bool connected = connect(&error);
    attempted_ = !connected;
    // Read after the attempt, so time spent waiting for a connection does not use up the interval.
    // A failure that took 3 s still leaves a full second of quick failures.
    lastAttempt_ = clock_();
    if (connected) {
        std::fprintf(stderr, "zarn-okey-server: the account database is reachable again\n");
    }
    return session_.get();
}

// Destroys the session, so pointers obtained from session() are dangling afterwards; guarded
// returns without using its own again.
void PostgresAccountStore::dropSession(const char* reason) {
    std::fprintf(stderr, "zarn-okey-server: the account database connection was lost: %s\n",
                 trimmed(reason).c_str());
    session_.reset();
    // The next call tries once at once (the break may have been brief); further attempts wait.
    attempted_ = false;
}

// Work is not retried after an error. If the connection breaks during a commit, the database may
// have applied it, so a failed result from a write does not prove that nothing was stored.
template <typename Result, typename Work>
Result PostgresAccountStore::guarded(Result failed, Work&& work) {
    Session* s = session();
    if (s == nullptr) {
        return failed;
    }
    try {
        // The transaction is a local of the lambda, so unwinding destroys it before a handler
        // below can destroy the connection it uses.
        return work(s->connection);
    } catch (const pqxx::broken_connection& e) {
        dropSession(e.what());
    } catch (const std::exception& e) {
        // An SQL error such as a duplicate key leaves the connection open, and the session is kept
        // for the next call.
        if (!s->connection.is_open()) {
            dropSession(e.what());
        }
    } catch (...) {
        if (!s->connection.is_open()) {
            dropSession("an unknown error");
        }
    }
    return failed;
}

std::optional<Account> PostgresAccountStore::find(const std::string& name) {
    return guarded(std::optional<Account>(), [&](pqxx::connection& c) -> std::optional<Account> {
        pqxx::nontransaction n(c);
        const pqxx::result r = n.exec_prepared("find", bytes(name));
        // An unknown name and an unreachable database both give nullopt, so the caller cannot tell
        // them apart.
        if (r.empty()) {
            return std::nullopt;
        }
        // Columns are read by position and must follow the select list of the find statement.
        return Account{nameOf(r[0][0]), r[0][1].as<std::string>(), r[0][2].as<int>(), r[0][3].as<bool>()};
    });
}

bool PostgresAccountStore::create(const Account& account) {
    return guarded(false, [&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        // A name already taken violates the primary key; the exception becomes false in guarded.
        // Columns not listed in the statement take their defaults.
        n.exec_prepared("create", bytes(account.name), account.passwordHash, account.rating, account.gold);
        return true;
    });
}

bool PostgresAccountStore::setRatings(const std::vector<std::pair<std::string, int>>& ratings) {
    // Rows are locked in name order, so two games written at once by two nodes cannot deadlock.
    std::vector<std::pair<std::string, int>> ordered = ratings;
    // Pairs sort by name and then by rating, so if a name occurs twice, the higher rating is
    // written last and stays.
    std::sort(ordered.begin(), ordered.end());
    return guarded(false, [&](pqxx::connection& c) {
        pqxx::work work(c);
        for (const auto& [who, rating] : ordered) {
            // PostgreSQL counts matched rows even when the value is unchanged, so a result other
            // than 1 means there is no such account.
            if (work.exec_prepared("set_rating", bytes(who), rating).affected_rows() != 1) {
                return false;  // the transaction is rolled back: none of the ratings is kept
            }
        }
        work.commit();
        return true;
    });
}

bool PostgresAccountStore::setGold(const std::string& name, bool gold) {
    return guarded(false, [&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        return n.exec_prepared("set_gold", bytes(name), gold).affected_rows() == 1;
    });
}

bool PostgresAccountStore::addFriendship(const std::string& a, const std::string& b) {
    return guarded(false, [&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        // One statement inserts both directions, so they are stored together or not at all, even
        // without an explicit transaction. An existing friendship still returns true; a name
        // without an account breaks the foreign key and returns false.
        n.exec_prepared("befriend", bytes(a), bytes(b));
        return true;
    });
}

bool PostgresAccountStore::removeFriendship(const std::string& a, const std::string& b) {
    return guarded(false, [&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        n.exec_prepared("unfriend", bytes(a), bytes(b));
        // True means the statement ran, also when the two were not friends.
        return true;
    });
}

bool PostgresAccountStore::areFriends(const std::string& a, const std::string& b) {
    return guarded(false, [&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        // A database failure also reads as not being friends.
        return !n.exec_prepared("are_friends", bytes(a), bytes(b)).empty();
    });
}

std::vector<std::string> PostgresAccountStore::friendsOf(const std::string& name) {
    return guarded(std::vector<std::string>(), [&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        std::vector<std::string> names;
        for (const pqxx::row& row : n.exec_prepared("friends_of", bytes(name))) {
            names.push_back(nameOf(row[0]));
        }
        return names;
    });
}

bool PostgresAccountStore::recordGame(const std::vector<GameResult>& results) {
    // Holds pointers into the caller's vector, which stays in place during the call. Sorting by
    // name takes row locks in the same order as setRatings.
    std::vector<const GameResult*> ordered;
    for (const GameResult& result : results) {
        ordered.push_back(&result);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const GameResult* x, const GameResult* y) { return x->name < y->name; });
    // A name without an account (a bot) matches no row and changes nothing, as in SQLite.
    return guarded(false, [&](pqxx::connection& c) {
        pqxx::work work(c);
        for (const GameResult* result : ordered) {
            // The second parameter is added to wins, so a loss adds 0 while games still goes up by
            // one.
            work.exec_prepared("count_game", bytes(result->name), result->won ? 1 : 0);
            work.exec_prepared("add_history", bytes(result->name), result->rating);
        }
        work.commit();
        return true;
    });
}

bool PostgresAccountStore::recordFinish(const std::string& name, FinishCategory kind) {
    // A column name cannot be a statement parameter, so there is one statement per category. Kinds
    // other than Pairs and Okey count as normal.
    const char* statement = kind == FinishCategory::Pairs  ? "finish_pairs"
                            : kind == FinishCategory::Okey ? "finish_okey"
                                                           : "finish_normal";
    return guarded(false, [&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        n.exec_prepared(statement, bytes(name));
        return true;
    });
}

bool PostgresAccountStore::touchLastSeen(const std::string& name) {
    return guarded(false, [&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        n.exec_prepared("touch", bytes(name));
        // Also true when no account has this name, as in recordFinish.
        return true;
    });
}

std::optional<PlayerRecord> PostgresAccountStore::record(const std::string& name) {
    return guarded(std::optional<PlayerRecord>(), [&](pqxx::connection& c) -> std::optional<PlayerRecord> {
        pqxx::nontransaction n(c);
        const pqxx::result r = n.exec_prepared("record", bytes(name));
        if (r.empty()) {
            return std::nullopt;
        }
        // The positions 0 to 9 follow the select list of the record statement; a column inserted
        // in its middle shifts the ones after it.
        const pqxx::row row = r[0];
        PlayerRecord p;
        p.name = nameOf(row[0]);
        p.rating = row[1].as<int>();
        p.games = row[2].as<int>();
        p.wins = row[3].as<int>();
        p.finishesNormal = row[4].as<int>();
        p.finishesOkey = row[5].as<int>();
        p.finishesPairs = row[6].as<int>();
        p.created = row[7].as<long long>();
        p.lastSeen = row[8].as<long long>();
        p.friends = row[9].as<int>();
        return p;
    });
}

std::vector<RatingPoint> PostgresAccountStore::ratingHistory(const std::string& name, int limit) {
    return guarded(std::vector<RatingPoint>(), [&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        std::vector<RatingPoint> points;
        // With points at times 10, 20 and 30 and a limit of 2, this yields 20 and then 30.
        for (const pqxx::row& row : n.exec_prepared("history", bytes(name), rowLimit(limit))) {
            points.push_back({row[0].as<long long>(), row[1].as<int>()});
        }
        return points;
    });
}

std::vector<std::pair<std::string, int>> PostgresAccountStore::topPlayers(int limit) {
    return guarded(std::vector<std::pair<std::string, int>>(), [&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        std::vector<std::pair<std::string, int>> players;
        // Equal ratings are ordered by name, which keeps the list stable between calls.
        for (const pqxx::row& row : n.exec_prepared("top", rowLimit(limit))) {
            players.emplace_back(nameOf(row[0]), row[1].as<int>());
        }
        return players;
    });
}

}  // namespace zarn::server
