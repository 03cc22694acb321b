// What only the PostgreSQL store does: upgrading a database of the first schema in place, with
// processes opening it at once, and moving SQLite files of either schema in with the
// greetings they hold.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <thread>

#include "first_schema.h"
#include "harness.h"
#include "pg_cluster.h"
#include "server/migrate.h"
#include "server/pg_storage.h"
#include "server/sqlite_storage.h"

namespace srvtest {
namespace {

// Runs sql on the database; the first value of its result, or "(error ...)".
std::string pg_value(const std::string& url, const std::string& sql) {
  // PQconnectdb hands back a connection object even when it cannot connect; PQexec on it then
  // fails, so a failed connection comes out as "(error ...)" too and needs no check of its own.
  PGconn* c = PQconnectdb(url.c_str());
  PGresult* r = PQexec(c, sql.c_str());
  std::string out;
  // A command that returns no result set, such as an INSERT, leaves the empty string. A SELECT
  // that finds no row takes the error branch below, so it cannot be mistaken for an empty value.
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
    out = PQgetisnull(r, 0, 0) ? "NULL" : PQgetvalue(r, 0, 0);
  else if (PQresultStatus(r) != PGRES_COMMAND_OK)
    out = std::string("(error ") + PQerrorMessage(c) + ")";
  // PQgetvalue points into the result, so the text is copied into out before the result is
  // cleared.
  PQclear(r);
  PQfinish(c);
  return out;
}

TEST(PgStorage, ADatabaseOfTheFirstSchemaUpgradesInPlaceWithItsData) {
  REQUIRE_SHARED_SERVICES();
  SharedServices& s = shared_services();
  ASSERT_TRUE(s.pg.create_database("first_schema"));
  const std::string url = s.pg.url("first_schema");
  // PQexec returns the result of the last command in a script, or of the one that failed, so an
  // empty string here means the whole script ran.
  ASSERT_EQ(pg_value(url, FIRST_PG_DATABASE), "");

  // Several processes starting together: one upgrades, the others find it done.
  std::vector<std::unique_ptr<srv::PgStorage>> stores;
  std::vector<std::string> errors(4);
  // One char per thread, not vector<bool>: that packs its flags into shared words, and threads
  // setting neighbouring flags at once would race.
  std::vector<char> opened(4, 0);
  std::vector<std::thread> threads;
  // The stores are all made before the first thread starts, since a push_back could move the
  // vector's elements while a thread is using them.
  for (int i = 0; i < 4; ++i) stores.push_back(std::make_unique<srv::PgStorage>(url));
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { opened[i] = stores[i]->open(errors[i]); });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(opened[i]) << errors[i];
  srv::PgStorage& store = *stores[0];
  // A version recorded twice would show up in the list, so this also checks that only one of the
  // four opens recorded the upgrade.
  EXPECT_EQ(pg_value(url,
                     "SELECT string_agg(version::text, ',' ORDER BY version) FROM "
                     "schema_version"),
            "1,2");

