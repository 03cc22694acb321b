/*
 * Holds two SQL scripts as string constants, one in SQLite's dialect and one in PostgreSQL's. Each
 * creates the tables, records schema version 1 and inserts the same rows, so both back-ends can be
 * held to the same expectations. The tables are created without IF NOT EXISTS, so a script needs
 * an empty database. Later schema changes do not belong here, or the upgrade would no longer start
 * from version 1.
 */
#pragma once
// Stores as the first schema of each back-end wrote them, made by that schema's own
// statements: two players (ids 1 and 7), an entry each and one achievement. Upgrade tests open
// them with the current service and expect every row back.

namespace srvtest {

// The scores leave out seq, which SQLite assigns itself, here 1 and 2. The gap between the player
// ids would reveal an upgrade that renumbers players. Booleans are kept as 1 and 0.
constexpr const char* FIRST_SQLITE_FILE = R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version VALUES (1);
CREATE TABLE players (
  id INTEGER PRIMARY KEY,
  key_hash TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  created_ms INTEGER NOT NULL
);
CREATE TABLE scores (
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
CREATE INDEX scores_at ON scores (at_ms);
CREATE TABLE achievements (
  player_id INTEGER NOT NULL REFERENCES players(id),
  ach TEXT NOT NULL,
  PRIMARY KEY (player_id, ach)
) WITHOUT ROWID;
INSERT INTO players VALUES (1, 'hash-one', 'First', 'first', 100), (7, 'hash-two', 'Second', 'second', 200);
INSERT INTO scores (player_id, entry_id, score, wave, kills, revives, secs, final, at_ms)
  VALUES (1, 'e1', 500, 5, 40, 0, 120, 1, 1000), (7, 'e2', 900, 8, 70, 1, 300, 0, 2000);
INSERT INTO achievements VALUES (7, 'first_squash');
)sql";

// Inserting explicit ids does not advance a BIGSERIAL sequence, so setval moves it to 7 and the
// next player gets 8; without it the next insert would draw 1 and collide with the first player.
// The scores need no such step, as their seq is drawn from the sequence.
constexpr const char* FIRST_PG_DATABASE = R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version VALUES (1);
CREATE TABLE players (
  id BIGSERIAL PRIMARY KEY,
  key_hash TEXT NOT NULL CONSTRAINT players_key_hash_unique UNIQUE,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL CONSTRAINT players_name_key_unique UNIQUE,
  created_ms BIGINT NOT NULL
);
CREATE TABLE scores (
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
CREATE INDEX scores_at ON scores (at_ms);
CREATE TABLE achievements (
  player_id BIGINT NOT NULL REFERENCES players(id),
  ach TEXT NOT NULL,
  PRIMARY KEY (player_id, ach)
);
INSERT INTO players VALUES (1, 'hash-one', 'First', 'first', 100), (7, 'hash-two', 'Second', 'second', 200);
SELECT setval(pg_get_serial_sequence('players', 'id'), 7);
INSERT INTO scores (player_id, entry_id, score, wave, kills, revives, secs, final, at_ms)
  VALUES (1, 'e1', 500, 5, 40, 0, 120, true, 1000), (7, 'e2', 900, 8, 70, 1, 300, false, 2000);
INSERT INTO achievements VALUES (7, 'first_squash');
)sql";

}  // namespace srvtest
