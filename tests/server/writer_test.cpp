// What the service answers when the store is slow or fails: 503 with Retry-After, never an
// acknowledgement before the commit nor a refusal the client would act on; a retry of the same
// entry afterwards is stored once. The
// store is the real SQLite one behind a gate the test holds shut or makes fail.
#include <condition_variable>
#include <future>
#include <mutex>

#include "harness.h"
#include "server/memory_ranks.h"
#include "server/sqlite_storage.h"

namespace srvtest {
namespace {

// The real store, whose commits can be held at a gate or made to fail.
class GatedStorage final : public srv::Storage {
 public:
  explicit GatedStorage(const std::string& path) : real_(path) {}

  void close_gate() {
    std::lock_guard lock(m_);
    open_ = false;
  }
  void open_gate() {
    {
      std::lock_guard lock(m_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void fail_commits(bool f) { fail_ = f; }
  // Reads fail and the health check says so, as with a store that has gone away.
  void fall_sick(bool s) { sick_ = s; }
  int commits_waiting() {
    std::lock_guard lock(m_);
    return waiting_;
  }

  bool open(std::string& e) override { return real_.open(e); }
  bool healthy() override { return !sick_ && real_.healthy(); }
  std::optional<srv::Player> player_by_key_hash(const std::string& h) override {
    if (sick_) return std::nullopt;
    return real_.player_by_key_hash(h);
  }
  std::optional<srv::Player> player_by_id(int64_t id) override { return real_.player_by_id(id); }
  srv::NameResult create_player(const std::string& h, const std::string& n, const std::string& k,
                                int64_t now, const srv::Greeting& g, srv::Player& out) override {
    return real_.create_player(h, n, k, now, g, out);
  }
  bool record_greeting(int64_t id, const srv::Greeting& g) override {
    return real_.record_greeting(id, g);
  }
  std::optional<srv::PlatformCounts> platforms_seen(int64_t since) override {
    return real_.platforms_seen(since);
  }
  srv::NameResult rename_player(int64_t id, const std::string& n, const std::string& k) override {
    return real_.rename_player(id, n, k);
  }
  std::optional<std::vector<srv::CommitOutcome>> commit_scores(
      const std::vector<srv::ScoreRecord>& group) override {
    {
      std::unique_lock lock(m_);
      ++waiting_;
      cv_.wait(lock, [&] { return open_; });
      --waiting_;
    }
    if (fail_) return std::nullopt;
    return real_.commit_scores(group);
  }
  std::optional<srv::ScoreRecord> score_by_entry_id(int64_t p, const std::string& id) override {
    return real_.score_by_entry_id(p, id);
  }
  bool scan_scores(int64_t a, int64_t b,
                   const std::function<void(const srv::ScoreRecord&)>& fn) override {
    return real_.scan_scores(a, b, fn);
  }
  bool add_achievements(int64_t p, const std::vector<std::string>& ids) override {
    return real_.add_achievements(p, ids);
  }
  std::vector<std::string> achievements_of(int64_t p) override { return real_.achievements_of(p); }
  std::optional<srv::AchStats> achievement_stats() override { return real_.achievement_stats(); }

 private:
  srv::SqliteStorage real_;
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = true;
  int waiting_ = 0;
  std::atomic<bool> fail_{false}, sick_{false};
};

GatedStorage* gated = nullptr;

Backend gated_backend() {
  return {"gated",
          [](const std::string& dir) {
            auto s = std::make_unique<GatedStorage>(dir + "/scores.db");
            gated = s.get();
            return s;
          },
          [] { return std::make_unique<srv::MemoryRanks>(); }, nullptr};
}

json entry(const std::string& key, int64_t score, const std::string& id) {
  return {{"key", key},  {"id", id},     {"score", score}, {"wave", 5},
          {"kills", 40}, {"revives", 0}, {"secs", 200},    {"final", false}};
}

int stored(srv::Storage& s) {
  int n = 0;
  s.scan_scores(INT64_MIN, INT64_MAX, [&](const srv::ScoreRecord&) { ++n; });
  return n;
}

TEST(Writer, AFailedCommitAnswers503AndTheRetryIsStoredOnce) {
  Harness h(gated_backend(), open_limits());
  const std::string key = h.new_player("Retry");
  gated->fail_commits(true);
  const Answer failed = h.post("/score", entry(key, 700, "entry-0000000000000001"));
  EXPECT_EQ(failed.status, 503);
  EXPECT_FALSE(failed.retry_after.empty());
  EXPECT_EQ(stored(h.storage()), 0);
  gated->fail_commits(false);
  const Answer again = h.post("/score", entry(key, 700, "entry-0000000000000001"));
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(again.body["all"]["rank"], 1);
  EXPECT_EQ(stored(h.storage()), 1);
}

TEST(Writer, AStoreThatCannotReadIsBusyNotAnUnknownKey) {
  Harness h(gated_backend(), open_limits());
  std::string name;
  const std::string key = h.new_player("Known", &name);
  gated->fall_sick(true);
  // Neither a new identity for a known player nor a refusal that would drop the entry.
  const Answer hello = h.post("/hello", {{"key", key}});
  EXPECT_EQ(hello.status, 503);
  EXPECT_FALSE(hello.retry_after.empty());
  EXPECT_EQ(h.post("/score", entry(key, 100, "entry-0000000000000009")).status, 503);
  EXPECT_EQ(h.get("/health").status, 503);
  gated->fall_sick(false);
  const Answer back = h.post("/hello", {{"key", key}});
  EXPECT_EQ(back.body["key"], key);
  EXPECT_EQ(back.body["name"], name);
}

TEST(Writer, ASlowCommitAnswers503AndTheEntryLandsOnce) {
  srv::ServiceOptions o = open_limits();
  o.commit_wait_ms = 100;
  o.max_queue = 1;
  Harness h(gated_backend(), o);
  const std::string key = h.new_player("Slow");
  gated->close_gate();
  // The first entry waits at the gate past its time: 503, though it will be stored.
  const Answer slow = h.post("/score", entry(key, 300, "entry-0000000000000002"));
  EXPECT_EQ(slow.status, 503);
  for (int i = 0; i < 1000 && gated->commits_waiting() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(gated->commits_waiting(), 1);
  // One more fits in the queue; a third finds it full and is told to come back at once.
  auto second = std::async(std::launch::async, [&] {
    httplib::Client c("127.0.0.1", h.port());
    return c.Post("/score", entry(key, 400, "entry-0000000000000003").dump(), "application/json");
  });
  for (int i = 0; i < 1000 &&
                  h.service().metrics().text().find("tarvoline_write_queue 1") == std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const Answer full = h.post("/score", entry(key, 500, "entry-0000000000000004"));
  EXPECT_EQ(full.status, 503);
  EXPECT_EQ(full.body.value("detail", ""), "queue_full");
  gated->open_gate();
  second.wait();  // answered 200, or 503 if its own wait ran out first
  for (int i = 0; i < 1000 && stored(h.storage()) < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The client's retry of the first finds it stored: ranks, and no second copy.
  const Answer retry = h.post("/score", entry(key, 300, "entry-0000000000000002"));
  ASSERT_EQ(retry.status, 200) << retry.body.dump();
  EXPECT_EQ(stored(h.storage()), 2);
  EXPECT_EQ(retry.body["all"]["total"], 1);
}

}  // namespace
}  // namespace srvtest
