// Three real tarvoline-server processes on one PostgreSQL and one Redis, under load from
// loopback: the load spreads over all three; kill -9 of one process, kill -9 of Redis (the
// ranks come back, rebuilt) and a PostgreSQL restart (503 meanwhile, then recovery without
// help); at the end every acknowledged entry is stored exactly once and every process answers
// the same boards as a brute-force oracle over the stored entries. Then a SQLite database the
// load filled moves into PostgreSQL with the same boards. Bounded in time: a few seconds of
// load per step.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "harness.h"
#include "pg_cluster.h"
#include "server/pg_storage.h"
#include "server/redis_ranks.h"
#include "server/sqlite_storage.h"
#include "server_process.h"

namespace srvtest {

Backend pg_backend();  // pg_conformance.cpp

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> OPEN_LIMITS = {
    "--address-rate=1000000", "--address-burst=1000000",   "--key-rate=1000000",
    "--key-burst=1000000",    "--new-player-rate=1000000", "--new-player-burst=1000000",
    "--ach-stats-ms=0",       "--commit-wait-ms=3000"};

struct Sent {
  int player = 0;
  int64_t score = 0;
};

json get_json(int port, const std::string& target, int* status = nullptr) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(1, 0);
  c.set_read_timeout(3, 0);
  auto res = c.Get(target.c_str());
  if (status) *status = res ? res->status : 0;
  return res && res->status == 200 ? json::parse(res->body, nullptr, false) : json();
}

// Entries posted by a few client threads, each to the processes in turn; an entry not
// acknowledged is sent again (same id) to the next process until it is, or the load stops.
class Load {
 public:
  Load(std::vector<int> ports, std::vector<std::string> keys) : keys_(std::move(keys)) {
    set_ports(std::move(ports));
  }
  ~Load() { stop(); }

  void set_ports(std::vector<int> ports) {
    std::lock_guard lock(mutex_);
    ports_ = std::move(ports);
  }
  void start() {
    done_ = false;
    for (int t = 0; t < 6; ++t) threads_.emplace_back([this, t] { run(t); });
  }
  void stop() {
    done_ = true;
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

  std::map<std::string, Sent> sent, acknowledged;
  std::map<int, int> acks_by_port;  // which process answered
  std::map<int, int> statuses;      // every status seen (0: no answer)

 private:
  void run(int t) {
    std::mt19937 r(1900 + t);
    std::map<int, std::unique_ptr<httplib::Client>> clients;
    for (int n = 0; !done_; ++n) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "multi-%02d-%07d", t, n);
      const std::string id = buf;
      const Sent s{static_cast<int>(r() % keys_.size()), static_cast<int64_t>(r() % 40) * 50};
      {
        std::lock_guard lock(mutex_);
        sent[id] = s;
      }
      const json body = {
          {"key", keys_[s.player]}, {"id", id},     {"score", s.score}, {"wave", 30},
          {"kills", 900},           {"revives", 0}, {"secs", 3000},     {"final", true}};
      for (size_t attempt = t; !done_; ++attempt) {
        int port = 0;
        {
          std::lock_guard lock(mutex_);
          port = ports_[attempt % ports_.size()];
        }
        auto& c = clients[port];
        if (!c) {
          c = std::make_unique<httplib::Client>("127.0.0.1", port);
          c->set_connection_timeout(1, 0);
          c->set_read_timeout(4, 0);
        }
        auto res = c->Post("/score", body.dump(), "application/json");
        const int status = res ? res->status : 0;
        const bool ok =
            status == 200 && json::parse(res->body, nullptr, false).value("ok", false) == true;
        {
          std::lock_guard lock(mutex_);
          ++statuses[status];
          if (ok) {
            acknowledged[id] = s;
            ++acks_by_port[port];
          }
        }
        if (ok) break;
        if (!res) c.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }

  std::vector<std::string> keys_;
  std::mutex mutex_;
  std::vector<int> ports_;
  std::atomic<bool> done_{false};
  std::vector<std::thread> threads_;
};

// Waits (bounded) until every port answers a board with 200.
bool boards_answer(const std::vector<int>& ports, int seconds) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    bool all = true;
    for (int p : ports) {
      int status = 0;
      get_json(p, "/top?period=all&key=", &status);
      all = all && status == 200;
    }
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The boards by the tie rule over a store's entries: player id -> rank, and rows best first.
struct OracleBoard {
  std::vector<srv::RankEntry> rows;
};

OracleBoard oracle_board(srv::Storage& store, int64_t from_ms, int64_t to_ms) {
  std::map<int64_t, srv::RankEntry> best;
  store.scan_scores(from_ms, to_ms, [&](const srv::ScoreRecord& r) {
    const srv::RankEntry e{r.player_id, r.score, r.wave, r.at_ms};
    auto [it, fresh] = best.try_emplace(r.player_id, e);
    if (!fresh && srv::ranks_ahead(e, it->second)) it->second = e;
  });
  OracleBoard b;
  for (const auto& [id, e] : best) b.rows.push_back(e);
  std::sort(b.rows.begin(), b.rows.end(), srv::ranks_ahead);
  return b;
}

// Every process answers the oracle's board, for each player's "me" too.
void expect_boards_match(const std::vector<int>& ports, srv::Storage& store,
                         const std::vector<std::string>& keys) {
  const OracleBoard all = oracle_board(store, INT64_MIN, INT64_MAX);
  ASSERT_FALSE(all.rows.empty());
  for (int port : ports) {
    for (const std::string& key : keys) {
      const json t = get_json(port, "/top?period=all&key=" + key);
      ASSERT_TRUE(t.is_object()) << "port " << port;
      ASSERT_EQ(t["total"], static_cast<int64_t>(all.rows.size()));
      const json& rows = t["rows"];
      ASSERT_EQ(rows.size(), std::min<size_t>(20, all.rows.size()));
      for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["score"], all.rows[i].score) << "port " << port << " row " << i;
        EXPECT_EQ(rows[i]["name"], store.player_by_id(all.rows[i].player_id)->name);
      }
      const int64_t me = store.player_by_key_hash(srv::key_hash(key))->id;
      const auto pos = std::find_if(all.rows.begin(), all.rows.end(),
                                    [&](const srv::RankEntry& e) { return e.player_id == me; });
      if (pos == all.rows.end() || pos - all.rows.begin() < 20) continue;
      EXPECT_EQ(t["me"]["rank"], pos - all.rows.begin() + 1) << "port " << port;
    }
  }
}

