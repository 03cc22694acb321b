/*
 * Checks that random streams can be repeated from a seed and that the clock can be replaced. Both
 * fix_seeds and set_clock change global state, so the tests undo them at their end.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/clock.h"
#include "engine/core/rng.h"

using namespace eng;

TEST(Rng, SameSeedSameStream) {
  Rng a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint32_t x = a.randu32();
    EXPECT_EQ(x, b.randu32());
    // Single draws of two streams may coincide, so one difference in a hundred is enough.
    if (x != c.randu32()) differs = true;
  }
  EXPECT_TRUE(differs);
}

TEST(Rng, RangesStayInsideAndCoverEnds) {
  Rng r(7);
  std::set<int64_t> seen;
  for (int i = 0; i < 2000; ++i) {
    double f = r.randf_range(-2.0, 3.0);
    EXPECT_GE(f, -2.0);
    EXPECT_LE(f, 3.0);
    int64_t k = r.randi_range(3, 7);
    EXPECT_GE(k, 3);
    EXPECT_LE(k, 7);
    seen.insert(k);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(r.randi_range(5, 5), 5);
  // Reversed bounds are accepted and cover the same range.
  int64_t rev = r.randi_range(9, 1);
  EXPECT_TRUE(rev >= 1 && rev <= 9);
}

TEST(Rng, FixedSeedsMakeEveryNewGeneratorReproducible) {
  Rng::fix_seeds(99);
  Rng a1, a2;
  uint32_t x1 = a1.randu32(), x2 = a2.randu32();
  // Fixing the seeds again restarts the sequence, so generators match by order of creation: b1
  // with a1, b2 with a2.
  Rng::fix_seeds(99);
  Rng b1, b2;
  EXPECT_EQ(b1.randu32(), x1);
  EXPECT_EQ(b2.randu32(), x2);
  EXPECT_NE(x1, x2) << "each generator gets its own stream";
  Rng::fix_seeds(std::nullopt);
}

TEST(Clock, TestsCanSetTheLocalTime) {
  FixedClock fixed;
  fixed.local.hour = 3;
  fixed.local.minute = 30;
  set_clock(&fixed);
  EXPECT_EQ(active_clock().local_time().hour, 3);
  EXPECT_EQ(active_clock().local_time().minute, 30);
  // Done before fixed goes out of scope, as the clock was set by pointer.
  set_clock(nullptr);
  DateTime now = active_clock().local_time();
  EXPECT_GE(now.year, 2024);
  EXPECT_GT(active_clock().unix_time(), 1700000000);
}
