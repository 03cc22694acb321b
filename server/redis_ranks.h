#pragma once
// Ranks in Redis sorted sets, shared by every service process on one Redis: a cache of the
// record (storage.h), never its only copy.
//
// Per board one sorted set whose members all have the score 0, so Redis orders them by their
// bytes; a member is the row's sort key (three fixed-width decimal fields: the score inverted,
// at_ms, the player id) then ":" and the wave. Byte order is the tie rule exactly (higher
// score, then the earlier at_ms, then the lower player id), the rank of a row is ZRANK and the
// rank of any entry a ZLEXCOUNT. Beside each set a hash holds each player's member. Offers are
// Lua scripts, so a row changes atomically whichever process offers. Day and week boards expire
// after their period plus a margin.
//
// A key "built" says the sets hold every stored entry. When it is missing (Redis restarted
// empty, or a rebuild was asked), one process (a lock key decides) reads the record and fills
// the sets; meanwhile reads fail and ready() is false, so the service answers 503. Offers are
// always written, so nothing committed during a rebuild is missed. An offer that could not be
// written (Redis out of reach) makes this process drop "built" and move a counter "epoch" on
// once Redis answers again, so the sets are rebuilt rather than left short; a fill that saw the
// epoch move while it ran does not mark them built. Scores are in the record either way: a
// lost Redis loses none.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/clock.h"
#include "server/ranks.h"
#include "server/storage.h"

struct redisContext;

namespace srv {

struct RedisOptions {
  std::string host = "127.0.0.1";
  int port = 6379;
  int db = 0;
  std::string password;                // from the URL or TARVOLINE_REDIS_PASSWORD; never logged
  std::string prefix = "tarvoline:";   // every key starts with it
  int64_t margin_ms = 2 * 86400000LL;  // day and week sets live this long past their period
  int timeout_ms = 1000;               // a call Redis does not answer in time fails
};

// Reads redis://[:password@]host[:port][/db]. False when it is not such a URL.
bool parse_redis_url(const std::string& url, RedisOptions& out);

class RedisRanks final : public RankIndex {
 public:
  // storage is read to rebuild the sets; clock decides the current day and week.
  RedisRanks(RedisOptions options, Storage& storage, const Clock& clock);
  ~RedisRanks() override;

  // Connects and starts the keeper thread (reconnects, rebuilds). False when Redis does not
  // answer at all.
  bool open(std::string& error);
  // Drops every board and "built", and fills them again from the record now.
  bool rebuild(std::string& error);

  void offer(const std::string& board, const RankEntry& entry) override;
  void offer_group(const std::vector<std::pair<std::string, RankEntry>>& offers) override;
  RankedRow rank_of_entry(const std::string& board, const RankEntry& entry,
                          int64_t& total) override;
  std::optional<RankedRow> row_of(const std::string& board, int64_t player_id) override;
  std::vector<RankedRow> top(const std::string& board, int n) override;
  int64_t total(const std::string& board) override;
  void retain(const std::vector<std::string>& keep) override;
  bool needs_rebuild() override { return false; }  // it fills itself when missing
  bool ready() override;

  // The sort key and member of a row (exposed for tests of the encoding).
  static std::string sort_key(const RankEntry& e);
  static std::string member(const RankEntry& e);

  class Ctx;

 private:
  std::unique_ptr<Ctx> take();
  void give_back(std::unique_ptr<Ctx> c);
  void keep_loop();
  bool fill_if_missing();
  bool fill(Ctx& c);
  int64_t ttl_ms(const std::string& board, int64_t at_ms) const;

  RedisOptions opt_;
  Storage& storage_;
  const Clock& clock_;
  std::mutex pool_mutex_;
  std::vector<std::unique_ptr<Ctx>> pool_;
  std::atomic<bool> dirty_{false};  // an offer was lost: rebuild once Redis answers
  std::mutex keep_mutex_;
  std::condition_variable keep_wake_;
  bool closing_ = false;
  std::thread keeper_;
};

}  // namespace srv
