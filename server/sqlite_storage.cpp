/*
 * Keeps players, scores and achievements in one SQLite file. Writes share a single connection
 * behind write_mutex_, while reads borrow connections from a pool, so in WAL mode they go on
 * during a write. A background thread with its own connection moves the WAL into the database
 * file. open() must succeed before any other call, as it creates the writer connection and brings
 * the schema up to date. Statements are cached per connection and handled through a small scope
 * guard that resets them, and changes of several rows run in one transaction that is kept whole or
 * rolled back.
 */
#include "server/sqlite_storage.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <unordered_map>

namespace srv {

// A connection with its prepared statements, each prepared once and reset after every use.
struct SqliteStorage::Connection {
  // May be set even when opening failed: SQLite usually hands back a handle that carries the
  // error, and it has to be closed too.
  sqlite3* db = nullptr;
  // Keyed by the pointer, not the text. The SQL passed in must therefore be a literal or constant
  // that lives as long as the connection; a temporary buffer could later match another statement's
  // address.
  std::unordered_map<const char*, sqlite3_stmt*> statements;

  // Statements are finalised first, since sqlite3_close_v2 keeps a connection alive while any of
  // them remains.
  ~Connection() {
    for (auto& [sql, st] : statements) sqlite3_finalize(st);
    if (db) sqlite3_close_v2(db);
  }
  // Returns the shared statement for this SQL, so two live users of the same SQL on one connection
  // would disturb each other. A failure returns null and is not cached; the next call prepares
  // again.
  sqlite3_stmt* prepare(const char* sql) {
    auto it = statements.find(sql);
    if (it != statements.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "server: sqlite: cannot prepare a statement: %s\n", sqlite3_errmsg(db));
      return nullptr;
    }
    statements.emplace(sql, st);
    return st;
  }
  // Runs all statements in the text, separated by semicolons, and stops at the first error. The
  // schema steps depend on this.
  bool exec(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
};

namespace {

// Binds, steps and resets one statement; the reset happens whatever path leaves the scope.
class Stmt {
 public:
  // Does not own the statement, which stays in the connection's cache. Null is accepted, so test
  // the object before binding or stepping.
  explicit Stmt(sqlite3_stmt* st) : st_(st) {}
  ~Stmt() {
    if (st_) {
      // An unreset SELECT would keep its read snapshot open and hold back the checkpoint. Reset
      // leaves the bound values in place, hence the second call.
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
    }
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  explicit operator bool() const { return st_ != nullptr; }
  // Parameters count from 1 here, while the column readers below count from 0.
  Stmt& bind(int i, int64_t v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  Stmt& bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be bound.
    sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // An empty optional binds NULL.
  Stmt& bind(int i, const std::optional<std::string>& v) {
    if (!v) {
      sqlite3_bind_null(st_, i);
      return *this;
    }
    return bind(i, *v);
  }
  int step() { return sqlite3_step(st_); }
  int64_t i64(int col) const { return sqlite3_column_int64(st_, col); }
  std::string text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
    // The text is fetched before its size, since fetching may convert the value and change its
    // length. NULL reads as an empty string; use maybe_text() where the difference matters.
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, col))) : std::string();
  }
  std::optional<std::string> maybe_text(int col) const {
    // The type is asked before the text is read, because a conversion would make its answer
    // undefined.
    if (sqlite3_column_type(st_, col) == SQLITE_NULL) return std::nullopt;
    return text(col);
  }

 private:
  sqlite3_stmt* st_;
};

// The first schema; a new file gets it and then every later step, as an old file does.
constexpr const char* SCHEMA_V1 = R"sql(
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY,
  key_hash TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  created_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS scores (
  seq INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id),
  entry_id TEXT NOT NULL,
  score INTEGER NOT NULL,
  wave INTEGER NOT NULL,
  kills INTEGER NOT NULL,
  revives INTEGER NOT NULL,
  secs INTEGER NOT NULL,
  final INTEGER NOT NULL,
  at_ms INTEGER NOT NULL,
  UNIQUE (player_id, entry_id)
);
CREATE INDEX IF NOT EXISTS scores_at ON scores (at_ms);
CREATE TABLE IF NOT EXISTS achievements (
  player_id INTEGER NOT NULL REFERENCES players(id),
  ach TEXT NOT NULL,
  PRIMARY KEY (player_id, ach)
) WITHOUT ROWID;
)sql";

