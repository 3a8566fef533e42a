#include "board/rate_limit.h"

#include <algorithm>

namespace brumvik::board {

RateLimit::Bucket* RateLimit::Refilled(const std::string& address, double now) {
  if (buckets_.size() >= most_addresses_ && !buckets_.contains(address)) {
    // Full buckets are the same as none: they go, so that many addresses cost no more than a
    // bounded map. Should every bucket still be in use, a new address waits for room: a flood
    // from that many addresses must not empty the buckets of the ones that sent it.
    std::erase_if(buckets_, [&](const auto& b) {
      return b.second.tokens + (now - b.second.at) * rate_ >= burst_;
    });
    if (buckets_.size() >= most_addresses_) return nullptr;
  }
  auto [it, added] = buckets_.try_emplace(address, Bucket{burst_, now});
  Bucket& b = it->second;
  b.tokens = std::min(burst_, b.tokens + std::max(0.0, now - b.at) * rate_);
  b.at = std::max(b.at, now);
  return &b;
}

bool RateLimit::Take(const std::string& address, double now) {
  const std::lock_guard lock(mutex_);
  Bucket* b = Refilled(address, now);
  if (!b || b->tokens < 1) return false;
  b->tokens -= 1;
  return true;
}

double RateLimit::Wait(const std::string& address, double now) {
  const std::lock_guard lock(mutex_);
  const Bucket* b = Refilled(address, now);
  if (!b || rate_ <= 0) return 60;
  if (b->tokens >= 1) return 0;
  return (1 - b->tokens) / rate_;
}

}  // namespace brumvik::board
