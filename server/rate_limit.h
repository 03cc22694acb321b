#pragma once
// Token buckets by name (an address, a key's hash): each holds up to burst tokens and refills
// at rate tokens a second; a request takes one. The table is bounded: when it is full, the
// buckets that have filled up again (they hold nothing worth remembering) are dropped, and if
// none has, the oldest half goes.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace srv {

class RateLimiter {
 public:
  RateLimiter(double rate, double burst, size_t max_entries = 100000);

  // True when the request may go on; else false with the whole seconds to wait.
  bool take(const std::string& who, int64_t now_ms, int& retry_after_s);

 private:
  struct Bucket {
    double tokens = 0;
    int64_t at_ms = 0;
  };
  void prune(int64_t now_ms);

  double rate_, burst_;
  size_t max_entries_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace srv
