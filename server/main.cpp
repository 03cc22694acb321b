// tarvoline-server: the score service, on SQLite (one process, ranks in memory) or on
// PostgreSQL with ranks in Redis (any number of processes). Serves until SIGINT or SIGTERM,
// then commits what is queued and exits 0. A wrong command line prints one usage line and
// exits 2. Two commands beside serving: "migrate --from=FILE --to=postgresql://..." copies a
// SQLite database into PostgreSQL; "rebuild-ranks --db=postgresql://... --redis=..." fills
// the shared ranks again from the record.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/memory_ranks.h"
#include "server/migrate.h"
#include "server/options.h"
#include "server/pg_storage.h"
#include "server/redis_ranks.h"
#include "server/sqlite_storage.h"

namespace {

bool is_postgres_url(const std::string& db) {
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

// "--name=value" of a command's own short list; false on anything else.
bool command_options(const std::vector<std::string>& args, std::vector<std::string> names,
                     std::vector<std::string*> out) {
  for (size_t i = 1; i < args.size(); ++i) {
    bool known = false;
    for (size_t n = 0; n < names.size(); ++n) {
      const std::string prefix = "--" + names[n] + "=";
      if (args[i].rfind(prefix, 0) == 0 && args[i].size() > prefix.size()) {
        *out[n] = args[i].substr(prefix.size());
        known = true;
      }
    }
    if (!known) return false;
  }
  for (const std::string* v : out)
    if (v->empty()) return false;
  return true;
}

int migrate(const std::vector<std::string>& args) {
  std::string from, to, error;
  if (!command_options(args, {"from", "to"}, {&from, &to}) || !is_postgres_url(to)) {
    std::fprintf(stderr, "usage: tarvoline-server migrate --from=FILE.db --to=postgresql://...\n");
    return 2;
  }
  srv::PgStorage target(to);
  if (!target.open(error)) {
    std::fprintf(stderr, "tarvoline-server: postgresql: %s\n", error.c_str());
    return 1;
  }
  srv::MigrateCounts n;
  if (!srv::migrate_sqlite_to_pg(from, target, n, error)) {
    std::fprintf(stderr, "tarvoline-server: migrate: %s\n", error.c_str());
    return 1;
  }
  std::printf("migrated %lld players, %lld entries, %lld achievements\n",
              static_cast<long long>(n.players), static_cast<long long>(n.entries),
              static_cast<long long>(n.achievements));
  return 0;
}

int rebuild_ranks(const std::vector<std::string>& args) {
  std::string db, redis, error;
  srv::RedisOptions ro;
  if (!command_options(args, {"db", "redis"}, {&db, &redis}) || !is_postgres_url(db) ||
      !srv::parse_redis_url(redis, ro)) {
    std::fprintf(stderr,
                 "usage: tarvoline-server rebuild-ranks --db=postgresql://... --redis=URL\n");
    return 2;
  }
  srv::PgStorage storage(db);
  srv::SystemClock clock;
  srv::RedisRanks ranks(ro, storage, clock);
  if (!storage.open(error) || !ranks.rebuild(error)) {
    std::fprintf(stderr, "tarvoline-server: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "migrate") return migrate(args);
  if (!args.empty() && args[0] == "rebuild-ranks") return rebuild_ranks(args);
  srv::ServerOptions opt;
  std::string error;
  if (!srv::parse_options(args, opt, error)) {
    std::fprintf(stderr, "%s\n", srv::usage_line().c_str());
    return 2;
  }
  if (opt.help) {
    std::fputs(srv::help_text().c_str(), stdout);
    return 0;
  }

  const bool tls = !opt.http.cert_file.empty() || !opt.http.key_file.empty();
  if (!tls && !srv::is_loopback(opt.http.listen)) {
    std::fprintf(stderr, "tarvoline-server: without --cert the service listens on loopback only\n");
    return 2;
  }

  // The signals are taken by a thread of their own; every other thread has them blocked.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // PostgreSQL and Redis together, or SQLite alone.
  const bool shared = is_postgres_url(opt.db);
  srv::RedisOptions redis_options;
  if (shared != !opt.redis.empty() || (shared && !srv::parse_redis_url(opt.redis, redis_options))) {
    std::fprintf(stderr, "tarvoline-server: a postgresql:// --db goes with a redis:// --redis\n");
    return 2;
  }
  std::unique_ptr<srv::Storage> storage;
  if (shared)
    storage = std::make_unique<srv::PgStorage>(opt.db, static_cast<size_t>(opt.http.threads) + 4);
  else
    storage = std::make_unique<srv::SqliteStorage>(opt.db);
  if (!storage->open(error)) {
    // The URL may hold a password: only a file's name is repeated.
    std::fprintf(stderr, "tarvoline-server: %s: %s\n", shared ? "postgresql" : opt.db.c_str(),
                 error.c_str());
    return 1;
  }
  srv::SystemClock clock;
  std::unique_ptr<srv::RankIndex> ranks;
  if (shared) {
    auto r = std::make_unique<srv::RedisRanks>(redis_options, *storage, clock);
    if (!r->open(error)) {
      std::fprintf(stderr, "tarvoline-server: %s\n", error.c_str());
      return 1;
    }
    ranks = std::move(r);
  } else {
    ranks = std::make_unique<srv::MemoryRanks>();
  }
  srv::Service service(*storage, *ranks, clock, opt.service);
  if (!service.start(error)) {
    std::fprintf(stderr, "tarvoline-server: %s\n", error.c_str());
    return 1;
  }
  srv::HttpServer http(service, opt.http);
  if (!http.bind(error)) {
    std::fprintf(stderr, "tarvoline-server: %s\n", error.c_str());
    return 1;
  }
  std::printf("listening on %s:%d\n", opt.http.listen.c_str(), http.port());
  std::fflush(stdout);
  if (!opt.http.web_dir.empty())
    std::fprintf(stderr, "tarvoline-server: serving %s at http%s://%s:%d/\n",
                 opt.http.web_dir.c_str(), tls ? "s" : "", opt.http.listen.c_str(), http.port());

  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    http.stop();
  });
  http.run();
  service.stop();
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return 0;
}
