// The conformance suite on the embedded SQLite store and the in-memory rank index.
#include <fstream>
#include <sstream>

#include "harness.h"
#include "server/memory_ranks.h"
#include "server/sqlite_storage.h"

namespace srvtest {
namespace {

// A file that cannot be opened reads as an empty string, so a missing -wal file adds nothing.
std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

Backend sqlite_backend() {
  return {"sqlite",
          [](const std::string& dir) {
            return std::make_unique<srv::SqliteStorage>(dir + "/scores.db");
          },
          [] { return std::make_unique<srv::MemoryRanks>(); },
          [](const std::string& dir) {
            // SQLite's write-ahead log can hold committed pages not yet copied into scores.db, so
            // a search of the main file alone could miss them.
            return read_all(dir + "/scores.db") + read_all(dir + "/scores.db-wal");
          }};
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(SQLite, Conformance, ::testing::Values(sqlite_backend()), backend_name);

}  // namespace srvtest
