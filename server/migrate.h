#pragma once
// Moving a SQLite score database into PostgreSQL: players with their ids, names, key
// hashes and last greetings, every entry in the order it was stored, and achievements. Safe to run
// again after an interruption: rows already copied are kept once (players by id, entries by their
// unique (player, entry id), achievements by their key). The SQLite file is only read.
#include <cstdint>
#include <string>

#include "server/pg_storage.h"

namespace srv {

struct MigrateCounts {
  int64_t players = 0, entries = 0, achievements = 0;
};

bool migrate_sqlite_to_pg(const std::string& sqlite_path, PgStorage& to, MigrateCounts& counts,
                          std::string& error);

}  // namespace srv
