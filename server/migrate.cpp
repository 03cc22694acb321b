/*
 * Copies a SQLite score database into PostgreSQL in one pass: players, then score entries, then
 * achievements. Players go first because the target's other two tables refer to them by foreign
 * key. Rows are read through Query and handed to PgStorage, entries in groups of up to 1000 and
 * achievements one player at a time. The first refused write ends the run with a reason in error,
 * and what was stored before it stays.
 */
#include "server/migrate.h"

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <vector>

#include "server/sqlite_storage.h"

namespace srv {
namespace {

struct Db {
  sqlite3* db = nullptr;
  ~Db() {
    // The handle has to be closed even after a failed open, since SQLite usually hands one back to
    // carry the error message.
    if (db) sqlite3_close_v2(db);
  }
};

struct Query {
  sqlite3_stmt* st = nullptr;
  // A failed prepare leaves st null and step() then returns false, which is how a file without a
  // schema_version table is told apart below.
  Query(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
  ~Query() { sqlite3_finalize(st); }
  bool step() { return st && sqlite3_step(st) == SQLITE_ROW; }
  bool finished() { return st && sqlite3_step(st) == SQLITE_DONE; }
  int64_t i64(int c) const { return sqlite3_column_int64(st, c); }
  std::string text(int c) const {
    // The text is fetched before its length: sqlite3_column_text may convert the value, and the
    // byte count must be that of the converted text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, c))) : std::string();
  }
  std::optional<std::string> maybe_text(int c) const {
    if (sqlite3_column_type(st, c) == SQLITE_NULL) return std::nullopt;
    return text(c);
  }
};

}  // namespace

bool migrate_sqlite_to_pg(const std::string& sqlite_path, PgStorage& to, MigrateCounts& counts,
                          std::string& error) {
  Db from;
  if (sqlite3_open_v2(sqlite_path.c_str(), &from.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error = sqlite_path + ": " + (from.db ? sqlite3_errmsg(from.db) : "cannot open");
    return false;
  }
  int64_t version = 0;
  {
    Query v(from.db, "SELECT MAX(version) FROM schema_version");
    if (!v.step()) {
      error = sqlite_path + ": not a score database";
      return false;
    }
    version = v.i64(0);
    if (version > SqliteStorage::SCHEMA_VERSION) {
      error = sqlite_path + ": written by a newer service";
      return false;
    }
  }
  // A file from before greetings were kept has no columns for them (it is only read, never
  // upgraded here).
  Query players(from.db, version >= 2
                             ? "SELECT id, key_hash, name, name_key, created_ms, os, lang, "
                               "version, seen_ms FROM players ORDER BY id"
                             : "SELECT id, key_hash, name, name_key, created_ms, NULL, NULL, "
                               "NULL, NULL FROM players ORDER BY id");
  while (players.step()) {
    Player p{players.i64(0), players.text(2), players.text(3), players.i64(4), {}};
    p.greeting = {players.maybe_text(5), players.maybe_text(6), players.maybe_text(7),
                  players.i64(8)};
    if (!to.import_player(p, players.text(1))) {
      error = "a player could not be copied (is the target another game's database?)";
      return false;
    }
    // Counts the rows the target accepted, including those it already held from an earlier run.
    ++counts.players;
  }
  if (!to.finish_import()) {
    error = "the player ids could not be moved on";
    return false;
  }
  Query scores(from.db,
               "SELECT player_id, entry_id, score, wave, kills, revives, secs, final, at_ms FROM "
               "scores ORDER BY seq");
  std::vector<ScoreRecord> group;
  // Sends the group and empties it whatever the result, so the next group starts clean. An empty
  // group counts as success, which lets the last call run when nothing is left over.
  auto flush = [&] {
    if (group.empty()) return true;
    const bool ok = to.commit_scores(group).has_value();
    counts.entries += ok ? static_cast<int64_t>(group.size()) : 0;
    group.clear();
    return ok;
  };
  while (scores.step()) {
    ScoreRecord r;
    r.player_id = scores.i64(0);
    r.entry_id = scores.text(1);
    r.score = scores.i64(2);
    r.wave = scores.i64(3);
    r.kills = scores.i64(4);
    r.revives = scores.i64(5);
    r.secs = scores.i64(6);
    r.final = scores.i64(7) != 0;
    r.at_ms = scores.i64(8);
    group.push_back(std::move(r));
    // 2500 entries go out as 1000 and 1000 here, and the last 500 in the flush after the loop.
    if (group.size() == 1000 && !flush()) {
      error = "a group of entries could not be stored";
      return false;
    }
  }
  if (!flush()) {
    error = "a group of entries could not be stored";
    return false;
  }
  Query ach(from.db, "SELECT player_id, ach FROM achievements ORDER BY player_id");
  int64_t current = -1;
  std::vector<std::string> ids;
  auto store = [&] {
    const bool ok = ids.empty() || to.add_achievements(current, ids);
    counts.achievements += ok ? static_cast<int64_t>(ids.size()) : 0;
    ids.clear();
    return ok;
  };
  bool stored = true;
  while (stored && ach.step()) {
    // The ids gathered so far belong to the previous player, so they are stored before current
    // moves on. Rows (4,a), (4,b), (7,c) store a and b for player 4 on reaching the third row, and
    // c for player 7 after the loop.
    if (ach.i64(0) != current) stored = store();
    current = ach.i64(0);
    ids.push_back(ach.text(1));
  }
  if (!stored || !store()) {
    error = "achievements could not be stored";
    return false;
  }
  return true;
}

}  // namespace srv
