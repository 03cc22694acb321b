#pragma once
// Time as the game sees it: real milliseconds since start, Unix time and the local date and
// time. Everything reads active_clock(), which tests replace with a FixedClock.
#include <cstdint>

namespace eng {

struct DateTime {
  int year = 1970, month = 1, day = 1;  // month 1..12
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t ticks_msec() const = 0;
  virtual int64_t unix_time() const = 0;
  virtual DateTime local_time() const = 0;
};

// The operating system's clocks.
class SystemClock : public Clock {
 public:
  SystemClock();
  uint64_t ticks_msec() const override;
  int64_t unix_time() const override;
  DateTime local_time() const override;

 private:
  uint64_t start_ns_;
};

// A clock that says what the test tells it.
class FixedClock : public Clock {
 public:
  uint64_t msec = 0;
  int64_t unix = 1767225600;  // 2026-01-01 00:00 UTC
  DateTime local{2026, 1, 1, 12, 0, 0, 4};

  uint64_t ticks_msec() const override { return msec; }
  int64_t unix_time() const override { return unix; }
  DateTime local_time() const override { return local; }
};

// The clock in use (active_clock). set_clock(nullptr) goes back to the system clock; the caller
// keeps ownership of the clock it sets.
const Clock& active_clock();
inline const Clock& clock() {
  return active_clock();
}  // qualified use only: eng::clock()
void set_clock(const Clock* c);

}  // namespace eng
