/*
 * Keeps accounts, friendships and game statistics in one SQLite database. open configures the
 * connection, creates the base tables and runs migrate before it hands out a store, so the other
 * methods can rely on the columns migrate adds. Their queries take compiled statements from
 * prepare, which caches them until the store is destroyed, and wrap each in a Statement that
 * resets it at the end of the scope. Changes that need several statements run between BEGIN
 * IMMEDIATE and COMMIT, and a failed step rolls them all back.
 */
#include "server/SqliteAccountStore.h"

#include <sqlite3.h>

#include <iterator>

namespace zarn::server {

namespace {

// Resets a prepared statement when the scope ends, so it never holds a read lock.
class Statement {
public:
    // Borrows the statement from the store's cache and does not finalize it. The pointer is null
    // when preparing failed, so callers test the object before they bind or step.
    explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
    ~Statement() {
        if (statement_ != nullptr) {
            // SQLite refuses new bindings on a statement that was stepped and not reset, and the
            // next call or loop round gets this same cached statement again.
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }
    Statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the string need not live
        // until step. Parameters are numbered from 1, result columns from 0.
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, int value) {
        sqlite3_bind_int(statement_, index, value);
        return *this;
    }
    int step() { return sqlite3_step(statement_); }
    std::string text(int column) {
        // SQL NULL arrives as a null pointer and is read as an empty string. The text is copied
        // because SQLite's buffer does not outlast the next step or reset.
        const unsigned char* value = sqlite3_column_text(statement_, column);
        return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value));
    }
    int integer(int column) { return sqlite3_column_int(statement_, column); }
    std::int64_t integer64(int column) { return sqlite3_column_int64(statement_, column); }

private:
    sqlite3_stmt* statement_;
};

}  // namespace

std::unique_ptr<SqliteAccountStore> SqliteAccountStore::open(const std::string& path, bool fullSync,
                                                             std::string* error) {
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use one
    // store at the same time.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message and has to be
        // closed; closing a null handle does nothing.
        if (error != nullptr) {
            *error = db != nullptr ? sqlite3_errmsg(db) : "cannot open the database";
        }
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqliteAccountStore> store(new SqliteAccountStore(db));
    // A call that meets another connection's lock retries for up to 2000 ms before it fails as
    // busy.
    sqlite3_busy_timeout(db, 2000);
    // The chain stops at the first failure. foreign_keys is a setting of the connection, not of
    // the file, so the REFERENCES clauses need it at each open. IF NOT EXISTS leaves an existing
    // table as it is, so later columns come from migrate, for new databases too.
    const bool ready = store->exec("PRAGMA journal_mode=WAL") &&
                       store->exec(fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL") &&
                       store->exec("PRAGMA foreign_keys=ON") &&
                       store->exec(
                           "CREATE TABLE IF NOT EXISTS users ("
                           " name TEXT PRIMARY KEY NOT NULL,"
                           " password_hash TEXT NOT NULL,"
                           " rating INTEGER NOT NULL DEFAULT 1500,"
                           " gold INTEGER NOT NULL DEFAULT 0,"
                           " created INTEGER NOT NULL DEFAULT (strftime('%s','now')))") &&
                       store->exec(
                           "CREATE TABLE IF NOT EXISTS friends ("
                           " a TEXT NOT NULL REFERENCES users(name) ON DELETE CASCADE,"
                           " b TEXT NOT NULL REFERENCES users(name) ON DELETE CASCADE,"
                           " PRIMARY KEY (a, b)) WITHOUT ROWID") &&
                       store->migrate();
    if (!ready) {
        // The message must be copied before the return, which destroys the store and closes db.
        if (error != nullptr) {
            *error = sqlite3_errmsg(db);
        }
        return nullptr;
    }
    return store;
}

SqliteAccountStore::~SqliteAccountStore() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, statement] : statements_) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
}

// Later schema versions, applied once each in order; PRAGMA user_version holds the last one applied.
bool SqliteAccountStore::migrate() {
    // Entry i takes the schema from version i to i + 1, so a new version goes at the end and the
    // earlier entries keep their places.
    static constexpr const char* kVersions[] = {
        // 1: statistics for the web site's profiles.
        "ALTER TABLE users ADD COLUMN games INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE users ADD COLUMN wins INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE users ADD COLUMN finishes_normal INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE users ADD COLUMN finishes_okey INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE users ADD COLUMN finishes_pairs INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE users ADD COLUMN last_seen INTEGER NOT NULL DEFAULT 0;"
        "CREATE TABLE rating_history ("
        " name TEXT NOT NULL REFERENCES users(name) ON DELETE CASCADE,"
        " at INTEGER NOT NULL,"
        " rating INTEGER NOT NULL);"
        "CREATE INDEX rating_history_by_name ON rating_history (name, at);"
        "CREATE INDEX users_by_rating ON users (rating DESC, name);",
    };
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &raw, nullptr) != SQLITE_OK) {
        return false;
    }
    const int current = sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int(raw, 0) : 0;
    sqlite3_finalize(raw);
    const int latest = static_cast<int>(std::size(kVersions));
    // A new file reports 0, so with one entry the loop runs kVersions[0] and stores 1; at the next
    // open current equals latest and nothing runs. The version number is written in the same
    // transaction as the change, so neither can be stored without the other.
    for (int version = current; version < latest; ++version) {
        const std::string sql = std::string("BEGIN IMMEDIATE;") + kVersions[version] +
                                "PRAGMA user_version=" + std::to_string(version + 1) + ";COMMIT;";
        if (!exec(sql.c_str())) {
            // sqlite3_exec stops at the failing statement and can leave the transaction open, so
            // it is ended here.
            exec("ROLLBACK");
            return false;
        }
    }
    return true;
}

