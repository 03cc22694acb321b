/*
 * Charges one token per request to the caller's bucket and, when less than a whole token is left,
 * reports how long to wait. The refill is worked out from the time since the bucket was last used,
 * so no timer runs. One mutex covers the table, and take() already holds it when it calls prune().
 */
#include "server/rate_limit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace srv {

RateLimiter::RateLimiter(double rate, double burst, size_t max_entries)
    : rate_(rate), burst_(std::max(1.0, burst)), max_entries_(std::max<size_t>(16, max_entries)) {}

bool RateLimiter::take(const std::string& who, int64_t now_ms, int& retry_after_s) {
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(who);
  if (it == buckets_.end()) {
    // Before the insert: a new bucket starts full, so prune() would drop it.
    if (buckets_.size() >= max_entries_) prune(now_ms);
    it = buckets_.emplace(who, Bucket{burst_, now_ms}).first;
  }
  Bucket& b = it->second;
  const double elapsed = std::max<int64_t>(0, now_ms - b.at_ms) / 1000.0;
  b.tokens = std::min(burst_, b.tokens + elapsed * rate_);
  b.at_ms = now_ms;
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return true;
  }
  // With rate 0.5 and 0.25 tokens left: 0.75 / 0.5 = 1.5, rounded up to 2 s.
  const double wait = rate_ > 0 ? (1.0 - b.tokens) / rate_ : 3600.0;
  retry_after_s = static_cast<int>(std::clamp(std::ceil(wait), 1.0, 3600.0));
  return false;
}

void RateLimiter::prune(int64_t now_ms) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const double elapsed = std::max<int64_t>(0, now_ms - it->second.at_ms) / 1000.0;
    if (it->second.tokens + elapsed * rate_ >= burst_)
      it = buckets_.erase(it);
    else
      ++it;
  }
  if (buckets_.size() < max_entries_) return;
  std::vector<std::pair<int64_t, std::string>> by_age;
  by_age.reserve(buckets_.size());
  for (auto& [who, b] : buckets_) by_age.emplace_back(b.at_ms, who);
  std::nth_element(by_age.begin(), by_age.begin() + by_age.size() / 2, by_age.end());
  for (size_t i = 0; i < by_age.size() / 2; ++i) buckets_.erase(by_age[i].second);
}

}  // namespace srv
