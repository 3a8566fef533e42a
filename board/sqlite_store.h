// The board kept in one SQLite file, in WAL mode (readers of the file from other processes, such
// as a backup, do not stop the writer). One connection, used by one thread at a time: the
// board's writes are small and its reads are cached (board/server.h).
#pragma once

#include <memory>
#include <string>

#include "board/store.h"

namespace brumvik::board {

platform::Result<std::unique_ptr<Store>> OpenSqliteStore(const std::string& path);

}  // namespace brumvik::board
