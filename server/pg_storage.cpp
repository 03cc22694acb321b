/*
 * Keeps players, scores and achievements in PostgreSQL through libpq, over a pool of connections
 * that threads share. A storage method borrows a connection through Lease, runs its statements on
 * it, reads the rows through Result, and hands the connection back when the Lease ends. open() has
 * to come first, since it creates or upgrades the tables that the prepared statements name.
 * Whether a call failed for want of the store, and not because of its data, is left in the
 * thread-local call_failed, which last_call_failed() reads on the same thread.
 */
#include "server/pg_storage.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

namespace srv {
namespace {

// Set by each call for the calling thread: true when the store could not be reached.
thread_local bool call_failed = false;

// params is the number of placeholders in sql. A caller of Conn::run must pass a list of the same
// length, since the server refuses to run a prepared statement with another number of parameters.
struct Statement {
  const char* name;
  const char* sql;
  int params;
};

// Every statement the store runs, prepared on each connection when it connects.
constexpr Statement PLAYER_BY_HASH = {"player_by_hash",
                                      "SELECT id, name, name_key, created_ms, os, lang, version, "
                                      "seen_ms FROM players WHERE key_hash = $1",
                                      1};
// Selects the same columns in the same order as PLAYER_BY_HASH, because read_player reads both by
// position. A column added to one has to go into the other and into read_player.
constexpr Statement PLAYER_BY_ID = {"player_by_id",
                                    "SELECT id, name, name_key, created_ms, os, lang, version, "
                                    "seen_ms FROM players WHERE id = $1",
                                    1};
constexpr Statement CREATE_PLAYER = {
    "create_player",
    "INSERT INTO players (key_hash, name, name_key, created_ms, os, lang, version, seen_ms) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id",
    8};
// A field the greeting left out (NULL) keeps the stored one.
constexpr Statement GREET = {"greet",
                             "UPDATE players SET os = COALESCE($2, os), lang = COALESCE($3, "
                             "lang), version = COALESCE($4, version), seen_ms = $5 WHERE id = $1",
                             5};
// Players with no platform stored and those with an empty one form one group, named by the empty
// string. The largest count comes first, which platform_metrics relies on to pick the platforms it
// labels; equal counts are ordered by name. A player whose seen_ms is NULL fails the comparison
// and is not counted.
constexpr Statement PLATFORMS = {
    "platforms",
    "SELECT COALESCE(os, ''), COUNT(*) AS n FROM players WHERE seen_ms >= $1 "
    "GROUP BY COALESCE(os, '') ORDER BY n DESC, 1",
    1};
// Only a clash on the id is passed over. A key hash or name key that another id already holds
// still raises an error, so import_player returns false and the migration stops instead of mixing
// two sets of players.
constexpr Statement IMPORT_PLAYER = {
    "import_player",
    "INSERT INTO players (id, key_hash, name, name_key, created_ms, os, lang, version, seen_ms) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (id) DO NOTHING",
    9};
constexpr Statement RENAME = {"rename", "UPDATE players SET name = $2, name_key = $3 WHERE id = $1",
                              3};
// A whole group in one statement: the rows come as one JSON array (a parameter, never SQL).
constexpr Statement INSERT_SCORES = {
    "insert_scores",
    "INSERT INTO scores (player_id, entry_id, score, wave, kills, revives, secs, final, at_ms) "
    "SELECT player_id, entry_id, score, wave, kills, revives, secs, final, at_ms "
    "FROM jsonb_to_recordset($1::jsonb) AS x(n int, player_id bigint, entry_id text, score "
    "bigint, wave bigint, kills bigint, revives bigint, secs bigint, final boolean, at_ms bigint) "
    "ORDER BY n ON CONFLICT (player_id, entry_id) DO NOTHING RETURNING player_id, entry_id",
    1};
constexpr Statement SCORE_BY_ENTRY = {
    "score_by_entry",
    "SELECT player_id, entry_id, score, wave, kills, revives, secs, final, at_ms FROM scores "
    "WHERE player_id = $1 AND entry_id = $2",
    2};
// The range takes in $1 and leaves out $2, the same half-open form as Period. Ordering by seq
// gives the entries as they were stored. read_score depends on the column order here and in
// SCORE_BY_ENTRY.
constexpr Statement SCAN = {
    "scan",
    "SELECT player_id, entry_id, score, wave, kills, revives, secs, final, at_ms FROM scores "
    "WHERE at_ms >= $1 AND at_ms < $2 ORDER BY seq",
    2};
// unnest makes one row of each array element, so one prepared statement serves lists of different
// lengths. An achievement the player already has is skipped through the primary key.
constexpr Statement ADD_ACH = {
    "add_ach",
    "INSERT INTO achievements (player_id, ach) SELECT $1, a FROM unnest($2::text[]) AS a "
    "ON CONFLICT DO NOTHING",
    2};
constexpr Statement ACH_OF = {"ach_of",
                              "SELECT ach FROM achievements WHERE player_id = $1 ORDER BY ach", 1};
constexpr Statement PLAYERS = {"players", "SELECT COUNT(*) FROM players", 0};
constexpr Statement ACH_COUNTS = {
    "ach_counts", "SELECT ach, COUNT(*) FROM achievements GROUP BY ach ORDER BY ach", 0};
// best keeps one row for each player: the highest score, and of equal scores the earliest. The
// rank is one more than the number of players ahead of me; equal scores go to the earlier time,
// and equal times to the smaller id. With 900, then 800 at time 1 and 800 at time 2, the last
// player has two ahead and gets rank 3.
constexpr Statement RANK_BY_QUERY = {
    "rank_by_query",
    "WITH best AS MATERIALIZED (SELECT DISTINCT ON (player_id) player_id, score, at_ms FROM "
    "scores WHERE at_ms >= $1 AND at_ms < $2 ORDER BY player_id, score DESC, at_ms, seq), "
    "me AS MATERIALIZED (SELECT score, at_ms FROM best WHERE player_id = $3) "
    "SELECT COUNT(*) + 1 FROM best, me WHERE best.score > me.score OR (best.score = me.score "
    "AND (best.at_ms < me.at_ms OR (best.at_ms = me.at_ms AND best.player_id < $3)))",
    3};

// prepare_all() goes through this list. A statement left out of it would compile, but running it
// by name would fail on the server.
constexpr const Statement* STATEMENTS[] = {
    &PLAYER_BY_HASH, &PLAYER_BY_ID, &CREATE_PLAYER, &GREET,          &PLATFORMS,
    &IMPORT_PLAYER,  &RENAME,       &INSERT_SCORES, &SCORE_BY_ENTRY, &SCAN,
    &ADD_ACH,        &ACH_OF,       &PLAYERS,       &ACH_COUNTS,     &RANK_BY_QUERY};

// The constraint names matter to the code: create_player and rename_player compare the name in an
// error with players_name_key_unique to tell a taken name from other failures. Renaming that
// constraint would turn taken names into plain failures.
constexpr const char* SCHEMA_V1 = R"sql(
CREATE TABLE IF NOT EXISTS players (
  id BIGSERIAL PRIMARY KEY,
  key_hash TEXT NOT NULL CONSTRAINT players_key_hash_unique UNIQUE,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL CONSTRAINT players_name_key_unique UNIQUE,
  created_ms BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS scores (
  seq BIGSERIAL PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players(id),
  entry_id TEXT NOT NULL,
  score BIGINT NOT NULL,
  wave BIGINT NOT NULL,
  kills BIGINT NOT NULL,
  revives BIGINT NOT NULL,
  secs BIGINT NOT NULL,
  final BOOLEAN NOT NULL,
  at_ms BIGINT NOT NULL,
  CONSTRAINT scores_entry_unique UNIQUE (player_id, entry_id)
);
CREATE INDEX IF NOT EXISTS scores_at ON scores (at_ms);
CREATE TABLE IF NOT EXISTS achievements (
  player_id BIGINT NOT NULL REFERENCES players(id),
  ach TEXT NOT NULL,
  PRIMARY KEY (player_id, ach)
);
)sql";

// Version 2: each player's last greeting, and when it was seen.
constexpr const char* SCHEMA_V2 = R"sql(
ALTER TABLE players ADD COLUMN IF NOT EXISTS os TEXT;
ALTER TABLE players ADD COLUMN IF NOT EXISTS lang TEXT;
ALTER TABLE players ADD COLUMN IF NOT EXISTS version TEXT;
ALTER TABLE players ADD COLUMN IF NOT EXISTS seen_ms BIGINT;
CREATE INDEX IF NOT EXISTS players_seen ON players (seen_ms);
)sql";

// Raising SCHEMA_VERSION stops the build here until this line is changed too. The new step also
// has to be added to the chain in open(), and the number in RECORD_VERSION raised with it.
static_assert(PgStorage::SCHEMA_VERSION == 2, "a new schema version needs its step here");
constexpr const char* RECORD_VERSION = "INSERT INTO schema_version VALUES (2)";

// The advisory lock that makes one process at a time create or migrate the schema.
constexpr const char* MIGRATION_LOCK = "SELECT pg_advisory_xact_lock(7305146771)";

// One result, cleared when it leaves the scope.
class Result {
 public:
  // Takes ownership of r. It may be null, for instance when a command could not be sent; PQclear
  // accepts that, and status() then reports a fatal error.
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  ExecStatusType status() const { return r_ ? PQresultStatus(r_) : PGRES_FATAL_ERROR; }
  bool rows() const { return status() == PGRES_TUPLES_OK; }
  // A command without rows, such as an UPDATE, ends as COMMAND_OK, while a SELECT or an INSERT
  // with RETURNING gives TUPLES_OK. rows() is the stricter test, for callers that go on to read
  // columns.
  bool done() const { return status() == PGRES_COMMAND_OK || status() == PGRES_TUPLES_OK; }
  int count() const { return r_ ? PQntuples(r_) : 0; }
  std::string text(int row, int col) const {
    return std::string(PQgetvalue(r_, row, col), static_cast<size_t>(PQgetlength(r_, row, col)));
  }
  // For a NULL libpq returns an empty string, which strtoll reads as 0. A player without a seen_ms
  // therefore gets a greeting time of 0, and import_player turns that 0 back into NULL.
  int64_t i64(int row, int col) const {
    return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10);
  }
  bool boolean(int row, int col) const { return PQgetvalue(r_, row, col)[0] == 't'; }
  std::optional<std::string> maybe_text(int row, int col) const {
    if (PQgetisnull(r_, row, col)) return std::nullopt;
    return text(row, col);
  }
  std::string sqlstate() const {
    // An error made by libpq itself, such as a lost connection, carries no SQLSTATE. The empty
    // string returned for it makes Lease::failed count it as a failure of the store.
    const char* s = r_ ? PQresultErrorField(r_, PG_DIAG_SQLSTATE) : nullptr;
    return s ? s : "";
  }
  std::string constraint() const {
    const char* s = r_ ? PQresultErrorField(r_, PG_DIAG_CONSTRAINT_NAME) : nullptr;
    return s ? s : "";
  }
  PGresult* get() const { return r_; }

