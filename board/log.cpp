/*
 * Stamps a line with the UTC time and writes it to standard error under a lock, so lines from
 * several threads do not mix.
 */
#include "board/log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace brumvik::board {

void Log(const std::string& line) {
  static std::mutex mutex;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  const std::lock_guard lock(mutex);
  std::fprintf(stderr, "%s brumvik-board: %s\n", when, line.c_str());
  std::fflush(stderr);
}

}  // namespace brumvik::board
