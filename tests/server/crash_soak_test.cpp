// Load on the real program, kill -9 at random moments, restart: every entry the service
// acknowledged is stored exactly once, retries included, and the boards rebuilt at start agree
// with the stored entries. Bounded: --loops=N (a few by default) of at most a few hundred
// milliseconds of load each.
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "harness.h"
#include "server/sqlite_storage.h"
#include "server_process.h"

namespace srvtest {
// Set from --loops in main.cpp before the tests run.
extern int soak_loops;
namespace {

// What an entry id was first sent with, so that a retry repeats it exactly. The player is an index
// into keys, not the store's own id.
struct Sent {
  int player = 0;
  int64_t score = 0;
};

// All the load comes from one address and six keys, up to 8000 posts a loop; ordinary limits would
// refuse much of it and leave few entries to check.
const std::vector<std::string> OPEN_LIMITS = {
    "--address-rate=1000000", "--address-burst=1000000",   "--key-rate=1000000",
    "--key-burst=1000000",    "--new-player-rate=1000000", "--new-player-burst=1000000"};

TEST(CrashSoak, EveryAcknowledgedEntryIsStoredExactlyOnce) {
  const std::string dir = temp_dir("soak"), db = dir + "/scores.db";
  std::vector<std::string> options = OPEN_LIMITS;
  options.push_back("--db=" + db);
  ServerProcess server;
  std::string error;
  ASSERT_TRUE(server.start(options, error)) << error;

  std::vector<std::string> keys;
  {
    httplib::Client c("127.0.0.1", server.port());
    for (int i = 0; i < 6; ++i) {
      auto res = c.Post("/hello", R"({"key":""})", "application/json");
      ASSERT_TRUE(res && res->status == 200);
      keys.push_back(json::parse(res->body)["key"]);
    }
  }

  std::mutex mutex;
  // An id enters sent before its request and acknowledged only after a good answer. What the store
  // holds must therefore lie between the two: all of acknowledged, nothing outside sent. Both maps
  // are guarded by mutex while clients run.
  std::map<std::string, Sent> sent, acknowledged;
  std::atomic<int> next_id{0};
  std::mt19937 rng(1515);
  for (int loop = 0; loop < soak_loops; ++loop) {
    // The first loop uses the server already started for the six hellos.
    if (loop > 0) {
      ASSERT_TRUE(server.start(options, error)) << error;
    }
    std::atomic<bool> done{false};
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t) {
      clients.emplace_back([&, t, port = server.port()] {
        std::mt19937 r(loop * 31 + t);
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(1, 0);
        c.set_read_timeout(2, 0);
        for (int n = 0; n < 2000 && !done.load(); ++n) {
          std::string id;
          Sent s;
          {
            // The lock covers the choice and its recording but not the post, so requests from the
            // four clients still overlap.
            std::lock_guard lock(mutex);
            // Now and then a retry of something sent before, answered or not.
            if (!sent.empty() && r() % 5 == 0) {
              auto it = sent.begin();
              std::advance(it, r() % sent.size());
              id = it->first;
              s = it->second;
            } else {
              char buf[32];
              // The counter runs on across loops, so ids never repeat: number 57, drawn in loop 2,
              // gives soak-00000002-00000057.
              std::snprintf(buf, sizeof buf, "soak-%08d-%08d", loop, next_id++);
              id = buf;
              s = {static_cast<int>(r() % keys.size()), static_cast<int64_t>(r() % 5000)};
              // Recorded before the post because the kill can fall after the store commits and
              // before the answer arrives; the final scan would otherwise meet an id it does not
              // know.
              sent[id] = s;
            }
          }
          const json body = {
              {"key", keys[s.player]}, {"id", id},     {"score", s.score}, {"wave", 30},
              {"kills", 900},          {"revives", 0}, {"secs", 3000},     {"final", true}};
          auto res = c.Post("/score", body.dump(), "application/json");
          if (res && res->status == 200 &&
              json::parse(res->body, nullptr, false).value("ok", false)) {
            std::lock_guard lock(mutex);
            acknowledged[id] = s;
          }
        }
      });
    }
    // Between 30 and 279 ms of load.
    std::this_thread::sleep_for(std::chrono::milliseconds(30 + rng() % 250));
    // The kill comes before done is raised, so that it lands among requests in flight; the other
    // order would let the clients finish first. Joining then ensures that no client of this loop
    // reaches the next server.
    server.kill_now();
    done = true;
    for (auto& c : clients) c.join();
  }
  // With nothing acknowledged, the check for lost entries below would pass without testing
  // anything.
  ASSERT_FALSE(acknowledged.empty());

  // A last start: its boards come from what the store kept.
  ASSERT_TRUE(server.start(options, error)) << error;
  json board;
  {
    httplib::Client c("127.0.0.1", server.port());
    auto res = c.Get(("/top?period=all&key=" + keys[0]).c_str());
    ASSERT_TRUE(res && res->status == 200);
    board = json::parse(res->body);
  }
  // The service must have ended before the test opens the same database itself.
  EXPECT_EQ(server.stop(), 0);

  srv::SqliteStorage store(db);
  ASSERT_TRUE(store.open(error)) << error;
  // Leads from the store's player id back to the index in keys, for comparison with Sent.
  std::map<int64_t, int> player_of;
  for (size_t i = 0; i < keys.size(); ++i)
    player_of[store.player_by_key_hash(srv::key_hash(keys[i]))->id] = static_cast<int>(i);
  std::map<std::string, int> copies;
  std::map<int64_t, int64_t> best;
  // An ASSERT in here leaves only the callback, for that one record; the test is marked failed and
  // goes on after the scan.
  store.scan_scores(INT64_MIN, INT64_MAX, [&](const srv::ScoreRecord& r) {
    ++copies[r.entry_id];
    auto it = sent.find(r.entry_id);
    ASSERT_NE(it, sent.end()) << "stored but never sent: " << r.entry_id;
    EXPECT_EQ(player_of[r.player_id], it->second.player);
    EXPECT_EQ(r.score, it->second.score);
    // A new player's best starts at 0, which is also the lowest score sent.
    best[r.player_id] = std::max(best[r.player_id], r.score);
  });
  for (const auto& [id, n] : copies) EXPECT_EQ(n, 1) << id;
  // One way only: an entry stored without its answer arriving is allowed, since the client could
  // not know.
  for (const auto& [id, s] : acknowledged) EXPECT_EQ(copies.count(id), 1u) << "lost: " << id;
  // The rebuilt board: each player's best, best first.
  std::vector<int64_t> scores;
  for (const auto& [p, s] : best) scores.push_back(s);
  // Sorting through reverse iterators puts the highest first: 120, 4800, 950 becomes 4800, 950,
  // 120.
  std::sort(scores.rbegin(), scores.rend());
  // A player without a stored entry is absent from best and must be absent from the board too.
  ASSERT_EQ(board["rows"].size(), scores.size());
  for (size_t i = 0; i < scores.size(); ++i) EXPECT_EQ(board["rows"][i]["score"], scores[i]);
  std::printf("crash soak: %d loops, %zu entries sent, %zu acknowledged, %zu stored\n", soak_loops,
              sent.size(), acknowledged.size(), copies.size());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace srvtest
