// Submissions per client address: a token bucket each. A bucket holds at most `burst` tokens
// and gains `per_minute` a minute; a submission takes one, and none is taken from an empty one.
// At most `most_addresses` buckets are kept (see Refilled).
// Times are given by the caller (seconds on a steady clock), so tests need no waiting.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace brumvik::board {

class RateLimit {
 public:
  RateLimit(double per_minute, double burst, size_t most_addresses = 100000)
      : rate_(per_minute / 60), burst_(burst), most_addresses_(most_addresses) {}

  // Whether `address` may submit at `now`; takes its token when it may.
  bool Take(const std::string& address, double now);
  // Seconds until `address` has a token again (0 when it has one).
  double Wait(const std::string& address, double now);

 private:
  struct Bucket {
    double tokens, at;
  };
  // The address's bucket brought up to `now`; none when the map is full.
  Bucket* Refilled(const std::string& address, double now);

  double rate_, burst_;
  size_t most_addresses_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace brumvik::board
