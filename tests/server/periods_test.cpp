// The boards' periods: UTC days, ISO weeks from Monday 00:00 (a year's first week holds its
// first Thursday, so the first days of January can belong to the year before).
#include <gtest/gtest.h>

#include "server/periods.h"

namespace {

TEST(Periods, DaysAndIsoWeeksInUtc) {
  struct Case {
    int y, m, d, h;
    const char* day;
    const char* week;
  };
  const Case cases[] = {
      {2027, 1, 3, 23, "day:2027-01-03", "week:2026-W53"},  // a Sunday still in 2026's last week
      {2027, 1, 4, 0, "day:2027-01-04", "week:2027-W01"},
      {2026, 12, 28, 0, "day:2026-12-28", "week:2026-W53"},  // that week's Monday
      {2026, 12, 27, 23, "day:2026-12-27", "week:2026-W52"},
      {2024, 12, 30, 12, "day:2024-12-30", "week:2025-W01"},  // a Monday in next year's first week
      {2021, 1, 1, 0, "day:2021-01-01", "week:2020-W53"},
      {2024, 2, 29, 6, "day:2024-02-29", "week:2024-W09"},
      {1969, 12, 31, 23, "day:1969-12-31", "week:1970-W01"},  // before the epoch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    const int64_t t = srv::utc_ms(c.y, c.m, c.d, c.h);
    EXPECT_EQ(srv::day_period(t).board, c.day);
    EXPECT_EQ(srv::week_period(t).board, c.week);
  }
}

TEST(Periods, BoundsAreMidnightAndMondayMidnight) {
  const int64_t sunday_last_ms = srv::utc_ms(2027, 1, 3, 23, 59, 59) + 999;
  const srv::Period week = srv::week_period(sunday_last_ms);
  EXPECT_EQ(week.from_ms, srv::utc_ms(2026, 12, 28));
  EXPECT_EQ(week.to_ms, sunday_last_ms + 1);
  EXPECT_EQ(srv::week_period(week.to_ms).board, "week:2027-W01");
  const srv::Period day = srv::day_period(sunday_last_ms);
  EXPECT_EQ(day.from_ms, srv::utc_ms(2027, 1, 3));
  EXPECT_EQ(day.to_ms, srv::utc_ms(2027, 1, 4));
}

}  // namespace