std::vector<std::string> make_players(int port, int n) {
  std::vector<std::string> keys;
  httplib::Client c("127.0.0.1", port);
  for (int i = 0; i < n; ++i) {
    auto res = c.Post("/hello", R"({"key":""})", "application/json");
    if (!res || res->status != 200) return {};
    keys.push_back(json::parse(res->body)["key"]);
  }
  return keys;
}

TEST(ManyProcesses, ShareOnePostgresAndRedisThroughKillsAndRestarts) {
  REQUIRE_SHARED_SERVICES();
  SharedServices& s = shared_services();
  ASSERT_TRUE(s.pg.create_database("processes"));
  std::vector<std::string> options = OPEN_LIMITS;
  options.push_back("--db=" + s.pg.url("processes"));
  options.push_back("--redis=" + s.redis.url() + "/1");
  std::vector<ServerProcess> servers(3);
  std::vector<int> ports;
  std::string error;
  for (ServerProcess& p : servers) {
    ASSERT_TRUE(p.start(options, error)) << error;
    ports.push_back(p.port());
  }
  const std::vector<std::string> keys = make_players(ports[1], 40);
  ASSERT_EQ(keys.size(), 40u);

  Load load(ports, keys);
  load.start();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));

  // kill -9 of one process mid-load; the clients carry on with the others.
  servers[0].kill_now();
  load.set_ports({ports[1], ports[2]});
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_TRUE(servers[0].start(options, error)) << error;
  ports[0] = servers[0].port();
  load.set_ports(ports);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));

  // kill -9 of Redis: it comes back empty, and the ranks are rebuilt from the record.
  s.redis.kill_now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(s.redis.run(error)) << error;
  EXPECT_TRUE(boards_answer(ports, 20)) << "the ranks did not come back";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // A PostgreSQL restart: 503 meanwhile, then the processes recover by themselves.
  s.pg.stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int port : ports) {
    int status = 0;
    get_json(port, "/health", &status);
    EXPECT_EQ(status, 503) << "port " << port;
    // The ranks are still in Redis, the names are not to be had: no board without them.
    get_json(port, "/top?period=all&key=" + keys[0], &status);
    EXPECT_EQ(status, 503) << "port " << port;
  }
  ASSERT_TRUE(s.pg.run(error)) << error;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  std::set<int> healthy;
  while (healthy.size() < ports.size() && Clock::now() < deadline) {
    for (int port : ports) {
      int status = 0;
      get_json(port, "/health", &status);
      if (status == 200) healthy.insert(port);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(healthy.size(), ports.size()) << "not every process recovered";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  load.stop();

  EXPECT_GT(load.statuses[503], 0) << "no 503 seen while PostgreSQL was down";
  for (int port : ports) EXPECT_GT(load.acks_by_port[port], 0) << "port " << port << " idle";
  ASSERT_TRUE(boards_answer(ports, 20));

  // Every acknowledged entry stored once, nothing stored that was not sent.
  srv::PgStorage store(s.pg.url("processes"));
  ASSERT_TRUE(store.open(error)) << error;
  std::map<int64_t, int> player_of;
  for (size_t i = 0; i < keys.size(); ++i)
    player_of[store.player_by_key_hash(srv::key_hash(keys[i]))->id] = static_cast<int>(i);
  std::map<std::string, int> copies;
  ASSERT_TRUE(store.scan_scores(INT64_MIN, INT64_MAX, [&](const srv::ScoreRecord& r) {
    ++copies[r.entry_id];
    auto it = load.sent.find(r.entry_id);
    ASSERT_NE(it, load.sent.end()) << "stored but never sent: " << r.entry_id;
    EXPECT_EQ(player_of[r.player_id], it->second.player);
    EXPECT_EQ(r.score, it->second.score);
  }));
  for (const auto& [id, n] : copies) EXPECT_EQ(n, 1) << id;
  for (const auto& [id, sent] : load.acknowledged)
    EXPECT_EQ(copies.count(id), 1u) << "lost: " << id;

  // Every process answers the same boards, and they are the oracle's.
  expect_boards_match(ports, store, keys);
  std::printf("many processes: %zu sent, %zu acknowledged, %zu stored; acknowledged by port:",
              load.sent.size(), load.acknowledged.size(), copies.size());
  for (int port : ports) std::printf(" %d", load.acks_by_port[port]);
  std::printf("; 503 answers %d, no answer %d\n", load.statuses[503], load.statuses[0]);
  for (ServerProcess& p : servers) EXPECT_EQ(p.stop(), 0);
}

// Redis out of reach but not restarted: it keeps its sets, without the entries committed
// meanwhile. Those answers are 503 (the entries are stored), and once Redis answers the sets
// are rebuilt, so they hold even the entry nobody sent again.
TEST(ManyProcesses, RanksAreRebuiltAfterRedisWasOutOfReach) {
  REQUIRE_SHARED_SERVICES();
  Harness h(pg_backend(), open_limits());
  const std::string a = h.new_player("Before"), b = h.new_player("During");
  const json entry_a = {{"key", a},     {"id", "entry-aaaaaaaaaaaaaaaa"},
                        {"score", 300}, {"wave", 10},
                        {"kills", 120}, {"revives", 0},
                        {"secs", 600},  {"final", true}};
  json entry_b = entry_a;
  entry_b["key"] = b;
  entry_b["id"] = "entry-bbbbbbbbbbbbbbbb";
  entry_b["score"] = 900;
  const Answer first = h.post("/score", entry_a);
  ASSERT_EQ(first.body.value("ok", false), true) << first.body.dump();

  shared_services().redis.pause();
  const Answer during = h.post("/score", entry_b);
  const Answer board = h.top("all", a);
  shared_services().redis.resume();
  EXPECT_EQ(during.status, 503);
  EXPECT_FALSE(during.retry_after.empty());
  EXPECT_EQ(board.status, 503);
  // Stored all the same.
  const auto pb = h.storage().player_by_key_hash(srv::key_hash(b));
  ASSERT_TRUE(pb);
  EXPECT_TRUE(h.storage().score_by_entry_id(pb->id, "entry-bbbbbbbbbbbbbbbb"));

  // Nobody sends entry-b again: the rebuild alone puts it on the board.
  Answer after;
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    after = h.top("all", a);
  } while ((after.status != 200 || after.body["total"] != 2) && Clock::now() < deadline);
  ASSERT_EQ(after.status, 200) << after.body.dump();
  EXPECT_EQ(after.body["total"], 2);
  EXPECT_EQ(after.body["rows"][0]["score"], 900);
  EXPECT_EQ(after.body["rows"][1]["me"], true);
}

