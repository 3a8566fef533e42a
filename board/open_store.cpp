#include "board/sqlite_store.h"
#include "board/store.h"

namespace brumvik::board {

platform::Result<std::unique_ptr<Store>> OpenStore(const std::string& where) {
  // Every --db is a SQLite file for now; an address such as postgresql://... will choose
  // another store here.
  return OpenSqliteStore(where);
}

}  // namespace brumvik::board
