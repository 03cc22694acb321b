// The score service on PostgreSQL with ranks in Redis, measured in one run and printed, beside
// the embedded SQLite service for comparison. A PostgreSQL cluster and a Redis of its own
// are started in temporary folders on loopback and stopped at the end.
// - durable POST /score from loopback clients: SQLite (one process), then 1, 2 and 4 service
//   processes on one PostgreSQL (synchronous_commit on, fsync on): entries a second, p50, p99;
// - rank lookup on a board of 1,000,000 players in Redis (the rank of a new entry, a player's
//   own row), p50 and p99, after filling Redis from the record (the rebuild's time);
// - the same lookup as one PostgreSQL query over the stored entries, for comparison.
//   bench_server_scale [--seconds=4] [--clients=64] [--players=1000000] [--queries=10]
#include <httplib.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/score_load.h"
#include "server/pg_storage.h"
#include "server/redis_ranks.h"
#include "tests/server/pg_cluster.h"
#include "tests/server/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes the list by value because nth_element reorders it, so the caller's samples keep their
// order. The index is p times the size, cut down to a whole number and held to the last element:
// with 10 samples, p = 0.99 gives 9.9, so index 9, the largest sample, and p = 0.5 gives index 5.
// An empty list yields 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(i), v.end());
  return v[i];
}

// Accepts only the joined form name=value, and the first match wins. A bare --lookups-only
// therefore counts as absent and gives the fallback; it takes --lookups-only=1 to switch it on.
// Text that is not a number reads as 0, through atoi.
int arg(int argc, char** argv, const char* name, int fallback) {
  const size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::atoi(argv[i] + n + 1);
  return fallback;
}

// All the load comes from one loopback address with a small set of keys, so ordinary limits would
// be measured instead of storage.
const std::vector<std::string> OPEN_LIMITS = {
    "--address-rate=1000000",       "--address-burst=1000000",   "--key-rate=1000000",
    "--key-burst=1000000",          "--new-player-rate=1000000", "--new-player-burst=1000000",
    "--keep-alive-requests=1000000"};

// Clients spread over the processes' ports post entries for seconds; prints the figures.
void measure_scores(const char* label, const std::vector<int>& ports, int seconds, int clients) {
  // The 200 keys are obtained through the first port but used on all of them, so the processes
  // behind the ports must share one player store. If any request fails, the run ends without
  // figures.
  std::vector<std::string> keys;
  {
    httplib::Client c("127.0.0.1", ports[0]);
    for (int i = 0; i < 200; ++i) {
      auto res = c.Post("/hello", R"({"key":""})", "application/json");
      if (!res || res->status != 200) {
        std::printf("%s: no players\n", label);
        return;
      }
      keys.push_back(nlohmann::json::parse(res->body)["key"]);
    }
  }
  std::atomic<bool> go{false}, done{false};
  std::atomic<long> failures{0};
  // Sized before the threads start, so the references they hold stay valid. Each client writes
  // only its own list, which needs no lock, and the lists are read after the joins.
  std::vector<std::vector<double>> lat(static_cast<size_t>(clients));
  std::vector<std::thread> threads;
  for (int t = 0; t < clients; ++t) {
    threads.emplace_back([&, t] {
      // Clients are dealt out in turn: 64 clients on 4 ports make 16 for each process.
      httplib::Client c("127.0.0.1", ports[static_cast<size_t>(t) % ports.size()]);
      bench::post_scores(c, label, t, keys, go, done, lat[static_cast<size_t>(t)], failures, false);
    });
  }
  // The clock starts once all threads exist, just before go, so creating them is not timed.
  const auto t0 = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  done = true;
  for (auto& th : threads) th.join();
  // Read after the joins, so the time clients take to finish once done is set counts too and the
  // rate is not flattered.
  const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  std::vector<double> all;
  for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
  std::printf("%-22s %8.0f entries/s  p50 %6.2f ms  p99 %6.2f ms  (%zu acknowledged, %ld failed)\n",
              label, static_cast<double>(all.size()) / elapsed, percentile(all, 0.5),
              percentile(all, 0.99), all.size(), failures.load());
  std::fflush(stdout);
}

