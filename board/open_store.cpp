/*
 * Picks the store by the address's form: a PostgreSQL URI, or else an SQLite file.
 */
#include "board/postgres_store.h"
#include "board/sqlite_store.h"
#include "board/store.h"

namespace brumvik::board {

platform::Result<std::unique_ptr<Store>> OpenStore(const std::string& where) {
  if (IsPostgresAddress(where)) return OpenPostgresStore(where);
  return OpenSqliteStore(where);
}

}  // namespace brumvik::board
