// The board kept in a PostgreSQL database (libpqxx), for more than one machine: any number of
// front ends and worker processes share one database, which is the queue. A job is taken with
// SELECT ... FOR UPDATE SKIP LOCKED, so two workers never take the same one and neither waits
// for the other; a worker that dies leaves its job to whoever takes it when its lease runs out.
#pragma once

#include <memory>
#include <string>

#include "board/store.h"

namespace brumvik::board {

// Whether a --db argument is a PostgreSQL address (postgresql://... or postgres://...).
bool IsPostgresAddress(const std::string& where);

// Connects to the database at `address` (a libpq connection URI) and brings its schema up to
// date. Connections are opened as threads need them, up to a few, each used by one thread at a
// time.
platform::Result<std::unique_ptr<Store>> OpenPostgresStore(const std::string& address);

}  // namespace brumvik::board
