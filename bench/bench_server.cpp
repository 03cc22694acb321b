// The score service, measured in one run and printed:
// - durable POST /score: the real program on 4 processors (--cores), many loopback clients on
//   the others, each entry acknowledged only after its commit (WAL, synchronous=FULL):
//   entries a second, and the latency at the median and the 99th percentile;
// - rank lookup on a board of 1,000,000 players: in the in-memory index the service answers
//   from (the rank of a new entry, a player's own row), and end to end as GET /top with the
//   player's own row from the real program started on such a database.
//   bench_server [--seconds=5] [--clients=64] [--cores=4] [--players=1000000]
#include <httplib.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "bench/score_load.h"
#include "server/keys.h"
#include "server/memory_ranks.h"
#include "server/sqlite_storage.h"
#include "tests/server/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Works by picking the element at index p * size: 3000 samples at p 0.5 give index 1500. The min
// keeps p = 1.0 inside the vector, and an empty vector gives 0. nth_element puts only that one
// element in its sorted place, which is cheaper than a full sort but reorders the caller's vector,
// hence the non-const reference.
double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(i), v.end());
  return v[i];
}

// Accepts only the form name=value: the '=' must follow the name directly, so a bare "--clients"
// is passed over and the fallback stands. The first match wins, and text that is not a number
// reads as 0 through atoi.
int arg(int argc, char** argv, const char* name, int fallback) {
  const size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::atoi(argv[i] + n + 1);
  return fallback;
}

// Pid 0 means the calling thread, so each client thread has to call this itself. An empty list
// leaves the thread's affinity as it was.
void pin_to(const std::vector<int>& cpus) {
  if (cpus.empty()) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cpus) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof set, &set);
}

bool bench_scores(int seconds, int clients, int cores) {
  const int ncpu = static_cast<int>(std::thread::hardware_concurrency());
  std::vector<int> server_cpus, client_cpus;
  // With 16 processors and cores = 4, processors 0-3 go to the service and 4-15 to the clients, so
  // the load generator does not take time from what is measured.
  for (int c = 0; c < ncpu; ++c) (c < cores ? server_cpus : client_cpus).push_back(c);
  if (client_cpus.empty()) client_cpus = server_cpus;  // a small machine shares them

  const std::string dir =
      (std::filesystem::temp_directory_path() / "tarvoline-bench-server").string();
  // Clears what an interrupted run may have left, so the service starts on an empty database.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  srvtest::ServerProcess server;
  server.cpus = server_cpus;
  std::string error;
  // The thread count follows the number of clients with 8 to spare (64 clients give 72). The rates
  // and bursts are raised far above the load, since all of it comes from one loopback address and
  // a refused request would measure the limiter instead of the commit.
  if (!server.start({"--db=" + dir + "/scores.db", "--threads=" + std::to_string(clients + 8),
                     "--address-rate=1000000", "--address-burst=1000000", "--key-rate=1000000",
                     "--key-burst=1000000", "--new-player-rate=1000000",
                     "--new-player-burst=1000000", "--keep-alive-requests=1000000"},
                    error)) {
    std::fprintf(stderr, "bench_server: %s\n", error.c_str());
    return false;
  }
  std::vector<std::string> keys;
  {
    // The keys are fetched before the clock starts, and the block closes this connection before
    // the load begins.
    httplib::Client c("127.0.0.1", server.port());
    for (int i = 0; i < 200; ++i) {
      auto res = c.Post("/hello", R"({"key":""})", "application/json");
      if (!res || res->status != 200) return false;
      keys.push_back(nlohmann::json::parse(res->body)["key"]);
    }
  }

  std::atomic<bool> go{false}, done{false};
  std::atomic<long> failures{0};
  // One latency vector per client, so the threads record without a lock. The outer vector gets its
  // full size before any thread starts, because each thread holds a reference into it.
  std::vector<std::vector<double>> lat(static_cast<size_t>(clients));
  std::vector<std::thread> threads;
  for (int t = 0; t < clients; ++t) {
    // t is captured by value because the loop goes on changing it; everything else is shared by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      pin_to(client_cpus);
      httplib::Client c("127.0.0.1", server.port());
      bench::post_scores(c, "bench", t, keys, go, done, lat[static_cast<size_t>(t)], failures,
                         true);
    });
  }
  const auto t0 = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  done = true;
  for (auto& th : threads) th.join();
  // Taken after the joins, so requests still in flight when done is set are divided by the time
  // they really took, not by the nominal number of seconds.
  const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  std::string metrics;
  {
    // Must come before server.stop(). If the request fails, metrics stays empty, every lookup
    // below finds nothing, and the commit figures are simply not printed.
    httplib::Client c("127.0.0.1", server.port());
    if (auto res = c.Get("/metrics")) metrics = res->body;
  }
  server.stop();
  std::filesystem::remove_all(dir);

  // Percentiles are taken over all clients' samples together; averaging one p99 per client would
  // hide the slow tail.
  std::vector<double> all;
  for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
  const double rate = static_cast<double>(all.size()) / elapsed;
  const double p50 = percentile(all, 0.50), p99 = percentile(all, 0.99);
  std::printf(
      "durable POST /score: %.0f entries/s, p50 %.2f ms, p99 %.2f ms (%zu acknowledged, %ld "
      "failed, %d clients, service on %d of %d processors, %.1f s)\n",
      rate, p50, p99, all.size(), failures.load(), clients, static_cast<int>(server_cpus.size()),
      ncpu, elapsed);
  // The writer's side: how many commits, how long each took, how many entries shared one.
  auto metric = [&](const std::string& name) {
    // The newline before and the space after make the whole name match at the start of a line, not
    // inside a comment or a longer name. The value begins past both: for "\nfoo 12" found at 0,
    // that is 0 + 3 + 2 = 5, the "12".
    const size_t at = metrics.find("\n" + name + " ");
    return at == std::string::npos ? 0.0 : std::atof(metrics.c_str() + at + name.size() + 2);
  };
  const double commits = metric("tarvoline_commit_seconds_count");
  if (commits > 0)
    std::printf("  %.0f commits, %.2f ms each on average, %.1f entries per commit\n", commits,
                1000 * metric("tarvoline_commit_seconds_sum") / commits,
                metric("tarvoline_committed_entries_total") / commits);
  // Histogram buckets are cumulative: the count for 0.01 includes the commits already counted for
  // 0.005. The substring printed runs through the line's own newline, so the format string has
  // none.
  for (const char* le : {"0.002", "0.005", "0.01", "0.02", "0.05"}) {
    const std::string name = std::string("tarvoline_commit_seconds_bucket{le=\"") + le + "\"}";
    const size_t at = metrics.find(name);
    if (at != std::string::npos)
      std::printf(
          "  commits within %s s: %s", le,
          metrics.substr(at + name.size() + 1, metrics.find('\n', at) - at - name.size()).c_str());
  }
  // The goal is only reported. Missing it does not change the return value, which tells whether
  // the measurement could run.
  std::printf("  goal: >= 5000 entries/s with p99 < 10 ms: %s\n",
              rate >= 5000 && p99 < 10 ? "met" : "NOT met");
  return true;
}

