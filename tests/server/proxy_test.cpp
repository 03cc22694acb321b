// Behind a load balancer every request comes from its address: the per-address rate limit
// then goes by the address the balancer names in X-Forwarded-For, and by that header only
// when the balancer is the peer (anyone else could write it).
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
          [] { return std::make_unique<srv::MemoryRanks>(); },
          [](const std::string&) { return std::string(); }};
}

// Statuses of board requests from one caller behind the balancer.
std::vector<int> statuses(int port, const std::string& forwarded, int n) {
  httplib::Client c("127.0.0.1", port);
  std::vector<int> out;
  httplib::Headers h;
  if (!forwarded.empty()) h.emplace("X-Forwarded-For", forwarded);
  for (int i = 0; i < n; ++i) {
    auto res = c.Get("/top?period=all&key=", h);
    out.push_back(res ? res->status : 0);
  }
  return out;
}

TEST(TrustedProxy, RateLimitsGoByTheForwardedAddressOnlyFromTheProxy) {
  struct Case {
    const char* proxy;  // --trusted-proxy
    bool separate;      // do two forwarded callers get buckets of their own?
  };
  for (const Case& k : {Case{"127.0.0.1", true}, Case{"", false}, Case{"10.9.9.9", false}}) {
    srv::ServiceOptions o = open_limits();
    o.address_rate = 0.001;
    o.address_burst = 3;
    srv::HttpOptions http;
    http.trusted_proxy = k.proxy;
    Harness h(sqlite_only(), o, http);
    const std::vector<int> first = statuses(h.port(), "203.0.113.7", 4);
    EXPECT_EQ(first, (std::vector<int>{200, 200, 200, 429})) << k.proxy;
    // A second caller behind the same balancer; the chain's last address is the one it saw.
    const std::vector<int> second = statuses(h.port(), "198.51.100.1, 203.0.113.8", 1);
    EXPECT_EQ(second[0], k.separate ? 200 : 429) << k.proxy;
  }
}

}  // namespace
}  // namespace srvtest
