// The HTTP layer's bound on connections: beyond --max-waiting connections queued for a worker,
// a connection is answered 503 with Retry-After at once rather than held. And its stop, which
// ends the server whenever it comes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "harness.h"
#include "server/memory_ranks.h"
#include "server/sqlite_storage.h"

namespace srvtest {
namespace {

Backend sqlite_only() {
  return {"sqlite",
          [](const std::string& dir) {
            return std::make_unique<srv::SqliteStorage>(dir + "/scores.db");
          },
          [] { return std::make_unique<srv::MemoryRanks>(); }, nullptr};
}

TEST(HttpLimits, ConnectionsBeyondTheWaitingBoundAre503) {
  srv::HttpOptions http;
  http.threads = 1;
  http.max_waiting = 0;
  http.read_timeout_s = 1;
  Harness h(sqlite_only(), open_limits(), http);
  const int hold = connect_loopback(h.port());  // says nothing, holding its worker
  ASSERT_GE(hold, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the worker takes it up
  auto ask = [&] {
    httplib::Client c("127.0.0.1", h.port());
    c.set_read_timeout(10, 0);
    auto res = c.Get("/health");
    return Answer{res ? res->status : 0, {}, res ? res->get_header_value("Retry-After") : ""};
  };
  // Two more wait behind it: the first of them finds one still waiting behind itself.
  auto first = std::async(std::launch::async, ask);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto second = std::async(std::launch::async, ask);
  const Answer a = first.get(), b = second.get();
  close(hold);
  EXPECT_EQ(a.status, 503);
  EXPECT_EQ(a.retry_after, "1");
  EXPECT_EQ(b.status, 200);
}

// A stop just after the serving thread started (a restart, a SIGTERM at start-up) or even
// before it ran must end it rather than leave it serving.
TEST(HttpLimits, AStopAtAnyMomentEndsTheServer) {
  Harness h(sqlite_only(), open_limits());
  for (int i = 0; i < 50; ++i) h.restart();
  EXPECT_EQ(h.get("/health").status, 200);

  srv::HttpServer early(h.service(), {}, [](const std::string&) {});
  std::string error;
  ASSERT_TRUE(early.bind(error)) << error;
  early.stop();
  early.run();  // returns at once
}

}  // namespace
}  // namespace srvtest
