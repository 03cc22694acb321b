#pragma once
// The boards' periods in UTC: the day from 00:00, the ISO week from Monday 00:00 (the week
// that holds the year's first Thursday is week 1, so 2027-01-03 is in 2026-W53), all time.
#include <cstdint>
#include <string>

namespace srv {

struct Period {
  std::string board;  // "all", "day:2026-12-30", "week:2026-W53"
  int64_t from_ms = 0;
  int64_t to_ms = 0;  // exclusive
};

Period day_period(int64_t at_ms);
Period week_period(int64_t at_ms);
Period all_period();

// Milliseconds since the epoch of a UTC calendar date and time (for tests and tools).
int64_t utc_ms(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace srv