void bench_ranks(int players) {
  srv::MemoryRanks ranks;
  // A fixed seed gives the same board and the same lookups on each run, so timings can be
  // compared.
  std::mt19937_64 rng(7);
  const auto t_fill = Clock::now();
  for (int p = 1; p <= players; ++p)
    ranks.offer("all", {p, static_cast<int64_t>(rng() % 2'000'000), 20, static_cast<int64_t>(p)});
  const double fill_s = std::chrono::duration<double>(Clock::now() - t_fill).count();

  const int lookups = 200'000;
  std::vector<double> entry_us, row_us;
  entry_us.reserve(lookups);
  row_us.reserve(lookups);
  // Summing the ranks and printing them as a checksum keeps the compiler from dropping lookups
  // whose results would otherwise go unused.
  int64_t sink = 0;
  for (int i = 0; i < lookups; ++i) {
    // The player id falls in 1..players, the ids offered above. That matters for row_of, whose
    // result is dereferenced without a check.
    const srv::RankEntry e{static_cast<int64_t>(rng() % static_cast<uint64_t>(players)) + 1,
                           static_cast<int64_t>(rng() % 2'000'000), 20, players + int64_t{i}};
    int64_t total = 0;
    auto t0 = Clock::now();
    sink += ranks.rank_of_entry("all", e, total).rank;
    // One clock reading ends the first lookup and starts the second; storing the samples waits
    // until after t2, outside both spans.
    auto t1 = Clock::now();
    sink += ranks.row_of("all", e.player_id)->rank;
    auto t2 = Clock::now();
    entry_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    row_us.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  std::printf(
      "rank lookup, %d players (built in %.2f s): rank of an entry p50 %.2f us, p99 %.2f us; own "
      "row p50 %.2f us, p99 %.2f us (checksum %lld)\n",
      players, fill_s, percentile(entry_us, 0.5), percentile(entry_us, 0.99),
      percentile(row_us, 0.5), percentile(row_us, 0.99), static_cast<long long>(sink % 1000));
  // The samples are in microseconds, so 1000 is the 1 ms goal.
  std::printf(
      "  goal: p99 <= 1 ms: %s\n",
      percentile(entry_us, 0.99) <= 1000 && percentile(row_us, 0.99) <= 1000 ? "met" : "NOT met");
}

// A database of n players with one entry each, written straight into the service's tables in one
// transaction (going through the service would take one commit per new player).
bool fill_board(const std::string& path, int n) {
  {
    // The block destroys this object before the same file is opened directly below.
    srv::SqliteStorage schema(path);  // the service's own schema
    std::string error;
    if (!schema.open(error)) return false;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *p = nullptr, *e = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO players (id, key_hash, name, name_key, created_ms) "
                     "VALUES (?1, ?2, ?3, ?3, 0)",
                     -1, &p, nullptr);
  // ?1 serves as player, entry id and time, so each player has exactly one entry and no two
  // entries share an id.
  sqlite3_prepare_v2(db,
                     "INSERT INTO scores (player_id, entry_id, score, wave, kills, revives, secs, "
                     "final, at_ms) VALUES (?1, ?1, ?2, 20, 600, 0, 2000, 1, ?1)",
                     -1, &e, nullptr);
  std::mt19937_64 rng(11);
  bool ok = p && e;
  for (int i = 1; ok && i <= n; ++i) {
    // bench_top sends these same "bench-key-N" strings as keys; the two spellings must stay alike
    // or no own row would be found.
    const std::string hash = srv::key_hash("bench-key-" + std::to_string(i));
    const std::string name = "player " + std::to_string(i);
    sqlite3_bind_int64(p, 1, i);
    sqlite3_bind_text(p, 2, hash.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(e, 1, i);
    sqlite3_bind_int64(e, 2, static_cast<int64_t>(rng() % 2'000'000));
    // The player's row goes in before the score that refers to it, and the first failure ends the
    // loop.
    ok = sqlite3_step(p) == SQLITE_DONE && sqlite3_step(e) == SQLITE_DONE;
    // A stepped statement has to be reset before new values can be bound to it.
    sqlite3_reset(p);
    sqlite3_reset(e);
  }
  // Both statements are finalized before sqlite3_close, which refuses to close while any remain.
  // After a failed insert COMMIT is skipped, and closing rolls the open transaction back.
  sqlite3_finalize(p);
  sqlite3_finalize(e);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// GET /top with the player's own row, on a board of n players, through the real program.
bool bench_top(int players, int cores) {
  const std::string dir = (std::filesystem::temp_directory_path() / "tarvoline-bench-top").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto t_fill = Clock::now();
  if (!fill_board(dir + "/scores.db", players)) return false;
  const double fill_s = std::chrono::duration<double>(Clock::now() - t_fill).count();
  srvtest::ServerProcess server;
  for (int c = 0; c < cores; ++c) server.cpus.push_back(c);
  std::string error;
  // Timed apart from the filling, as this is what a restart on a full board costs.
  const auto t_start = Clock::now();
  if (!server.start(
          {"--db=" + dir + "/scores.db", "--address-rate=1000000", "--address-burst=1000000"},
          error)) {
    std::fprintf(stderr, "bench_server: %s\n", error.c_str());
    return false;
  }
  const double start_s = std::chrono::duration<double>(Clock::now() - t_start).count();
  httplib::Client c("127.0.0.1", server.port());
  // One connection is reused without Nagle's delay, so the samples show the request rather than
  // TCP setup or batching.
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);
  std::mt19937 rng(5);
  std::vector<double> ms;
  for (int i = 0; i < 3000; ++i) {
    const std::string target =
        "/top?period=all&key=bench-key-" + std::to_string(1 + rng() % players);
    const auto t0 = Clock::now();
    auto res = c.Get(target.c_str());
    // An answer without the player's own row ends the run, since a quick reply lacking it would
    // flatter the figures.
    if (!res || res->status != 200 || res->body.find("\"me\"") == std::string::npos) {
      std::fprintf(stderr, "bench_server: /top gave no own row\n");
      return false;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  server.stop();
  std::filesystem::remove_all(dir);
  std::printf(
      "GET /top with the player's own row, %d players (filled in %.1f s, service up in %.1f s "
      "with its ranks rebuilt): p50 %.2f ms, p99 %.2f ms over %zu requests\n",
      players, fill_s, start_s, percentile(ms, 0.5), percentile(ms, 0.99), ms.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = arg(argc, argv, "--seconds", 5);
  const int clients = arg(argc, argv, "--clients", 64);
  const int cores = arg(argc, argv, "--cores", 4);
  const int players = arg(argc, argv, "--players", 1'000'000);
  // The in-memory lookups come first and cannot fail; if the /top run fails, the durable run is
  // skipped and the exit code is 1.
  bench_ranks(players);
  if (!bench_top(players, cores)) return 1;
  return bench_scores(seconds, clients, cores) ? 0 : 1;
}