  const auto second = store.player_by_key_hash("hash-two");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->id, 7);
  EXPECT_EQ(second->name, "Second");
  EXPECT_EQ(second->created_ms, 200);
  EXPECT_EQ(second->greeting.os, std::nullopt);
  EXPECT_EQ(second->greeting.at_ms, 0);
  std::vector<srv::ScoreRecord> kept;
  ASSERT_TRUE(store.scan_scores(INT64_MIN, INT64_MAX,
                                [&](const srv::ScoreRecord& r) { kept.push_back(r); }));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].player_id, 7);
  EXPECT_EQ(kept[1].score, 900);
  EXPECT_FALSE(kept[1].final);
  EXPECT_EQ(store.achievements_of(7), std::vector<std::string>{"first_squash"});

  // The greetings go through different stores, as from separate processes. A field left out keeps
  // its stored value: player 7 gets Web and 1.0 at 6000, then ru at 6500, which makes
  // Web/ru/1.0/6500.
  ASSERT_TRUE(store.record_greeting(1, {"Linux", "en", "1.0", 5000}));
  ASSERT_TRUE(stores[1]->record_greeting(7, {"Web", std::nullopt, "1.0", 6000}));
  ASSERT_TRUE(stores[2]->record_greeting(7, {std::nullopt, "ru", std::nullopt, 6500}));
  EXPECT_FALSE(store.record_greeting(99, {"Web", "en", "1.0", 6000}));
  srv::Player made;
  ASSERT_EQ(
      store.create_player("hash-three", "Third", "third", 300, {"Web", "ru", "1.1", 7000}, made),
      srv::NameResult::ok);
  // The highest id the old data brought is 7, so new ids carry on from there without colliding.
  EXPECT_EQ(made.id, 8);
  // Player 1 was last seen at 5000, before 5500, and drops out; players 7 (6500) and 8 (7000) are
  // both on Web, hence 2.
  const auto counts = store.platforms_seen(5500);
  ASSERT_TRUE(counts);
  EXPECT_EQ(*counts, (srv::PlatformCounts{{"Web", 2}}));
  // In SQL, joining a NULL with || gives NULL, so one missing part would turn the whole value into
  // "NULL".
  EXPECT_EQ(pg_value(url,
                     "SELECT os || '/' || lang || '/' || version || '/' || seen_ms FROM "
                     "players WHERE id = 7"),
            "Web/ru/1.0/6500");
  EXPECT_EQ(pg_value(url, "SELECT os FROM players WHERE id = 1"), "Linux");
}

// A SQLite file of the first schema (only read, so not upgraded) and one upgraded and greeted:
// both move in with every player, and the greetings come along.
TEST(PgStorage, MigrateCarriesGreetingsFromEitherSqliteSchema) {
  REQUIRE_SHARED_SERVICES();
  SharedServices& s = shared_services();
  for (const bool upgraded : {false, true}) {
    SCOPED_TRACE(upgraded ? "upgraded file" : "file of the first schema");
    const std::string dir = temp_dir("migrate"), path = dir + "/scores.db";
    sqlite3* db = nullptr;
    // The file is built with plain SQLite calls because opening it through SqliteStorage would
    // upgrade it, and the first pass needs the old schema.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, FIRST_SQLITE_FILE, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::string error;
    // The block closes this store before the migration reads the file.
    if (upgraded) {
      srv::SqliteStorage lite(path);
      ASSERT_TRUE(lite.open(error)) << error;
      ASSERT_TRUE(lite.record_greeting(7, {"Android", "ru", "0.9", 4000}));
    }
    // Each pass needs a database of its own, or the second would find the first one's players
    // already there.
    const std::string name = upgraded ? "moved_upgraded" : "moved_first";
    ASSERT_TRUE(s.pg.create_database(name));
    srv::PgStorage to(s.pg.url(name));
    ASSERT_TRUE(to.open(error)) << error;
    srv::MigrateCounts moved;
    ASSERT_TRUE(srv::migrate_sqlite_to_pg(path, to, moved, error)) << error;
    EXPECT_EQ(moved.players, 2);
    EXPECT_EQ(moved.entries, 2);
    EXPECT_EQ(moved.achievements, 1);
    const auto second = to.player_by_id(7);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "Second");
    EXPECT_EQ(second->greeting.os, upgraded ? std::optional<std::string>("Android") : std::nullopt);
    EXPECT_EQ(second->greeting.lang, upgraded ? std::optional<std::string>("ru") : std::nullopt);
    EXPECT_EQ(second->greeting.version,
              upgraded ? std::optional<std::string>("0.9") : std::nullopt);
    EXPECT_EQ(second->greeting.at_ms, upgraded ? 4000 : 0);
    // Never seen stays unknown rather than "seen at time zero".
    EXPECT_EQ(pg_value(s.pg.url(name), "SELECT seen_ms FROM players WHERE id = 1"), "NULL");
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace srvtest