// Version 2: each player's last greeting, and when it was seen.
constexpr const char* SCHEMA_V2 = R"sql(
ALTER TABLE players ADD COLUMN os TEXT;
ALTER TABLE players ADD COLUMN lang TEXT;
ALTER TABLE players ADD COLUMN version TEXT;
ALTER TABLE players ADD COLUMN seen_ms INTEGER;
CREATE INDEX IF NOT EXISTS players_seen ON players (seen_ms);
)sql";

// The steps that bring a file from version i to i + 1, in order.
constexpr const char* SCHEMA_STEPS[] = {SCHEMA_V1, SCHEMA_V2};
// Adding a step without raising SCHEMA_VERSION, or the reverse, stops the build.
static_assert(std::size(SCHEMA_STEPS) == SqliteStorage::SCHEMA_VERSION);

// read_player() reads these columns by position, so this list, the one below and that function
// change together.
constexpr const char* SQL_PLAYER_BY_HASH =
    "SELECT id, name, name_key, created_ms, os, lang, version, seen_ms FROM players "
    "WHERE key_hash = ?1";
constexpr const char* SQL_PLAYER_BY_ID =
    "SELECT id, name, name_key, created_ms, os, lang, version, seen_ms FROM players WHERE id = ?1";
constexpr const char* SQL_CREATE_PLAYER =
    "INSERT INTO players (key_hash, name, name_key, created_ms, os, lang, version, seen_ms) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
// A field the greeting left out (NULL) keeps the stored one.
constexpr const char* SQL_GREET =
    "UPDATE players SET os = COALESCE(?2, os), lang = COALESCE(?3, lang), "
    "version = COALESCE(?4, version), seen_ms = ?5 WHERE id = ?1";
// Players without a stored os are grouped under the empty string. Largest group first; equal
// counts are ordered by the first column, the os.
constexpr const char* SQL_PLATFORMS =
    "SELECT COALESCE(os, ''), COUNT(*) AS n FROM players WHERE seen_ms >= ?1 "
    "GROUP BY COALESCE(os, '') ORDER BY n DESC, 1";
constexpr const char* SQL_RENAME = "UPDATE players SET name = ?2, name_key = ?3 WHERE id = ?1";
// Only a repeat of the same player and entry id is passed over silently, with zero rows changed.
// Any other broken constraint, such as an unknown player, still fails the statement.
constexpr const char* SQL_INSERT_SCORE =
    "INSERT INTO scores (player_id, entry_id, score, wave, kills, revives, secs, final, at_ms) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT (player_id, entry_id) DO NOTHING";
constexpr const char* SQL_SCORE_BY_ENTRY =
    "SELECT player_id, entry_id, score, wave, kills, revives, secs, final, at_ms FROM scores "
    "WHERE player_id = ?1 AND entry_id = ?2";
// The start is included and the end is not. Ordering by seq returns the entries in the order they
// were inserted.
constexpr const char* SQL_SCAN =
    "SELECT player_id, entry_id, score, wave, kills, revives, secs, final, at_ms FROM scores "
    "WHERE at_ms >= ?1 AND at_ms < ?2 ORDER BY seq";
constexpr const char* SQL_ADD_ACH =
    "INSERT INTO achievements (player_id, ach) VALUES (?1, ?2) ON CONFLICT DO NOTHING";
constexpr const char* SQL_ACH_OF = "SELECT ach FROM achievements WHERE player_id = ?1 ORDER BY ach";
constexpr const char* SQL_PLAYERS = "SELECT COUNT(*) FROM players";
constexpr const char* SQL_ACH_COUNTS =
    "SELECT ach, COUNT(*) FROM achievements GROUP BY ach ORDER BY ach";
// Takes the write lock at once. A plain BEGIN would take it at the first write, where a busy
// database could fail the transaction halfway.
constexpr const char* SQL_BEGIN = "BEGIN IMMEDIATE";
constexpr const char* SQL_COMMIT = "COMMIT";
constexpr const char* SQL_ROLLBACK = "ROLLBACK";

// Follows the column order of the two player queries. A player who has not greeted since version 2
// has NULL in seen_ms, which reads as 0.
Player read_player(const Stmt& s) {
  Player p{s.i64(0), s.text(1), s.text(2), s.i64(3), {}};
  p.greeting = {s.maybe_text(4), s.maybe_text(5), s.maybe_text(6), s.i64(7)};
  return p;
}