bool SqliteAccountStore::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Equal SQL gives the same statement object, so two live Statements must not share one SQL text:
// they would overwrite each other's bindings and position. A failed prepare is not cached, and the
// next call tries again.
sqlite3_stmt* SqliteAccountStore::prepare(const char* sql) {
    for (auto& [text, statement] : statements_) {
        if (text == sql) {
            return statement;
        }
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
        return nullptr;
    }
    statements_.emplace_back(sql, statement);
    return statement;
}

std::optional<Account> SqliteAccountStore::find(const std::string& name) {
    Statement s(prepare("SELECT name, password_hash, rating, gold FROM users WHERE name = ?1"));
    if (!s || s.bind(1, name).step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return Account{s.text(0), s.text(1), s.integer(2), s.integer(3) != 0};
}

// A name already taken breaks the primary key, so step does not return SQLITE_DONE; the result is
// false and the existing account stays unchanged.
bool SqliteAccountStore::create(const Account& account) {
    Statement s(prepare("INSERT INTO users (name, password_hash, rating, gold) VALUES (?1, ?2, ?3, ?4)"));
    return s && s.bind(1, account.name)
                        .bind(2, account.passwordHash)
                        .bind(3, account.rating)
                        .bind(4, account.gold ? 1 : 0)
                        .step() == SQLITE_DONE;
}

bool SqliteAccountStore::setRatings(const std::vector<std::pair<std::string, int>>& ratings) {
    // IMMEDIATE takes the write lock at once, so a wait for another writer happens here and not
    // halfway through the updates.
    if (!exec("BEGIN IMMEDIATE")) {
        return false;
    }
    for (const auto& [name, rating] : ratings) {
        // An UPDATE that matches no row still ends with SQLITE_DONE; only the change count reveals
        // a missing name.
        Statement s(prepare("UPDATE users SET rating = ?2 WHERE name = ?1"));
        // A name without an account stores none of the game's ratings, as in every store.
        if (!s || s.bind(1, name).bind(2, rating).step() != SQLITE_DONE || sqlite3_changes(db_) != 1) {
            exec("ROLLBACK");
            return false;
        }
    }
    return exec("COMMIT");
}

bool SqliteAccountStore::setGold(const std::string& name, bool gold) {
    Statement s(prepare("UPDATE users SET gold = ?2 WHERE name = ?1"));
    return s && s.bind(1, name).bind(2, gold ? 1 : 0).step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

// A friendship is two rows, (a, b) and (b, a), so lookups need to search column a only. OR IGNORE
// accepts rows that already exist, but it does not cover foreign keys: a name without an account
// fails the insert and rolls back both rows.
bool SqliteAccountStore::addFriendship(const std::string& a, const std::string& b) {
    if (!exec("BEGIN IMMEDIATE")) {
        return false;
    }
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        Statement s(prepare("INSERT OR IGNORE INTO friends (a, b) VALUES (?1, ?2)"));
        if (!s || s.bind(1, x).bind(2, y).step() != SQLITE_DONE) {
            exec("ROLLBACK");
            return false;
        }
    }
    return exec("COMMIT");
}

// One DELETE removes both directions, so it needs no explicit transaction. It also returns true
// when the two were not friends.
bool SqliteAccountStore::removeFriendship(const std::string& a, const std::string& b) {
    Statement s(prepare("DELETE FROM friends WHERE (a = ?1 AND b = ?2) OR (a = ?2 AND b = ?1)"));
    return s && s.bind(1, a).bind(2, b).step() == SQLITE_DONE;
}

bool SqliteAccountStore::areFriends(const std::string& a, const std::string& b) {
    Statement s(prepare("SELECT 1 FROM friends WHERE a = ?1 AND b = ?2"));
    return s && s.bind(1, a).bind(2, b).step() == SQLITE_ROW;
}

std::vector<std::string> SqliteAccountStore::friendsOf(const std::string& name) {
    std::vector<std::string> names;
    Statement s(prepare("SELECT b FROM friends WHERE a = ?1 ORDER BY b"));
    if (!s) {
        return names;
    }
    s.bind(1, name);
    while (s.step() == SQLITE_ROW) {
        names.push_back(s.text(0));
    }
    return names;
}

}  // namespace zarn::server

