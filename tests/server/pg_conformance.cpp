// The conformance suite on PostgreSQL with ranks in Redis: each test's store is a database of
// its own on the test program's PostgreSQL, its ranks a key prefix of its own on its Redis. A
// restart makes a new prefix, so the ranks are rebuilt from the record each time.
#include <atomic>
#include <functional>

#include "harness.h"
#include "pg_cluster.h"
#include "server/pg_storage.h"
#include "server/redis_ranks.h"

namespace srvtest {
namespace {

std::string database_for(const std::string& dir) {
  return "t" + std::to_string(std::hash<std::string>{}(dir) % 1000000000000ULL);
}

std::unique_ptr<srv::RankIndex> redis_ranks(srv::Storage& storage, const srv::Clock& clock) {
  static std::atomic<int> made{0};
  srv::RedisOptions o;
  if (!srv::parse_redis_url(shared_services().redis.url(), o)) return nullptr;
  o.prefix = "conformance" + std::to_string(getpid()) + "-" + std::to_string(++made) + ":";
  auto r = std::make_unique<srv::RedisRanks>(o, storage, clock);
  std::string error;
  if (!r->open(error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  return r;
}

}  // namespace

Backend pg_backend() {
  return {"postgresql_redis",
          [](const std::string& dir) -> std::unique_ptr<srv::Storage> {
            if (!shared_services().up) {
              ADD_FAILURE() << shared_services().why;
              return nullptr;
            }
            const std::string db = database_for(dir);
            if (!shared_services().pg.create_database(db)) return nullptr;
            return std::make_unique<srv::PgStorage>(shared_services().pg.url(db));
          },
          {},
          [](const std::string&) { return shared_services().pg.stored_bytes(); },
          redis_ranks};
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, Conformance, ::testing::Values(pg_backend()), backend_name);

}  // namespace srvtest
