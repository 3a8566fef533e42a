/*
 * Helpers for the stores: the start of a week, new submission ids and the clock.
 */
#include "board/store.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>

namespace brumvik::board {

int64_t WeekStart(int64_t now) {
  constexpr int64_t kDay = 86400;
  // 1 January 1970 was a Thursday: three days after a Monday.
  int64_t day = now / kDay;
  // Division rounds toward zero, so times before 1970 need a step back: -1 gives day 0, but
  // belongs to day -1.
  if (now % kDay < 0) --day;
  int64_t weekday = (day + 3) % 7;
  if (weekday < 0) weekday += 7;
  return (day - weekday) * kDay;
}

std::string NewSubmissionId() {
  static std::mutex mutex;
  static std::random_device device;
  const std::lock_guard lock(mutex);
  char text[17];
  const uint64_t value = (uint64_t{device()} << 32) | device();
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

int64_t UnixNow() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace brumvik::board
