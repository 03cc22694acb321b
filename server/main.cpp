// tarvoline-server: the score service on SQLite. Serves until SIGINT or SIGTERM, then commits
// what is queued and exits 0. A wrong command line prints one usage line and exits 2.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "server/memory_ranks.h"
#include "server/options.h"
#include "server/sqlite_storage.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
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

  srv::SqliteStorage storage(opt.db);
  if (!storage.open(error)) {
    std::fprintf(stderr, "tarvoline-server: %s: %s\n", opt.db.c_str(), error.c_str());
    return 1;
  }
  srv::MemoryRanks ranks;
  srv::SystemClock clock;
  srv::Service service(storage, ranks, clock, opt.service);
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