// Shared by the scan and the lookup by entry id, which must keep the same nine columns in this
// order.
ScoreRecord read_score(const Stmt& s) {
  ScoreRecord r;
  r.player_id = s.i64(0);
  r.entry_id = s.text(1);
  r.score = s.i64(2);
  r.wave = s.i64(3);
  r.kills = s.i64(4);
  r.revives = s.i64(5);
  r.secs = s.i64(6);
  r.final = s.i64(7) != 0;
  r.at_ms = s.i64(8);
  return r;
}

// Which unique constraint a failed insert broke.
bool broke_unique_on(sqlite3* db, const char* column) {
  // SQLite names the column in its message, as in "UNIQUE constraint failed: players.name_key".
  // Both values describe the connection's latest call, so ask before making another one on it.
  return sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_UNIQUE &&
         std::string(sqlite3_errmsg(db)).find(column) != std::string::npos;
}

}  // namespace

// A reader connection borrowed from the pool for one call.
class SqliteStorage::Reader {
 public:
  // Takes a pooled connection or opens one; it is empty if that fails. Declare it before any Stmt
  // made from it: locals are destroyed in reverse, so the statement is reset before the connection
  // goes back to the pool for another thread.
  explicit Reader(SqliteStorage& s) : s_(s), c_(s.take_reader()) {}
  ~Reader() {
    if (c_) s_.give_back(std::move(c_));
  }
  Connection* operator->() { return c_.get(); }
  explicit operator bool() const { return c_ != nullptr; }

 private:
  SqliteStorage& s_;
  std::unique_ptr<Connection> c_;
};

SqliteStorage::SqliteStorage(std::string path) : path_(std::move(path)) {}
SqliteStorage::~SqliteStorage() {
  {
    // The flag is set under the mutex the loop waits with, so the wake-up cannot slip in between
    // its test and its sleep. The join then makes sure the thread is done before the members it
    // uses are destroyed.
    std::lock_guard lock(checkpoint_mutex_);
    closing_ = true;
  }
  checkpoint_wake_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
}

void SqliteStorage::checkpoint_loop(std::unique_ptr<Connection> c) {
  // wait_for returns the predicate's value: false after 250 ms without closing, which runs a
  // checkpoint, and true once closing_ is set, which ends the loop.
  std::unique_lock lock(checkpoint_mutex_);
  while (
      !checkpoint_wake_.wait_for(lock, std::chrono::milliseconds(250), [&] { return closing_; })) {
    // Released during the checkpoint, so the destructor can set closing_ without waiting for disk
    // work. It is taken again before the next wait, which needs it held.
    lock.unlock();
    // Passive: copies what no reader still needs, and never holds up the writer.
    Stmt s(c->prepare("PRAGMA wal_checkpoint(PASSIVE)"));
    if (s) s.step();
    lock.lock();
  }
}

std::unique_ptr<SqliteStorage::Connection> SqliteStorage::connect(std::string& error) {
  auto c = std::make_unique<Connection>();
  // NOMUTEX turns off SQLite's own lock on the connection, so one thread at a time may use it.
  // That holds through write_mutex_ for the writer, borrowing for the readers, and sole ownership
  // for the checkpoint thread.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path_.c_str(), &c->db, flags, nullptr) != SQLITE_OK) {
    error = c->db ? sqlite3_errmsg(c->db) : "out of memory";
    return nullptr;
  }
  sqlite3_busy_timeout(c->db, 5000);
  // Every connection: WAL, and a commit reaches the disk before it returns.
  if (!c->exec("PRAGMA journal_mode=WAL") || !c->exec("PRAGMA synchronous=FULL") ||
      !c->exec("PRAGMA foreign_keys=ON")) {
    error = sqlite3_errmsg(c->db);
    return nullptr;
  }
  return c;
}

