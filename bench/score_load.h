#pragma once
// One load client of the score service benchmarks: waits for go, then posts plausible final
// entries (random key of the given players, a fresh entry id each) until done. Each accepted
// entry's latency in milliseconds goes into lat; refusals and failures are counted, and the
// first one is named on standard error when name_first_failure is set.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace bench {

inline void post_scores(httplib::Client& c, const char* label, int client,
                        const std::vector<std::string>& keys, const std::atomic<bool>& go,
                        const std::atomic<bool>& done, std::vector<double>& lat,
                        std::atomic<long>& failures, bool name_first_failure) {
  using Clock = std::chrono::steady_clock;
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);  // as the game's HTTP client does
  std::mt19937 rng(static_cast<unsigned>(client));
  int n = 0;
  while (!go.load()) std::this_thread::yield();
  while (!done.load()) {
    char id[48];
    std::snprintf(id, sizeof id, "%s-%04d-%012d", label, client, n++);
    const nlohmann::json body = {{"key", keys[rng() % keys.size()]},
                                 {"id", id},
                                 {"score", rng() % 100000},
                                 {"wave", 30},
                                 {"kills", 1500},
                                 {"revives", 0},
                                 {"secs", 3000},
                                 {"final", true}};
    const auto t0 = Clock::now();
    auto res = c.Post("/score", body.dump(), "application/json");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (res && res->status == 200) {
      lat.push_back(ms);
    } else if (failures.fetch_add(1) == 0 && name_first_failure) {
      std::fprintf(
          stderr, "  first failure: %s\n",
          res ? std::to_string(res->status).c_str() : httplib::to_string(res.error()).c_str());
    }
  }
}

}  // namespace bench
