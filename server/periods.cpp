/*
 * Maps a moment in UTC milliseconds to the day or week board it falls on, with the board's name
 * and its half-open time range. The moment becomes a day number since 1970, which the calendar
 * functions turn into a date for the name, while the range comes from the day number itself.
 */
#include "server/periods.h"

#include <cstdio>
#include <limits>

namespace srv {
namespace {

constexpr int64_t DAY_MS = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t days_from_civil(int64_t y, int m, int d) {
  // Years start in March here, so a leap day falls at the end and shifts no later month.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t& y, int& m, int& d) {
  // Undoes days_from_civil step by step. Day 0 gives era 4, year 369 of it, day 306 and month
  // index 10, which is 1970-01-01.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

int64_t floor_div(int64_t a, int64_t b) {
  // Plain division rounds towards zero; the correction puts -1 ms on day -1, which is 1969-12-31,
  // and not on day 0.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

int64_t utc_ms(int year, int month, int day, int hour, int minute, int second) {
  return days_from_civil(year, month, day) * DAY_MS +
         ((hour * 60 + minute) * 60 + second) * int64_t{1000};
}

Period day_period(int64_t at_ms) {
  const int64_t days = floor_div(at_ms, DAY_MS);
  int64_t y;
  int m, d;
  civil_from_days(days, y, m, d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "day:%04lld-%02d-%02d", static_cast<long long>(y), m, d);
  return {buf, days * DAY_MS, (days + 1) * DAY_MS};
}

Period week_period(int64_t at_ms) {
  const int64_t days = floor_div(at_ms, DAY_MS);
  // 1970-01-01 was a Thursday: Monday is weekday 0.
  const int64_t weekday = ((days + 3) % 7 + 7) % 7;
  const int64_t monday = days - weekday;
  // The ISO year is the calendar year of the week's Thursday.
  int64_t y;
  int m, d;
  civil_from_days(monday + 3, y, m, d);
  // For 2027-01-03 the Thursday is 2026-12-31, 364 days after 1 January, so 364 / 7 + 1 = 53.
  const int64_t week = (monday + 3 - days_from_civil(y, 1, 1)) / 7 + 1;
  char buf[40];
  std::snprintf(buf, sizeof buf, "week:%04lld-W%02lld", static_cast<long long>(y),
                static_cast<long long>(week));
  return {buf, monday * DAY_MS, (monday + 7) * DAY_MS};
}

Period all_period() {
  return {"all", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
}

}  // namespace srv