// Connects the writer, upgrades the schema and starts the checkpoint thread, in that order;
// write_mutex_ is held throughout, so no write can run on a half-upgraded file.
bool SqliteStorage::open(std::string& error) {
  std::lock_guard lock(write_mutex_);
  writer_ = connect(error);
  if (!writer_) return false;
  if (!writer_->exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) {
    error = sqlite3_errmsg(writer_->db);
    return false;
  }
  int64_t version = 0;
  {
    // MAX over an empty table still gives one row, holding NULL, which reads as 0: that is how a
    // new file is recognised. The block resets the statement before the upgrade begins.
    Stmt s(writer_->prepare("SELECT MAX(version) FROM schema_version"));
    if (!s || s.step() != SQLITE_ROW) {
      error = sqlite3_errmsg(writer_->db);
      return false;
    }
    version = s.i64(0);
  }
  // A file with a newer schema is refused untouched, since this code does not know what the later
  // steps changed.
  if (version > SCHEMA_VERSION) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "the database has schema version %lld; this service knows %d",
                  static_cast<long long>(version), SCHEMA_VERSION);
    error = buf;
    return false;
  }
  if (version < SCHEMA_VERSION) {
    // Version 0 is a new file; all steps still missing run in one transaction.
    bool ok = writer_->exec("BEGIN IMMEDIATE");
    // Step v leads from version v to v + 1. A file at version 1 runs only SCHEMA_STEPS[1]; a new
    // one runs both.
    for (int64_t v = version; ok && v < SCHEMA_VERSION; ++v) ok = writer_->exec(SCHEMA_STEPS[v]);
    if (ok) {
      // One row records the version reached, not one for each step; earlier rows stay, which is
      // why the read above takes the maximum.
      Stmt s(writer_->prepare("INSERT INTO schema_version (version) VALUES (?1)"));
      ok = s && s.bind(1, int64_t{SCHEMA_VERSION}).step() == SQLITE_DONE;
    }
    ok = ok && writer_->exec("COMMIT");
    if (!ok) {
      // Copied before the ROLLBACK, which would replace the message with its own result.
      error = sqlite3_errmsg(writer_->db);
      writer_->exec("ROLLBACK");
      return false;
    }
  }
  // Commits leave the WAL to the checkpoint thread.
  auto cp = connect(error);
  if (!cp || !writer_->exec("PRAGMA wal_autocheckpoint=0")) return false;
  // A repeated open() keeps the thread already running, as assigning to a joinable std::thread
  // would end the program. The lambda is mutable so that it can move its connection on into the
  // loop.
  if (!checkpointer_.joinable())
    checkpointer_ =
        std::thread([this, c = std::move(cp)]() mutable { checkpoint_loop(std::move(c)); });
  return true;
}

std::unique_ptr<SqliteStorage::Connection> SqliteStorage::take_reader() {
  {
    // The lock covers only the pool. Opening a connection takes disk access and happens after it
    // is released, so other readers are not held up.
    std::lock_guard lock(pool_mutex_);
    if (!readers_.empty()) {
      auto c = std::move(readers_.back());
      readers_.pop_back();
      return c;
    }
  }
  std::string error;
  auto c = connect(error);
  if (!c) std::fprintf(stderr, "server: sqlite: cannot open a reader: %s\n", error.c_str());
  return c;
}

void SqliteStorage::give_back(std::unique_ptr<Connection> c) {
  std::lock_guard lock(pool_mutex_);
  // At most 64 idle connections are kept; one returned beyond that is closed when c goes out of
  // scope. This does not limit how many can be in use at once.
  if (readers_.size() < 64) readers_.push_back(std::move(c));
}

// A real round trip through a reader connection; it says nothing about whether writes would
// succeed.
bool SqliteStorage::healthy() {
  Reader r(*this);
  if (!r) return false;
  Stmt s(r->prepare("SELECT 1"));
  return s && s.step() == SQLITE_ROW;
}

// Empty both when no player has the hash and when the read failed. A caller that must tell them
// apart has to ask about the store's state separately.
std::optional<Player> SqliteStorage::player_by_key_hash(const std::string& key_hash) {
  Reader r(*this);
  if (!r) return std::nullopt;
  Stmt s(r->prepare(SQL_PLAYER_BY_HASH));
  if (!s || s.bind(1, key_hash).step() != SQLITE_ROW) return std::nullopt;
  return read_player(s);
}

std::optional<Player> SqliteStorage::player_by_id(int64_t id) {
  Reader r(*this);
  if (!r) return std::nullopt;
  Stmt s(r->prepare(SQL_PLAYER_BY_ID));
  if (!s || s.bind(1, id).step() != SQLITE_ROW) return std::nullopt;
  return read_player(s);
}

