#pragma once
// The service's counters, written out in the Prometheus text format for /metrics: requests by
// path and status, refusals by reason, and the commit latency and group size of the writer.
// platform_metrics writes the players seen in the last day by the platform they named.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace srv {

class Metrics {
 public:
  void request(const std::string& path, int status);
  void refusal(const std::string& reason);
  void commit(double seconds, size_t entries);
  void commit_failed();
  void set_queue_depth(int64_t n) { queue_depth_.store(n); }
  std::string text() const;

 private:
  static constexpr std::array<double, 10> BUCKETS = {0.0005, 0.001, 0.002, 0.005, 0.01,
                                                     0.02,   0.05,  0.1,   0.5,   1.0};
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, uint64_t> requests_;
  std::map<std::string, uint64_t> refusals_;
  std::array<uint64_t, BUCKETS.size()> commit_buckets_{};
  uint64_t commits_ = 0, commit_failures_ = 0, committed_entries_ = 0;
  double commit_seconds_ = 0;
  std::atomic<int64_t> queue_depth_{0};
};

// Players by platform, most first (as the store counts them): the most common ones each under
// their own label, the rest as one sum, so a client's made-up platform names cannot grow the
// metrics without bound.
std::string platform_metrics(const std::vector<std::pair<std::string, int64_t>>& counts,
                             size_t labelled = 20);

}  // namespace srv
