// The two databases the board runs on, for the suites that run against both (a value-
// parameterised GoogleTest suite over kDatabases): a SQLite file in a fresh folder, or a fresh
// database in the PostgreSQL cluster that ctest starts for the board's tests
// (tests/board/postgres_cluster.sh, the board_postgres fixture).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace boardtest {

enum class Database { kSqlite, kPostgres };

inline const Database kDatabases[] = {Database::kSqlite, Database::kPostgres};

// "SQLite" or "PostgreSQL": the cases' names end with it.
std::string DatabaseName(const testing::TestParamInfo<Database>& info);
// The same, where GoogleTest prints a case's value.
void PrintTo(Database database, std::ostream* out);

// A fresh, empty database of that kind, as brumvik-board's --db names it: a file in `folder`, or
// a new database in the tests' PostgreSQL cluster (a failure of the test when it is not running).
std::string FreshDatabase(Database database, const std::filesystem::path& folder);

// Runs SQL on a database that --db names, beside the store (a test looking under it); the first
// column of each row, as text.
std::vector<std::string> Query(const std::string& where, const std::string& sql);

}  // namespace boardtest