NameResult SqliteStorage::create_player(const std::string& key_hash, const std::string& name,
                                        const std::string& name_key, int64_t now_ms,
                                        const Greeting& greeting, Player& out) {
  std::lock_guard lock(write_mutex_);
  Stmt s(writer_->prepare(SQL_CREATE_PLAYER));
  if (!s) return NameResult::failed;
  s.bind(1, key_hash).bind(2, name).bind(3, name_key).bind(4, now_ms);
  s.bind(5, greeting.os).bind(6, greeting.lang).bind(7, greeting.version).bind(8, greeting.at_ms);
  if (s.step() != SQLITE_DONE) {
    // Only a clash on the name is "taken", which the caller answers by trying another. A clash on
    // key_hash counts as a failure, because a new name would not cure it.
    return broke_unique_on(writer_->db, "name_key") ? NameResult::taken : NameResult::failed;
  }
  // The row id belongs to the connection's last insert, so it is read while write_mutex_ still
  // keeps other inserts out.
  out = {sqlite3_last_insert_rowid(writer_->db), name, name_key, now_ms, greeting};
  return NameResult::ok;
}

bool SqliteStorage::record_greeting(int64_t player_id, const Greeting& greeting) {
  std::lock_guard lock(write_mutex_);
  Stmt s(writer_->prepare(SQL_GREET));
  if (!s) return false;
  s.bind(1, player_id).bind(2, greeting.os).bind(3, greeting.lang).bind(4, greeting.version);
  // An UPDATE that matches no row also ends in SQLITE_DONE; the count of changes is what reveals
  // an unknown player.
  return s.bind(5, greeting.at_ms).step() == SQLITE_DONE && sqlite3_changes(writer_->db) == 1;
}

std::optional<PlatformCounts> SqliteStorage::platforms_seen(int64_t since_ms) {
  Reader r(*this);
  if (!r) return std::nullopt;
  Stmt s(r->prepare(SQL_PLATFORMS));
  if (!s) return std::nullopt;
  s.bind(1, since_ms);
  PlatformCounts out;
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) out.emplace_back(s.text(0), s.i64(1));
  // The loop ends on errors as well as at the last row. Without this check a broken read would
  // pass for a complete, shorter list.
  if (rc != SQLITE_DONE) return std::nullopt;
  return out;
}

NameResult SqliteStorage::rename_player(int64_t id, const std::string& name,
                                        const std::string& name_key) {
  std::lock_guard lock(write_mutex_);
  Stmt s(writer_->prepare(SQL_RENAME));
  if (!s) return NameResult::failed;
  if (s.bind(1, id).bind(2, name).bind(3, name_key).step() != SQLITE_DONE) {
    return broke_unique_on(writer_->db, "name_key") ? NameResult::taken : NameResult::failed;
  }
  // Zero rows means there is no such player. Setting the name a player already has still counts as
  // one changed row and succeeds.
  return sqlite3_changes(writer_->db) == 1 ? NameResult::ok : NameResult::failed;
}

// Stores the whole group or nothing, and returns one outcome per entry in the group's order, so
// the caller can match them by position.
std::optional<std::vector<CommitOutcome>> SqliteStorage::commit_scores(
    const std::vector<ScoreRecord>& group) {
  std::lock_guard lock(write_mutex_);
  auto run = [&](const char* sql) {
    Stmt s(writer_->prepare(sql));
    return s && s.step() == SQLITE_DONE;
  };
  if (!run(SQL_BEGIN)) return std::nullopt;
  std::vector<CommitOutcome> out;
  out.reserve(group.size());
  for (const ScoreRecord& e : group) {
    Stmt s(writer_->prepare(SQL_INSERT_SCORE));
    // Every early exit leaves out shorter than group; the size test after the loop turns that into
    // a rollback.
    if (!s) break;
    s.bind(1, e.player_id).bind(2, e.entry_id).bind(3, e.score).bind(4, e.wave);
    s.bind(5, e.kills)
        .bind(6, e.revives)
        .bind(7, e.secs)
        .bind(8, int64_t{e.final})
        .bind(9, e.at_ms);
    if (s.step() != SQLITE_DONE) break;
    // One change means a new row; zero means the entry was already there. This covers repeats
    // within a group too: for A, B, A the flags are false, false, true, and the last outcome holds
    // the first A.
    if (sqlite3_changes(writer_->db) == 1) {
      out.push_back({false, e});
      continue;
    }
    // The unique constraint kept it out: answer with the copy stored before.
    Stmt q(writer_->prepare(SQL_SCORE_BY_ENTRY));
    // Read on the writer connection, because a row inserted earlier in this transaction is not yet
    // visible to the readers.
    if (!q || q.bind(1, e.player_id).bind(2, e.entry_id).step() != SQLITE_ROW) break;
    out.push_back({true, read_score(q)});
  }
  // The sizes are compared first, so COMMIT runs only for a complete group. After a failure the
  // rollback also frees the connection for the next BEGIN, which fails inside an open transaction.
  if (out.size() != group.size() || !run(SQL_COMMIT)) {
    std::fprintf(stderr, "server: sqlite: a group of %zu entries was not stored: %s\n",
                 group.size(), sqlite3_errmsg(writer_->db));
    run(SQL_ROLLBACK);
    return std::nullopt;
  }
  return out;
}

