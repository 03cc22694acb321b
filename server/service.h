#pragma once
// The score service's requests, independent of the HTTP layer: each request comes in as a
// method, a path, the query fields it uses, a body and the caller's address, and leaves as a
// status, a JSON body and, for 429 and 503, the seconds after which a retry may succeed.
//
// Answers (the client drops an entry on a refusal and keeps it on anything else):
// - 200 {"ok": true, ...} on success;
// - 200 {"ok": false, "error": reason, "detail": why} on a refusal, reason one of "invalid",
//   "taken", "unknown_key", "implausible", "bad_request";
// - 429 with Retry-After when the caller is over a rate limit;
// - 503 with Retry-After only when a retry may succeed (the write queue is full, the store did
//   not answer or a commit failed).
// Keys are never logged nor stored: the store sees only their hashes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "server/clock.h"
#include "server/metrics.h"
#include "server/ranks.h"
#include "server/rate_limit.h"
#include "server/requests.h"
#include "server/score_writer.h"
#include "server/storage.h"

namespace srv {

struct ServiceOptions {
  RequestLimits requests;
  int top_rows = 20;           // rows of a "/top" board
  size_t max_group = 512;      // entries in one commit
  size_t max_queue = 20000;    // entries waiting for a commit; beyond, 503
  int commit_wait_ms = 10000;  // how long a request waits for its commit before 503
  // Rate limits: requests a second and burst, per address, per key, and new players per address.
  double address_rate = 50, address_burst = 200;
  double key_rate = 10, key_burst = 60;
  double new_player_rate = 0.1, new_player_burst = 10;
  size_t rate_table = 100000;         // callers each rate limit remembers
  int ach_stats_ttl_ms = 2000;        // how long "/ach" statistics are reused
  int platform_stats_ttl_ms = 60000;  // how long the players-by-platform counts of /metrics are
};

struct Request {
  std::string method;  // "GET", "POST"
  std::string path;
  std::string period, key;  // the query fields of "/top"
  std::string body;
  std::string address;  // the caller's address, for rate limits
};

struct Reply {
  int status = 200;
  std::string body;
  int retry_after_s = 0;  // sent as Retry-After when above 0
  std::string content_type = "application/json";
};

class Service {
 public:
  Service(Storage& storage, RankIndex& ranks, const Clock& clock, ServiceOptions options = {});
  ~Service();

  // Rebuilds the rank index from the store and starts the writer.
  bool start(std::string& error);
  // Commits what is queued and stops the writer.
  void stop();

  Reply handle(const Request& r);
  Metrics& metrics() { return metrics_; }

 private:
  Reply hello(const Request& r);
  Reply score(const Request& r);
  Reply top(const Request& r);
  Reply name(const Request& r);
  Reply ach(const Request& r);
  Reply health();
  Reply refuse(const char* reason, const std::string& detail);
  Reply busy(const char* why, int retry_after_s = 1);
  Reply unknown_key();
  bool store_failed();
  bool rebuild_ranks(std::string& error);
  std::string ranks_json(const ScoreRecord& r);
  std::optional<AchStats> ach_stats();
  std::string platforms_text();

  Storage& storage_;
  RankIndex& ranks_;
  const Clock& clock_;
  ServiceOptions opt_;
  Metrics metrics_;
  ScoreWriter writer_;
  RateLimiter by_address_, by_key_, new_players_;
  std::mutex stats_mutex_;
  std::optional<AchStats> stats_;
  int64_t stats_at_ms_ = 0;
  std::mutex platforms_mutex_;
  std::optional<PlatformCounts> platforms_;
  int64_t platforms_at_ms_ = 0;
};

}  // namespace srv