bool run_sql(PGconn* c, const char* sql) {
  // A null result from PQexec needs no separate test: libpq reports it as a fatal error status,
  // and PQclear accepts null.
  PGresult* r = PQexec(c, sql);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  if (!ok) std::fprintf(stderr, "bench: %s\n", PQerrorMessage(c));
  PQclear(r);
  return ok;
}

void bench_lookups(srvtest::SharedServices& s, int players, int queries) {
  if (!s.pg.create_database("million")) return;
  const std::string url = s.pg.url("million");
  srv::PgStorage store(url);
  std::string error;
  // Opened before the raw inserts, which create no tables themselves.
  if (!store.open(error)) {
    std::fprintf(stderr, "bench: %s\n", error.c_str());
    return;
  }
  // A million players with one entry each, written by the database itself.
  PGconn* c = PQconnectdb(url.c_str());
  char sql[1024];
  std::snprintf(sql, sizeof sql,
                "INSERT INTO players (id, key_hash, name, name_key, created_ms) "
                "SELECT g, 'hash' || g, 'Mouse ' || g, 'mouse ' || g, 0 "
                "FROM generate_series(1, %d) g",
                players);
  const auto t_fill = Clock::now();
  bool ok = run_sql(c, sql);
  // The doubled percent sign leaves one for SQL's modulo. Since 7919 shares no factor with
  // 2000000, scores stay distinct for up to 2000000 players: g = 1 gives 7919, and g = 253 gives
  // 2003507, so 3507. Without the bigint cast the product would pass the 32-bit range from about g
  // = 271,000 and PostgreSQL would reject the insert.
  std::snprintf(
      sql, sizeof sql,
      "INSERT INTO scores (player_id, entry_id, score, wave, kills, revives, secs, "
      "final, at_ms) SELECT g, 'e' || g, (g::bigint * 7919) %% 2000000, 20, 100, 0, 600, true, "
      "1700000000000 + g FROM generate_series(1, %d) g",
      players);
  // ANALYZE gives the planner statistics on the freshly loaded rows, which the rank query timed
  // below depends on. Its time is part of the fill time.
  ok = ok && run_sql(c, sql) && run_sql(c, "ANALYZE");
  PQfinish(c);
  if (!ok) return;
  const double fill_s = std::chrono::duration<double>(Clock::now() - t_fill).count();

  srv::RedisOptions ro;
  // Redis database 3 is free for this: the service runs in main use 1, 2 and 4.
  srv::parse_redis_url(s.redis.url() + "/3", ro);
  srv::SystemClock clock;
  srv::RedisRanks ranks(ro, store, clock);
  const auto t_rebuild = Clock::now();
  if (!ranks.open(error)) {
    std::fprintf(stderr, "bench: %s\n", error.c_str());
    return;
  }
  const double rebuild_s = std::chrono::duration<double>(Clock::now() - t_rebuild).count();
  int64_t total = 0;
  // Called for the total it writes; the returned rank is dropped.
  ranks.rank_of_entry("all", {1, 0, 0, 0}, total);
  std::printf("board of %lld players: stored in %.1f s, Redis filled from PostgreSQL in %.1f s\n",
              static_cast<long long>(total), fill_s, rebuild_s);
  std::fflush(stdout);

  // The fixed seed makes each run ask for the same players and scores.
  std::mt19937_64 rng(7);
  std::vector<double> entry_us, row_us;
  for (int i = 0; i < 20000; ++i) {
    // Players are drawn from 1 to players, matching the inserted ids. The time is later than that
    // of any stored entry, as a new entry's would be.
    const srv::RankEntry e{static_cast<int64_t>(rng() % static_cast<uint64_t>(players)) + 1,
                           static_cast<int64_t>(rng() % 2'000'000), 20, 1800000000000};
    auto t0 = Clock::now();
    ranks.rank_of_entry("all", e, total);
    auto t1 = Clock::now();
    ranks.row_of("all", e.player_id);
    auto t2 = Clock::now();
    entry_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    row_us.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  std::printf(
      "Redis rank lookup: rank of an entry p50 %.0f us p99 %.0f us; own row p50 %.0f us p99 %.0f "
      "us (goal p99 <= 1 ms: %s)\n",
      percentile(entry_us, 0.5), percentile(entry_us, 0.99), percentile(row_us, 0.5),
      percentile(row_us, 0.99),
      percentile(entry_us, 0.99) <= 1000 && percentile(row_us, 0.99) <= 1000 ? "met" : "NOT met");
  std::vector<double> query_ms;
  for (int i = 0; i < queries; ++i) {
    const int64_t p = static_cast<int64_t>(rng() % static_cast<uint64_t>(players)) + 1;
    const auto t0 = Clock::now();
    // The widest bounds leave no entry out, to compare with the "all" board above. At the default
    // 10 queries, the p99 printed is simply the slowest one.
    store.rank_by_query(INT64_MIN, INT64_MAX, p);
    query_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::printf("PostgreSQL rank query (a player's row): p50 %.0f ms p99 %.0f ms over %d queries\n",
              percentile(query_ms, 0.5), percentile(query_ms, 0.99), queries);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = arg(argc, argv, "--seconds", 4);
  const int clients = arg(argc, argv, "--clients", 64);
  const int players = arg(argc, argv, "--players", 1'000'000);
  const int queries = arg(argc, argv, "--queries", 10);
  std::printf("processors: %u\n", std::thread::hardware_concurrency());
  srvtest::SharedServices& s = srvtest::shared_services();
  if (!s.up) {
    std::fprintf(stderr, "bench_server_scale: %s\n", s.why.c_str());
    return 1;
  }
  std::string error;
  // --lookups-only: the rank lookups alone.
  const bool lookups_only = arg(argc, argv, "--lookups-only", 0) != 0;
  if (lookups_only) {
    bench_lookups(s, players, queries);
    return 0;
  }
  {
    const std::string dir = srvtest::make_temp_dir("bench-scale");
    srvtest::ServerProcess lite;
    std::vector<std::string> o = OPEN_LIMITS;
    o.push_back("--db=" + dir + "/scores.db");
    // One thread for each client and 8 to spare.
    o.push_back("--threads=" + std::to_string(clients + 8));
    if (!lite.start(o, error)) return 1;
    measure_scores("sqlite, 1 process", {lite.port()}, seconds, clients);
    lite.stop();
    // The folder goes only after the service has stopped using the database in it.
    std::filesystem::remove_all(dir);
  }
  // Each process count gets a fresh database and its own Redis number, so entries from an earlier
  // run do not weigh on the next.
  for (int n : {1, 2, 4}) {
    const std::string db = "bench" + std::to_string(n);
    if (!s.pg.create_database(db)) return 1;
    std::vector<std::string> o = OPEN_LIMITS;
    o.push_back("--db=" + s.pg.url(db));
    o.push_back("--redis=" + s.redis.url() + "/" + std::to_string(n));
    // With 64 clients and 4 processes this is 24 threads for 16 clients. The 8 extra also cover
    // the remainder the division drops.
    o.push_back("--threads=" + std::to_string(clients / n + 8));
    std::vector<srvtest::ServerProcess> servers(static_cast<size_t>(n));
    std::vector<int> ports;
    for (auto& p : servers) {
      if (!p.start(o, error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
      }
      ports.push_back(p.port());
    }
    char label[40];
    std::snprintf(label, sizeof label, "postgresql, %d proc", n);
    measure_scores(label, ports, seconds, clients);
    // Stopped before the next round, so that idle services do not compete with it or with the
    // lookups.
    for (auto& p : servers) p.stop();
  }
  bench_lookups(s, players, queries);
  return 0;
}