 private:
  PGresult* r_;
};

Player read_player(const Result& r, int row) {
  Player p{r.i64(row, 0), r.text(row, 1), r.text(row, 2), r.i64(row, 3), {}};
  p.greeting = {r.maybe_text(row, 4), r.maybe_text(row, 5), r.maybe_text(row, 6), r.i64(row, 7)};
  return p;
}

ScoreRecord read_score(const Result& r, int row) {
  ScoreRecord s;
  s.player_id = r.i64(row, 0);
  s.entry_id = r.text(row, 1);
  s.score = r.i64(row, 2);
  s.wave = r.i64(row, 3);
  s.kills = r.i64(row, 4);
  s.revives = r.i64(row, 5);
  s.secs = r.i64(row, 6);
  s.final = r.boolean(row, 7);
  s.at_ms = r.i64(row, 8);
  return s;
}

// A text array literal of plain ids, each quoted; quotes and backslashes escaped.
std::string text_array(const std::vector<std::string>& items) {
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += '"';
    for (char c : items[i]) {
      // The ids a and b"c become {"a","b\"c"}. Since every item is quoted, a comma or brace inside
      // an id does not split the array, and the word null stays a text.
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

}  // namespace

// One connection and the statements prepared on it.
class PgStorage::Conn {
 public:
  // Owns c even when connecting failed: libpq still returns an object then, which holds the error
  // message and has to be finished like any other.
  explicit Conn(PGconn* c) : c_(c) {}
  ~Conn() { PQfinish(c_); }
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  bool broken() const { return PQstatus(c_) != CONNECTION_OK; }
  const char* error() const { return PQerrorMessage(c_); }

  PGresult* exec(const char* sql) { return PQexec(c_, sql); }
  // An empty parameter is sent as NULL.
  PGresult* run(const Statement& st, const std::vector<std::optional<std::string>>& params) {
    // The pointers lead into the strings of params, which live until the call is over. The null
    // lengths and formats say that each value is text ended by a zero byte, and the last 0 asks
    // for text results, which is the form Result parses.
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    return PQexecPrepared(c_, st.name, static_cast<int>(values.size()), values.data(), nullptr,
                          nullptr, 0);
  }
  // Sends the statement without waiting for rows. Single-row mode has to be set straight after
  // sending, before the first next(). The caller must then call next() until it returns null, or
  // the connection cannot take another command.
  bool send(const Statement& st, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    return PQsendQueryPrepared(c_, st.name, static_cast<int>(values.size()), values.data(), nullptr,
                               nullptr, 0) == 1 &&
           PQsetSingleRowMode(c_) == 1;
  }
  PGresult* next() { return PQgetResult(c_); }

  bool prepare_all() {
    for (const Statement* st : STATEMENTS) {
      // Prepared statements belong to one session, so a new connection knows none of them.
      Result r(PQprepare(c_, st->name, st->sql, st->params, nullptr));
      if (r.status() != PGRES_COMMAND_OK) return false;
    }
    return true;
  }

 private:
  PGconn* c_;
};

// A connection borrowed for one call: given back when it still works, else dropped (and the
// call marked as failed for want of the store).
class PgStorage::Lease {
 public:
  // Also clears what an earlier call on this thread left in call_failed. take() may have to
  // connect, so building a Lease can block.
  explicit Lease(PgStorage& s) : s_(s), c_(s.take()) { call_failed = c_ == nullptr; }
  ~Lease() {
    if (!c_) return;
    // A pooled connection is not tested when it is borrowed, so one that died while idle is
    // noticed here, after its statement has failed. This runs once the method has worked out its
    // result, so last_call_failed() has to be asked after the method returns.
    if (c_->broken()) {
      call_failed = true;
      // One broken connection: the server went away, and the idle ones went with it.
      s_.drop_idle();
      return;
    }
    s_.give_back(std::move(c_));
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  explicit operator bool() const { return c_ != nullptr; }
  Conn* operator->() { return c_.get(); }

  // A statement failed: a failure of the store unless the database refused the data.
  void failed(const Result& r) {
    const std::string state = r.sqlstate();
    // SQLSTATE class 23 is a broken constraint, such as 23505 for a duplicate key: the database is
    // up and has answered. Other errors, and those without a code, mark the call as failed.
    if (state.rfind("23", 0) != 0) call_failed = true;
  }

 private:
  PgStorage& s_;
  std::unique_ptr<Conn> c_;
};

PgStorage::PgStorage(std::string url, size_t pool) : url_(std::move(url)), pool_size_(pool) {}
PgStorage::~PgStorage() = default;

std::unique_ptr<PgStorage::Conn> PgStorage::take(std::string* error) {
  {
    // The lock covers only the look into the pool, so a slow connect below does not hold up other
    // threads. An empty pool leads to a new connection and not to a wait: pool_size_ limits the
    // idle connections, not those in use.
    std::lock_guard lock(pool_mutex_);
    if (!pool_.empty()) {
      auto c = std::move(pool_.back());
      pool_.pop_back();
      return c;
    }
  }
  // Keywords before the URL are defaults the URL may override.
  const char* keys[] = {"connect_timeout", "application_name", "options", "dbname", nullptr};
  const char* values[] = {"5", "tarvoline-server", "-c client_min_messages=warning", url_.c_str(),
                          nullptr};
  // The last argument lets libpq expand dbname as a connection string; with 0 the whole URL would
  // be taken for the name of a database.
  auto c = std::make_unique<Conn>(PQconnectdbParams(keys, values, 1));
  if (c->broken()) {
    // libpq's message names the host and the reason, never the password.
    if (error) *error = c->error();
    return nullptr;
  }
  // With this set, COMMIT returns only after the server has flushed its log, even where the
  // server's own default is off. The setting lasts for the session, so it is made once for each
  // connection.
  Result sync(c->exec("SET synchronous_commit = on"));
  if (!sync.done() || !c->prepare_all()) {
    if (error) *error = c->error();
    return nullptr;
  }
  return c;
}

void PgStorage::drop_idle() {
  // Declared before the lock so that it is destroyed after it: the connections are closed once the
  // mutex is free, and other threads do not wait for that.
  std::vector<std::unique_ptr<Conn>> idle;
  std::lock_guard lock(pool_mutex_);
  idle.swap(pool_);
}

void PgStorage::give_back(std::unique_ptr<Conn> c) {
  std::lock_guard lock(pool_mutex_);
  // When the pool is full, c is not moved from and its connection closes as the parameter goes
  // away.
  if (pool_.size() < pool_size_) pool_.push_back(std::move(c));
}

bool PgStorage::open(std::string& error) {
  // The schema first, on a plain connection (the statements need the tables).
  const char* keys[] = {"connect_timeout", "application_name", "options", "dbname", nullptr};
  const char* values[] = {"5", "tarvoline-server", "-c client_min_messages=warning", url_.c_str(),
                          nullptr};
  Conn c(PQconnectdbParams(keys, values, 1));
  if (c.broken()) {
    error = c.error();
    return false;
  }
  // Runs one command and puts the reason in error if it fails. A ROLLBACK that succeeds leaves
  // error alone, so the first reason survives the clean-up.
  auto step = [&](const char* sql) {
    Result r(c.exec(sql));
    if (!r.done()) error = c.error();
    return r.done();
  };
  // The lock comes before the first table is touched and is held until the transaction ends. A
  // second process starting at the same time waits here, then reads the version the first one
  // committed and finds nothing left to do.
  if (!step("BEGIN") || !step(MIGRATION_LOCK) ||
      !step("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) {
    step("ROLLBACK");
    return false;
  }
  int64_t version = 0;
  {
    Result r(c.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version"));
    if (!r.rows() || r.count() != 1) {
      error = c.error();
      step("ROLLBACK");
      return false;
    }
    // The highest recorded number counts. A database at version 1 skips SCHEMA_V1, runs SCHEMA_V2
    // and gains a row with 2; one at version 2 runs no step.
    version = r.i64(0, 0);
  }
  if (version > SCHEMA_VERSION) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "the database has schema version %lld; this service knows %d",
                  static_cast<long long>(version), SCHEMA_VERSION);
    error = buf;
    step("ROLLBACK");
    return false;
  }
  // Version 0 is a new database; every step still missing runs in this transaction.
  if ((version < 1 && !step(SCHEMA_V1)) || (version < 2 && !step(SCHEMA_V2)) ||
      (version < SCHEMA_VERSION && !step(RECORD_VERSION))) {
    // PostgreSQL undoes table changes with the transaction, so a failed upgrade leaves the old
    // tables and the old version in place.
    step("ROLLBACK");
    return false;
  }
  if (!step("COMMIT")) return false;
  // Taking a connection prepares every statement against the finished tables, so one that does not
  // fit them shows at start and not in a request. The connection is then offered to the pool.
  auto first = take(&error);
  if (!first) return false;
  give_back(std::move(first));
  return true;
}

bool PgStorage::healthy() {
  Lease c(*this);
  if (!c) return false;
  Result r(c->exec("SELECT 1"));
  if (!r.rows()) c.failed(r);
  return r.rows();
}

bool PgStorage::last_call_failed() {
  return call_failed;
}

std::optional<Player> PgStorage::player_by_key_hash(const std::string& key_hash) {
  Lease c(*this);
  if (!c) return std::nullopt;
  Result r(c->run(PLAYER_BY_HASH, {key_hash}));
  if (!r.rows()) c.failed(r);
  // An unknown key and a failed query both give an empty result; last_call_failed() tells them
  // apart.
  if (!r.rows() || r.count() != 1) return std::nullopt;
  return read_player(r, 0);
}

std::optional<Player> PgStorage::player_by_id(int64_t id) {
  Lease c(*this);
  if (!c) return std::nullopt;
  Result r(c->run(PLAYER_BY_ID, {std::to_string(id)}));
  if (!r.rows()) c.failed(r);
  if (!r.rows() || r.count() != 1) return std::nullopt;
  return read_player(r, 0);
}

NameResult PgStorage::create_player(const std::string& key_hash, const std::string& name,
                                    const std::string& name_key, int64_t now_ms,
                                    const Greeting& greeting, Player& out) {
  Lease c(*this);
  if (!c) return NameResult::failed;
  Result r(
      c->run(CREATE_PLAYER, {key_hash, name, name_key, std::to_string(now_ms), greeting.os,
                             greeting.lang, greeting.version, std::to_string(greeting.at_ms)}));
  if (r.rows() && r.count() == 1) {
    out = {r.i64(0, 0), name, name_key, now_ms, greeting};
    return NameResult::ok;
  }
  c.failed(r);
  // A name already in use is a broken constraint, so call_failed stays false for it. A clash on
  // the key hash gives failed, also with call_failed false.
  return r.constraint() == "players_name_key_unique" ? NameResult::taken : NameResult::failed;
}

NameResult PgStorage::rename_player(int64_t id, const std::string& name,
                                    const std::string& name_key) {
  Lease c(*this);
  if (!c) return NameResult::failed;
  Result r(c->run(RENAME, {std::to_string(id), name, name_key}));
  // An UPDATE that matches no row still succeeds. The number of changed rows, which libpq gives as
  // text, shows whether the player exists: "0" for an unknown id is returned as failed.
  if (r.done())
    return std::strcmp(PQcmdTuples(r.get()), "1") == 0 ? NameResult::ok : NameResult::failed;
  c.failed(r);
  return r.constraint() == "players_name_key_unique" ? NameResult::taken : NameResult::failed;
}

bool PgStorage::record_greeting(int64_t player_id, const Greeting& greeting) {
  Lease c(*this);
  if (!c) return false;
  Result r(c->run(GREET, {std::to_string(player_id), greeting.os, greeting.lang, greeting.version,
                          std::to_string(greeting.at_ms)}));
  if (!r.done()) {
    c.failed(r);
    return false;
  }
  return std::strcmp(PQcmdTuples(r.get()), "1") == 0;
}

std::optional<PlatformCounts> PgStorage::platforms_seen(int64_t since_ms) {
  Lease c(*this);
  if (!c) return std::nullopt;
  Result r(c->run(PLATFORMS, {std::to_string(since_ms)}));
  if (!r.rows()) {
    c.failed(r);
    return std::nullopt;
  }
  PlatformCounts out;
  for (int i = 0; i < r.count(); ++i) out.emplace_back(r.text(i, 0), r.i64(i, 1));
  return out;
}

std::optional<std::vector<CommitOutcome>> PgStorage::commit_scores(
    const std::vector<ScoreRecord>& group) {
  Lease c(*this);
  if (!c) return std::nullopt;
  nlohmann::json rows = nlohmann::json::array();
  for (size_t i = 0; i < group.size(); ++i) {
    const ScoreRecord& e = group[i];
    // The place in the group, by which INSERT_SCORES orders the rows. seq then follows the order
    // of the group, and of two entries with the same id the first is the one stored.
    rows.push_back({{"n", i},
                    {"player_id", e.player_id},
                    {"entry_id", e.entry_id},
                    {"score", e.score},
                    {"wave", e.wave},
                    {"kills", e.kills},
                    {"revives", e.revives},
                    {"secs", e.secs},
                    {"final", e.final},
                    {"at_ms", e.at_ms}});
  }
  auto fail = [&](const Result& r) -> std::optional<std::vector<CommitOutcome>> {
    // The message is printed before the ROLLBACK because that command replaces the connection's
    // error text. Without the ROLLBACK the connection would return to the pool inside a broken
    // transaction and refuse the next caller's statements.
    c.failed(r);
    std::fprintf(stderr, "server: postgresql: a group of %zu entries was not stored: %s",
                 group.size(), c->error());
    Result rollback(c->exec("ROLLBACK"));
    return std::nullopt;
  };
  Result begin(c->exec("BEGIN"));
  if (!begin.done()) return fail(begin);
  // The replace handler puts a substitute character for bytes that are not UTF-8; by default
  // dump() throws on them. An empty group is sent as [] and gives no rows and no outcomes.
  Result inserted(
      c->run(INSERT_SCORES, {rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}));
  if (!inserted.rows()) return fail(inserted);
  // What went in, by (player, entry id); the first of repeats within the group is the one stored.
  std::unordered_map<std::string, int> fresh;
  for (int i = 0; i < inserted.count(); ++i)
    fresh[inserted.text(i, 0) + ":" + inserted.text(i, 1)] = 1;
  std::vector<CommitOutcome> out;
  out.reserve(group.size());
  std::unordered_map<std::string, ScoreRecord> stored;
  // Outcomes come in the order of the group, true marking an entry that was already there. Take
  // (7,a), (7,a), (7,b), with 7:b stored earlier: the INSERT returns only 7:a. The first gives
  // false; the second finds its mark at 0 and gives true with the first one's values; the third
  // reads the old row and gives true with that. A repeat sent with other numbers thus gets back
  // the stored ones.
  for (const ScoreRecord& e : group) {
    const std::string id = std::to_string(e.player_id) + ":" + e.entry_id;
    auto f = fresh.find(id);
    if (f != fresh.end() && f->second == 1) {
      f->second = 0;
      stored[id] = e;
      out.push_back({false, e});
      continue;
    }
    auto s = stored.find(id);
    if (s == stored.end()) {
      Result q(c->run(SCORE_BY_ENTRY, {std::to_string(e.player_id), e.entry_id}));
      if (!q.rows() || q.count() != 1) return fail(q);
      // Kept in the map so that a further repeat in this group needs no second query.
      s = stored.emplace(id, read_score(q, 0)).first;
    }
    out.push_back({true, s->second});
  }
  // The outcomes go out only after the commit has succeeded, so a caller is not told of entries
  // that were rolled back.
  Result commit(c->exec("COMMIT"));
  if (!commit.done()) return fail(commit);
  return out;
}

std::optional<ScoreRecord> PgStorage::score_by_entry_id(int64_t player_id,
                                                        const std::string& entry_id) {
  Lease c(*this);
  if (!c) return std::nullopt;
  Result r(c->run(SCORE_BY_ENTRY, {std::to_string(player_id), entry_id}));
  if (!r.rows()) c.failed(r);
  if (!r.rows() || r.count() != 1) return std::nullopt;
  return read_score(r, 0);
}

bool PgStorage::scan_scores(int64_t from_ms, int64_t to_ms,
                            const std::function<void(const ScoreRecord&)>& fn) {
  Lease c(*this);
  if (!c) return false;
  // Row by row, so a board of millions never sits in memory whole.
  if (!c->send(SCAN, {std::to_string(from_ms), std::to_string(to_ms)})) {
    call_failed = true;
    return false;
  }
  bool ok = true;
  // The loop runs to the null even after an error, since the connection takes no new command
  // before its results are used up. Rows arrive one by one and an empty TUPLES_OK result ends
  // them. After an error fn may already have had some rows, so on false the caller must not take
  // them for the whole range.
  for (PGresult* raw; (raw = c->next()) != nullptr;) {
    Result r(raw);
    if (r.status() == PGRES_SINGLE_TUPLE) {
      fn(read_score(r, 0));
    } else if (r.status() != PGRES_TUPLES_OK) {
      c.failed(r);
      ok = false;
    }
  }
  return ok;
}

bool PgStorage::add_achievements(int64_t player_id, const std::vector<std::string>& ids) {
  if (ids.empty()) return true;
  Lease c(*this);
  if (!c) return false;
  Result r(c->run(ADD_ACH, {std::to_string(player_id), text_array(ids)}));
  if (!r.done()) c.failed(r);
  return r.done();
}

std::vector<std::string> PgStorage::achievements_of(int64_t player_id) {
  std::vector<std::string> out;
  Lease c(*this);
  if (!c) return out;
  Result r(c->run(ACH_OF, {std::to_string(player_id)}));
  if (!r.rows()) c.failed(r);
  // A failed query has no rows, so the list is empty as for a player without achievements;
  // last_call_failed() tells the two apart.
  for (int i = 0; i < r.count(); ++i) out.push_back(r.text(i, 0));
  return out;
}

std::optional<AchStats> PgStorage::achievement_stats() {
  Lease c(*this);
  if (!c) return std::nullopt;
  Result players(c->run(PLAYERS, {}));
  Result counts(c->run(ACH_COUNTS, {}));
  if (!players.rows() || !counts.rows() || players.count() != 1) {
    c.failed(players.rows() ? counts : players);
    return std::nullopt;
  }
  AchStats stats;
  stats.players = players.i64(0, 0);
  for (int i = 0; i < counts.count(); ++i)
    stats.counts.emplace_back(counts.text(i, 0), counts.i64(i, 1));
  return stats;
}

bool PgStorage::import_player(const Player& p, const std::string& key_hash) {
  Lease c(*this);
  if (!c) return false;
  // A player never greeted since greetings were kept has no time seen either.
  const std::optional<std::string> seen =
      p.greeting.at_ms ? std::optional(std::to_string(p.greeting.at_ms)) : std::nullopt;
  Result r(c->run(IMPORT_PLAYER,
                  {std::to_string(p.id), key_hash, p.name, p.name_key, std::to_string(p.created_ms),
                   p.greeting.os, p.greeting.lang, p.greeting.version, seen}));
  // A player passed over because the id is already there counts as done, so a repeated migration
  // gets through.
  if (!r.done()) {
    c.failed(r);
    std::fprintf(stderr, "server: postgresql: player %lld not copied: %s",
                 static_cast<long long>(p.id), c->error());
  }
  return r.done();
}

bool PgStorage::finish_import() {
  Lease c(*this);
  if (!c) return false;
  // Imported rows bring their own ids and do not move the sequence, so without this a new player
  // could be given an id already in use. With 57 as the highest id the next player gets 58. The
  // floor of 1 is for an empty table, since the sequence does not accept 0.
  Result r(c->exec(
      "SELECT setval(pg_get_serial_sequence('players', 'id'), GREATEST(COALESCE(MAX(id), 0), 1)) "
      "FROM players"));
  if (!r.rows()) c.failed(r);
  return r.rows();
}

std::optional<int64_t> PgStorage::rank_by_query(int64_t from_ms, int64_t to_ms, int64_t player_id) {
  Lease c(*this);
  if (!c) return std::nullopt;
  Result r(c->run(RANK_BY_QUERY,
                  {std::to_string(from_ms), std::to_string(to_ms), std::to_string(player_id)}));
  if (!r.rows() || r.count() != 1) return std::nullopt;
  return r.i64(0, 0);
}

}  // namespace srv
