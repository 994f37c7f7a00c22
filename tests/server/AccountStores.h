#pragma once
// The account tests run against every store: SQLite in a temporary file and PostgreSQL in a fresh
// database of the test program's one throw-away cluster (started when the first test needs it).

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "server/AccountStore.h"

namespace zarn::testing {

class TempPostgres;

/// A temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string file(const std::string& name) const { return path_ + '/' + name; }

private:
    std::string path_;
};

/// The test program's PostgreSQL cluster, started on first use (nullptr with `error` set when it
/// cannot start), with PGPASSFILE pointing at its password file. Stopped when the program ends.
TempPostgres* sharedPostgres(std::string* error);
/// A new, empty database in the shared cluster: its URI, or "" with `error` set.
std::string freshPostgresDatabase(std::string* error);

enum class StoreKind { Sqlite, Postgres };
/// Every store, for INSTANTIATE_TEST_SUITE_P(Stores, Fixture, ValuesIn(kEveryStore), storeName).
inline constexpr StoreKind kEveryStore[] = {StoreKind::Sqlite, StoreKind::Postgres};
std::string storeName(const ::testing::TestParamInfo<StoreKind>& info);
void PrintTo(StoreKind kind, std::ostream* out);

/// A fixture with a store of the test's kind on a database of its own.
class StoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override;
    /// Another store on the same database (as a restarted server or a second node opens it).
    std::unique_ptr<server::AccountStore> reopen();

    std::unique_ptr<server::AccountStore> store;

private:
    TempFolder folder_;
    std::string target_;  // the SQLite file or the PostgreSQL URI
};

}  // namespace zarn::testing
