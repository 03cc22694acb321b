// What only the SQLite store does: its schema version and upgrades, and its connections'
// settings.
#include <sqlite3.h>

#include "first_schema.h"
#include "harness.h"
#include "server/sqlite_storage.h"

namespace srvtest {
namespace {

// Checks the SQLite store against real files, both through its own methods and by looking at the
// bytes it leaves on disk. The helper here opens a raw connection beside the store and returns the
// first column of the first row as text, so versions and columns are judged without the store's
// own reading code. Where a test reopens a file, a block ends the first store's lifetime before
// the next one opens it. The tests share only this helper: each makes its own folder and removes
// it at the end.
std::string pragma(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  std::string out;
  // An INSERT works here too: the single step carries it out and reports SQLITE_DONE, not a row,
  // so the result stays empty.
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

TEST(SqliteStorage, RefusesADatabaseOfANewerVersionAndKeepsItsOwn) {
  const std::string dir = temp_dir("sqlite"), path = dir + "/scores.db";
  std::string error;
  {
    srv::SqliteStorage s(path);
    ASSERT_TRUE(s.open(error)) << error;
    srv::Player p;
    ASSERT_EQ(s.create_player("hash", "Kept", "kept", 1, {}, p), srv::NameResult::ok);
  }
  // WAL mode is recorded in the database file itself, so a fresh raw connection still reports it.
  EXPECT_EQ(pragma(path, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(pragma(path, "SELECT MAX(version) FROM schema_version"),
            std::to_string(srv::SqliteStorage::SCHEMA_VERSION));
  {
    srv::SqliteStorage again(path);  // opening again migrates nothing and loses nothing
    ASSERT_TRUE(again.open(error)) << error;
    ASSERT_TRUE(again.player_by_key_hash("hash"));
    EXPECT_EQ(again.player_by_key_hash("hash")->name, "Kept");
  }
  // The extra row makes 99 the highest version, as if a later program had upgraded the file.
  // Opening must then fail, with the number in the message.
  pragma(path, "INSERT INTO schema_version (version) VALUES (99)");
  srv::SqliteStorage newer(path);
  EXPECT_FALSE(newer.open(error));
  EXPECT_NE(error.find("99"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

TEST(SqliteStorage, AGroupIsOneTransactionAndRepeatsComeBackAsDuplicates) {
  const std::string dir = temp_dir("sqlite");
  srv::SqliteStorage s(dir + "/scores.db");
  std::string error;
  ASSERT_TRUE(s.open(error)) << error;
  srv::Player a, b;
  ASSERT_EQ(s.create_player("ha", "Aa", "aa", 1, {}, a), srv::NameResult::ok);
  ASSERT_EQ(s.create_player("hb", "Bb", "bb", 1, {}, b), srv::NameResult::ok);
  // The key hash is new and the shown name differs in case, so only the third argument, "aa", can
  // clash: uniqueness goes by that form of the name.
  EXPECT_EQ(s.create_player("hc", "AA", "aa", 1, {}, b), srv::NameResult::taken);
  auto rec = [](int64_t player, const char* id, int64_t score) {
    srv::ScoreRecord r;
    r.player_id = player;
    r.entry_id = id;
    r.score = score;
    r.at_ms = score;
    return r;
  };
  // The same id twice in one group, and once for another player.
  auto out = s.commit_scores({rec(a.id, "e1", 10), rec(a.id, "e1", 99), rec(b.id, "e1", 20)});
  ASSERT_TRUE(out);
  EXPECT_FALSE((*out)[0].duplicate);
  EXPECT_TRUE((*out)[1].duplicate);
  // The repeat sent 99 but gets back the 10 stored first: a repeat never overwrites.
  EXPECT_EQ((*out)[1].stored.score, 10);
  // An entry is known by player and id together, so "e1" from another player is new.
  EXPECT_FALSE((*out)[2].duplicate);
  // A group with an entry the store refuses (no such player) stores none of its entries.
  EXPECT_FALSE(s.commit_scores({rec(a.id, "e2", 30), rec(12345, "e3", 40)}));
  // Two rows remain: three records in the first group less one repeat. "e2" was valid by itself
  // but went with the refused "e3".
  int n = 0;
  s.scan_scores(INT64_MIN, INT64_MAX, [&](const srv::ScoreRecord&) { ++n; });
  EXPECT_EQ(n, 2);
  std::filesystem::remove_all(dir);
}

TEST(SqliteStorage, AFileOfTheFirstSchemaUpgradesInPlaceWithItsData) {
  const std::string dir = temp_dir("sqlite"), path = dir + "/scores.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Raw SQL builds the old file, so the store meets a schema it did not create itself.
    ASSERT_EQ(sqlite3_exec(db, FIRST_SQLITE_FILE, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  std::string error;
  {
    srv::SqliteStorage s(path);
    ASSERT_TRUE(s.open(error)) << error;
    const auto second = s.player_by_key_hash("hash-two");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, 7);
    EXPECT_EQ(second->name, "Second");
    EXPECT_EQ(second->created_ms, 200);
    EXPECT_EQ(second->greeting.os, std::nullopt);  // never greeted since
    EXPECT_EQ(second->greeting.at_ms, 0);
    std::vector<srv::ScoreRecord> kept;
    ASSERT_TRUE(
        s.scan_scores(INT64_MIN, INT64_MAX, [&](const srv::ScoreRecord& r) { kept.push_back(r); }));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].player_id, 7);
    EXPECT_EQ(kept[1].score, 900);
    EXPECT_FALSE(kept[1].final);
    EXPECT_EQ(s.achievements_of(7), std::vector<std::string>{"first_squash"});
    // The old players greet like new ones; a new player takes the next id.
    ASSERT_TRUE(s.record_greeting(1, {"Linux", "en", "1.0", 5000}));
    ASSERT_TRUE(s.record_greeting(7, {"Web", std::nullopt, "1.0", 6000}));
    EXPECT_FALSE(s.record_greeting(99, {"Web", "en", "1.0", 6000}));
    srv::Player made;
    ASSERT_EQ(
        s.create_player("hash-three", "Third", "third", 300, {"Web", "ru", "1.1", 7000}, made),
        srv::NameResult::ok);
    EXPECT_EQ(made.id, 8);
    // The greetings are at 5000 (Linux), 6000 and 7000 (both Web). Counting from 5500 leaves out
    // the first, hence Web alone with 2.
    const auto counts = s.platforms_seen(5500);
    ASSERT_TRUE(counts);
    EXPECT_EQ(*counts, (srv::PlatformCounts{{"Web", 2}}));
  }
  EXPECT_EQ(pragma(path, "SELECT MAX(version) FROM schema_version"), "2");
  // In the file itself, in the columns an operator reads.
  EXPECT_EQ(pragma(path,
                   "SELECT os || '/' || lang || '/' || version || '/' || seen_ms FROM "
                   "players WHERE key_hash = 'hash-one'"),
            "Linux/en/1.0/5000");
  // Two players are on Web, but the new one gave "ru". Only player 7 counts, which shows that a
  // missing language is stored as NULL, not as empty text.
  EXPECT_EQ(pragma(path, "SELECT COUNT(*) FROM players WHERE os = 'Web' AND lang IS NULL"), "1");
  // Opening the upgraded file again changes nothing.
  srv::SqliteStorage again(path);
  ASSERT_TRUE(again.open(error)) << error;
  EXPECT_EQ(again.player_by_key_hash("hash-two")->greeting.os, "Web");
  EXPECT_EQ(again.player_by_id(1)->greeting.at_ms, 5000);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace srvtest