namespace zarn::server {

// Unlike setRatings, this lets a name without an account pass: the UPDATE matches nothing, the
// INSERT below selects nothing, and the other results are still stored.
bool SqliteAccountStore::recordGame(const std::vector<GameResult>& results) {
    if (!exec("BEGIN IMMEDIATE")) {
        return false;
    }
    for (const GameResult& result : results) {
        Statement count(prepare("UPDATE users SET games = games + 1, wins = wins + ?2 WHERE name = ?1"));
        if (!count || count.bind(1, result.name).bind(2, result.won ? 1 : 0).step() != SQLITE_DONE) {
            exec("ROLLBACK");
            return false;
        }
        // Selecting from users yields one history row for an existing name and none otherwise. The
        // rating comes from the result, not from the users table, so this does not depend on
        // setRatings having run.
        Statement history(
            prepare("INSERT INTO rating_history (name, at, rating) "
                    "SELECT name, strftime('%s','now'), ?2 FROM users WHERE name = ?1"));
        if (!history || history.bind(1, result.name).bind(2, result.rating).step() != SQLITE_DONE) {
            exec("ROLLBACK");
            return false;
        }
    }
    return exec("COMMIT");
}

// Column names cannot be bound as parameters, so each category has its own full statement. Kinds
// other than Pairs and Okey count as normal.
bool SqliteAccountStore::recordFinish(const std::string& name, FinishCategory kind) {
    const char* sql = kind == FinishCategory::Pairs
                          ? "UPDATE users SET finishes_pairs = finishes_pairs + 1 WHERE name = ?1"
                          : (kind == FinishCategory::Okey
                                 ? "UPDATE users SET finishes_okey = finishes_okey + 1 WHERE name = ?1"
                                 : "UPDATE users SET finishes_normal = finishes_normal + 1 WHERE name = ?1");
    Statement s(prepare(sql));
    return s && s.bind(1, name).step() == SQLITE_DONE;
}

// strftime returns text, which the column's INTEGER affinity stores as a number of seconds. An
// unknown name changes nothing and still gives true.
bool SqliteAccountStore::touchLastSeen(const std::string& name) {
    Statement s(prepare("UPDATE users SET last_seen = strftime('%s','now') WHERE name = ?1"));
    return s && s.bind(1, name).step() == SQLITE_DONE;
}

std::optional<PlayerRecord> SqliteAccountStore::record(const std::string& name) {
    Statement s(
        prepare("SELECT name, rating, games, wins, finishes_normal, finishes_okey, finishes_pairs, created, "
                "last_seen,"
                " (SELECT COUNT(*) FROM friends WHERE a = users.name) FROM users WHERE name = ?1"));
    if (!s || s.bind(1, name).step() != SQLITE_ROW) {
        return std::nullopt;
    }
    // The column numbers below follow the order of the SELECT list, so a column added in the
    // middle shifts those after it.
    PlayerRecord r;
    r.name = s.text(0);
    r.rating = s.integer(1);
    r.games = s.integer(2);
    r.wins = s.integer(3);
    r.finishesNormal = s.integer(4);
    r.finishesOkey = s.integer(5);
    r.finishesPairs = s.integer(6);
    r.created = s.integer64(7);
    r.lastSeen = s.integer64(8);
    r.friends = s.integer(9);
    return r;
}

std::vector<RatingPoint> SqliteAccountStore::ratingHistory(const std::string& name, int limit) {
    std::vector<RatingPoint> points;
    // The inner query picks the newest points and the outer one puts them back in time order: for
    // times 10, 20, 30 and limit 2 it takes 30, 20 and returns 20, 30. rowid orders points of the
    // same second.
    Statement s(
        prepare("SELECT at, rating FROM (SELECT rowid, at, rating FROM rating_history WHERE name = ?1"
                " ORDER BY at DESC, rowid DESC LIMIT ?2) ORDER BY at, rowid"));
    if (!s) {
        return points;
    }
    s.bind(1, name).bind(2, limit);
    while (s.step() == SQLITE_ROW) {
        points.push_back({s.integer64(0), s.integer(1)});
    }
    return points;
}

std::vector<std::pair<std::string, int>> SqliteAccountStore::topPlayers(int limit) {
    std::vector<std::pair<std::string, int>> players;
    // Equal ratings are ordered by name, which keeps the list stable; the users_by_rating index
    // has this same order, so SQLite can read the first rows without sorting all users.
    Statement s(prepare("SELECT name, rating FROM users ORDER BY rating DESC, name LIMIT ?1"));
    if (!s) {
        return players;
    }
    s.bind(1, limit);
    while (s.step() == SQLITE_ROW) {
        players.emplace_back(s.text(0), s.integer(1));
    }
    return players;
}

}  // namespace zarn::server
