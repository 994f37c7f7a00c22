/*
 * Gives each store test a database of its own: a file in a temporary folder for SQLite, a newly
 * created database in one shared cluster for PostgreSQL. StoreTest::SetUp picks the target by the
 * test's parameter and then calls reopen(), which a test can call again to reach the same data
 * through a second store. The cluster, its start error and the database counter live in one global
 * gtest environment, which is registered during static initialization.
 */
#include "AccountStores.h"

#include <stdlib.h>

#include <filesystem>

#include "server/PostgresAccountStore.h"
#include "server/SqliteAccountStore.h"
#include "support/TempPostgres.h"

namespace zarn::testing {

namespace {

// Owns the shared cluster, so that it is stopped when the test program ends.
class PostgresEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { cluster.reset(); }

    std::unique_ptr<TempPostgres> cluster;
    std::string error;  // why the cluster could not start: every later test fails with it at once
    int databases = 0;
};

// gtest takes ownership of the environment, so this pointer is never deleted here.
PostgresEnvironment* const environment =
    static_cast<PostgresEnvironment*>(::testing::AddGlobalTestEnvironment(new PostgresEnvironment));

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarn-store-test.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, hence the writable string. If it fails, path_ stays
    // empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

TempFolder::~TempFolder() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

TempPostgres* sharedPostgres(std::string* error) {
    // The stored error always has a fixed prefix, so it is never empty after a failed start and
    // the start is not tried again.
    if (!environment->cluster && environment->error.empty()) {
        auto cluster = std::make_unique<TempPostgres>();
        if (cluster->start()) {
            setenv("PGPASSFILE", cluster->passwordFile().c_str(), 1);
            environment->cluster = std::move(cluster);
        } else {
            environment->error = "cannot start a PostgreSQL cluster for the tests: " + cluster->error();
        }
    }
    if (!environment->cluster) {
        *error = environment->error;
        return nullptr;
    }
    return environment->cluster.get();
}

std::string freshPostgresDatabase(std::string* error) {
    TempPostgres* cluster = sharedPostgres(error);
    if (cluster == nullptr) {
        return {};
    }
    // The counter is raised before use: the names run accounts_1, accounts_2 and so on, and a
    // failed creation still uses up its number.
    const std::string name = "accounts_" + std::to_string(++environment->databases);
    if (!cluster->createDatabase(name)) {
        *error = cluster->error();
        return {};
    }
    return cluster->uri(name);
}

std::string storeName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

void PrintTo(StoreKind kind, std::ostream* out) {
    *out << (kind == StoreKind::Sqlite ? "SQLite" : "PostgreSQL");
}

void StoreTest::SetUp() {
    std::string error;
    if (GetParam() == StoreKind::Sqlite) {
        target_ = folder_.file("accounts.db");
    } else {
        target_ = freshPostgresDatabase(&error);
        ASSERT_FALSE(target_.empty()) << error;
    }
    store = reopen();
    ASSERT_NE(store, nullptr);
}

std::unique_ptr<server::AccountStore> StoreTest::reopen() {
    std::string error;
    std::unique_ptr<server::AccountStore> opened;
    if (GetParam() == StoreKind::Sqlite) {
        opened = server::SqliteAccountStore::open(target_, false, &error);
    } else {
        opened = server::PostgresAccountStore::open(target_, &error);
    }
    // An ASSERT cannot be used in a function that returns a value, so callers get nullptr and must
    // check for it.
    EXPECT_NE(opened, nullptr) << error;
    return opened;
}

}  // namespace zarn::testing