std::optional<ScoreRecord> SqliteStorage::score_by_entry_id(int64_t player_id,
                                                            const std::string& entry_id) {
  Reader r(*this);
  if (!r) return std::nullopt;
  Stmt s(r->prepare(SQL_SCORE_BY_ENTRY));
  if (!s || s.bind(1, player_id).bind(2, entry_id).step() != SQLITE_ROW) return std::nullopt;
  return read_score(s);
}

// Calls fn for each row while the query is still open, without holding the whole result in memory.
// When it returns false, fn may already have seen some of the rows.
bool SqliteStorage::scan_scores(int64_t from_ms, int64_t to_ms,
                                const std::function<void(const ScoreRecord&)>& fn) {
  Reader r(*this);
  if (!r) return false;
  Stmt s(r->prepare(SQL_SCAN));
  if (!s) return false;
  s.bind(1, from_ms).bind(2, to_ms);
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) fn(read_score(s));
  return rc == SQLITE_DONE;
}

bool SqliteStorage::add_achievements(int64_t player_id, const std::vector<std::string>& ids) {
  // Nothing to add is a success, without opening a transaction.
  if (ids.empty()) return true;
  std::lock_guard lock(write_mutex_);
  if (!writer_->exec(SQL_BEGIN)) return false;
  for (const std::string& id : ids) {
    Stmt s(writer_->prepare(SQL_ADD_ACH));
    // An id the player already has is passed over by ON CONFLICT DO NOTHING and still ends in
    // SQLITE_DONE, so sending the same list twice succeeds.
    if (!s || s.bind(1, player_id).bind(2, id).step() != SQLITE_DONE) {
      writer_->exec(SQL_ROLLBACK);
      return false;
    }
  }
  if (writer_->exec(SQL_COMMIT)) return true;
  // A failed COMMIT can leave the transaction open, which would make the next BEGIN on this
  // connection fail.
  writer_->exec(SQL_ROLLBACK);
  return false;
}

// Sorted by id. The list is also empty when no connection or statement could be had; a caller that
// then adds ids already held does no damage, since the insert ignores them.
std::vector<std::string> SqliteStorage::achievements_of(int64_t player_id) {
  std::vector<std::string> out;
  Reader r(*this);
  if (!r) return out;
  Stmt s(r->prepare(SQL_ACH_OF));
  if (!s) return out;
  s.bind(1, player_id);
  while (s.step() == SQLITE_ROW) out.push_back(s.text(0));
  return out;
}

std::optional<AchStats> SqliteStorage::achievement_stats() {
  Reader r(*this);
  if (!r) return std::nullopt;
  AchStats stats;
  {
    Stmt s(r->prepare(SQL_PLAYERS));
    if (!s || s.step() != SQLITE_ROW) return std::nullopt;
    // Counts all players, including those without an achievement, so it can serve as the base for
    // a share. An achievement nobody holds has no entry in counts.
    stats.players = s.i64(0);
  }
  Stmt s(r->prepare(SQL_ACH_COUNTS));
  if (!s) return std::nullopt;
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) stats.counts.emplace_back(s.text(0), s.i64(1));
  // As with the platforms, counts cut short by an error are discarded rather than returned.
  if (rc != SQLITE_DONE) return std::nullopt;
  return stats;
}

}  // namespace srv
