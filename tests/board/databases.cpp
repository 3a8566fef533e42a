/*
 * Gives each test a database of its own and a way to read its rows without going through the
 * store. FreshDatabase turns the suite's parameter into an address, and Query picks PostgreSQL or
 * SQLite from that address alone. Problems are recorded with ADD_FAILURE, which does not stop the
 * test, so both functions still return a value afterwards.
 */
#include "tests/board/databases.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <pqxx/pqxx>

#include "board/postgres_store.h"
#include "tests/files.h"

namespace boardtest {

std::string DatabaseName(const testing::TestParamInfo<Database>& info) {
  return info.param == Database::kSqlite ? "SQLite" : "PostgreSQL";
}

void PrintTo(Database database, std::ostream* out) {
  *out << DatabaseName({database, 0});
}

std::string FreshDatabase(Database database, const std::filesystem::path& folder) {
  // Only a path is built here; SQLite creates the file when it is first opened.
  if (database == Database::kSqlite) return (folder / "board.sqlite").string();
  std::string cluster = testfiles::ReadFile(BRUMVIK_POSTGRES_STATE);
  while (!cluster.empty() && cluster.back() == '\n') cluster.pop_back();
  const std::string suffix = "/postgres";
  // The new name replaces what follows the last slash, so that ending must be there: of a
  // 40-character address, 40 - 9 + 1 = 32 characters are kept, slash included.
  if (cluster.size() <= suffix.size() ||
      cluster.compare(cluster.size() - suffix.size(), suffix.size(), suffix) != 0) {
    ADD_FAILURE() << "the tests' PostgreSQL cluster is not running (no address in "
                  << BRUMVIK_POSTGRES_STATE << "): ctest starts it for these tests, or by hand: "
                  << "tests/board/postgres_cluster.sh start " << BRUMVIK_POSTGRES_STATE;
    return "postgresql://nowhere.invalid/none";
  }
  // A database of its own per test: tests run at once, in processes of their own.
  static std::atomic<int> made{0};
  // Process 4242 makes board_4242_0, then board_4242_1.
  const std::string name =
      "board_" + std::to_string(getpid()) + "_" + std::to_string(made++);
  try {
    pqxx::connection connection(cluster);
    // PostgreSQL refuses CREATE DATABASE inside a transaction block, hence the nontransaction.
    pqxx::nontransaction(connection).exec0("CREATE DATABASE " + name);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "cannot make a database in " << cluster << ": " << e.what();
  }
  // A statement that waits on another's lock fails after a while rather than hanging the test.
  return cluster.substr(0, cluster.size() - suffix.size() + 1) + name +
         "?options=-c%20lock_timeout%3D20s";
}

std::vector<std::string> Query(const std::string& where, const std::string& sql) {
  std::vector<std::string> rows;
  if (brumvik::board::IsPostgresAddress(where)) {
    try {
      pqxx::connection connection(where);
      for (const pqxx::row& row : pqxx::nontransaction(connection).exec(sql))
        rows.push_back(row[0].is_null() ? "" : row[0].as<std::string>());
    } catch (const std::exception& e) {
      ADD_FAILURE() << sql << ": " << e.what();
    }
    return rows;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(where.c_str(), &db) != SQLITE_OK) {
    ADD_FAILURE() << where << ": " << sqlite3_errmsg(db);
    // A failed open can still leave a handle, which holds the message above and must be closed.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  } else {
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
      // Null for an SQL NULL, which becomes an empty string as in the PostgreSQL branch.
      const unsigned char* text = sqlite3_column_text(statement, 0);
      rows.push_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    if (result != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  }
  // Finalizing comes first, as sqlite3_close refuses while a statement is live; after a failed
  // prepare it gets null and does nothing.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

}  // namespace boardtest