int run_program(const std::vector<std::string>& args, std::string* out = nullptr) {
  std::string cmd = TARVOLINE_SERVER_BIN;
  for (const std::string& a : args) cmd += " '" + a + "'";
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[256];
  std::string text;
  while (fgets(buf, sizeof buf, p)) text += buf;
  if (out) *out = text;
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ManyProcesses, MigrateMovesASqliteDatabaseWithItsBoards) {
  REQUIRE_SHARED_SERVICES();
  SharedServices& s = shared_services();
  const std::string dir = temp_dir("migrate"), db = dir + "/scores.db";
  std::vector<std::string> sqlite_options = OPEN_LIMITS;
  sqlite_options.push_back("--db=" + db);
  ServerProcess lite;
  std::string error;
  ASSERT_TRUE(lite.start(sqlite_options, error)) << error;
  const std::vector<std::string> keys = make_players(lite.port(), 30);
  ASSERT_EQ(keys.size(), 30u);
  {
    Load load({lite.port()}, keys);
    load.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    load.stop();
    ASSERT_GT(load.acknowledged.size(), 30u);
  }
  httplib::Client c("127.0.0.1", lite.port());
  ASSERT_TRUE(
      c.Post("/ach", json{{"key", keys[0]}, {"ids", {"first_squash"}}}.dump(), "application/json"));
  ASSERT_EQ(lite.stop(), 0);

  ASSERT_TRUE(s.pg.create_database("migrated"));
  const std::string url = s.pg.url("migrated");
  std::string out;
  ASSERT_EQ(run_program({"migrate", "--from=" + db, "--to=" + url}, &out), 0) << out;
  // A second run (after an interruption, say) adds nothing.
  std::string again;
  ASSERT_EQ(run_program({"migrate", "--from=" + db, "--to=" + url}, &again), 0) << again;
  EXPECT_EQ(run_program({"migrate", "--from=" + db}), 2);

  ASSERT_TRUE(lite.start(sqlite_options, error)) << error;
  std::vector<std::string> pg_options = OPEN_LIMITS;
  pg_options.push_back("--db=" + url);
  pg_options.push_back("--redis=" + s.redis.url() + "/2");
  ServerProcess pg;
  ASSERT_TRUE(pg.start(pg_options, error)) << error;
  for (const std::string& key : keys) {
    for (const char* period : {"all", "week", "day"}) {
      const std::string target = std::string("/top?period=") + period + "&key=" + key;
      EXPECT_EQ(get_json(pg.port(), target), get_json(lite.port(), target)) << period;
    }
  }
  // The players, their keys and their achievements came along.
  const json hello =
      json::parse(httplib::Client("127.0.0.1", pg.port())
                      .Post("/hello", json{{"key", keys[0]}}.dump(), "application/json")
                      ->body);
  EXPECT_EQ(hello["ach"], json::array({"first_squash"}));
  // New players after the move get ids of their own.
  EXPECT_EQ(make_players(pg.port(), 2).size(), 2u);
  srv::PgStorage moved(url), copy_check(url);
  ASSERT_TRUE(moved.open(error));
  srv::SqliteStorage source(db);
  ASSERT_TRUE(source.open(error));
  int64_t in_pg = 0, in_lite = 0;
  moved.scan_scores(INT64_MIN, INT64_MAX, [&](const srv::ScoreRecord&) { ++in_pg; });
  source.scan_scores(INT64_MIN, INT64_MAX, [&](const srv::ScoreRecord&) { ++in_lite; });
  EXPECT_EQ(in_pg, in_lite);
  std::printf("migrate: %s", out.c_str());
  EXPECT_EQ(pg.stop(), 0);
  EXPECT_EQ(lite.stop(), 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Asked to, rebuild-ranks empties the shared ranks and fills them again from the record: a row
// Redis holds that no stored entry backs (a restored backup, say) goes.
TEST(ManyProcesses, RebuildRanksDropsWhatTheRecordDoesNotHold) {
  REQUIRE_SHARED_SERVICES();
  SharedServices& s = shared_services();
  ASSERT_TRUE(s.pg.create_database("rebuild"));
  const std::string db = "--db=" + s.pg.url("rebuild"), redis = "--redis=" + s.redis.url() + "/4";
  std::vector<std::string> options = OPEN_LIMITS;
  options.push_back(db);
  options.push_back(redis);
  ServerProcess server;
  std::string error;
  ASSERT_TRUE(server.start(options, error)) << error;
  const std::vector<std::string> keys = make_players(server.port(), 3);
  ASSERT_EQ(keys.size(), 3u);
  httplib::Client c("127.0.0.1", server.port());
  for (size_t i = 0; i < keys.size(); ++i) {
    const json e = {{"key", keys[i]},
                    {"id", "rebuild-entry-" + std::to_string(i) + "-xyz"},
                    {"score", 100 * (i + 1)},
                    {"wave", 5},
                    {"kills", 40},
                    {"revives", 0},
                    {"secs", 200},
                    {"final", true}};
    auto res = c.Post("/score", e.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200);
  }
  // A row of a player the record does not have, straight into Redis.
  {
    const timeval tv{1, 0};
    redisContext* r = redisConnectWithTimeout("127.0.0.1", std::stoi(s.redis.url().substr(18)), tv);
    ASSERT_TRUE(r && !r->err);
    const srv::RankEntry ghost{999999, 5000, 9, 1};
    const std::string member = srv::RedisRanks::member(ghost);
    for (const char* cmd : {"AUTH %s", "SELECT 4"}) {
      auto* reply = static_cast<redisReply*>(redisCommand(r, cmd, s.redis.password().c_str()));
      ASSERT_TRUE(reply && reply->type != REDIS_REPLY_ERROR);
      freeReplyObject(reply);
    }
    freeReplyObject(redisCommand(r, "ZADD tarvoline:z:all 0 %s", member.c_str()));
    freeReplyObject(redisCommand(r, "HSET tarvoline:h:all 999999 %s", member.c_str()));
    redisFree(r);
  }
  EXPECT_EQ(get_json(server.port(), "/top?period=all&key=")["total"], 4);
  std::string out;
  ASSERT_EQ(run_program({"rebuild-ranks", db, redis}, &out), 0) << out;
  const json board = get_json(server.port(), "/top?period=all&key=" + keys[0]);
  EXPECT_EQ(board["total"], 3);
  EXPECT_EQ(board["rows"][0]["score"], 300);
  EXPECT_EQ(board["rows"][2]["me"], true);
  EXPECT_EQ(run_program({"rebuild-ranks", db}), 2);
  EXPECT_EQ(server.stop(), 0);
}

// Start-up refuses a database written by a newer service, and a mode without its partner.
TEST(ManyProcesses, StartRefusesANewerSchemaAndAHalfSetup) {
  REQUIRE_SHARED_SERVICES();
  SharedServices& s = shared_services();
  ASSERT_TRUE(s.pg.create_database("newer"));
  std::string error;
  {
    srv::PgStorage store(s.pg.url("newer"));
    ASSERT_TRUE(store.open(error)) << error;
  }
  PGconn* c = PQconnectdb(s.pg.url("newer").c_str());
  PQclear(PQexec(c, "INSERT INTO schema_version VALUES (99)"));
  PQfinish(c);
  srv::PgStorage store(s.pg.url("newer"));
  EXPECT_FALSE(store.open(error));
  EXPECT_NE(error.find("99"), std::string::npos) << error;

  std::string out;
  EXPECT_EQ(
      run_program({"--port=0", "--db=" + s.pg.url("newer"), "--redis=" + s.redis.url()}, &out), 1);
  // Neither the URL nor the password is repeated.
  EXPECT_EQ(out.find(s.pg.password()), std::string::npos) << out;
  EXPECT_EQ(out.find(s.pg.url("newer")), std::string::npos) << out;
  EXPECT_EQ(run_program({"--port=0", "--db=" + s.pg.url("newer")}), 2);
  EXPECT_EQ(run_program({"--port=0", "--redis=" + s.redis.url()}), 2);
}

}  // namespace
}  // namespace srvtest
