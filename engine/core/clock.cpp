/*
 * Reads the operating system's clocks and holds the one global pointer that decides which clock
 * callers get.
 */
#include "engine/core/clock.h"

#include <chrono>
#include <ctime>

namespace eng {
namespace {
uint64_t monotonic_ns() {
  using namespace std::chrono;
  // The steady clock does not jump when the wall clock is set, so ticks_msec() cannot run
  // backwards.
  return uint64_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}
const Clock* g_clock = nullptr;
}  // namespace

SystemClock::SystemClock() : start_ns_(monotonic_ns()) {}

uint64_t SystemClock::ticks_msec() const {
  return (monotonic_ns() - start_ns_) / 1000000;
}

int64_t SystemClock::unix_time() const {
  return int64_t(std::time(nullptr));
}

DateTime SystemClock::local_time() const {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
          tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

const Clock& active_clock() {
  static const SystemClock system;
  return g_clock ? *g_clock : system;
}

void set_clock(const Clock* c) {
  g_clock = c;
}

}  // namespace eng
