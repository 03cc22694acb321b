// The adaptive quality on scripted frame times: it steps down when frames stay slow, holds on a
// steady load, steps back up when the load falls, and never swings between two levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/quality.h"

namespace eng {
namespace {

using Q = QualityLevel;

// Feeds `seconds` of frames of `ms` each; returns the levels it passed through (changes only).
std::vector<Q> feed(QualityController& c, double ms, double seconds) {
  std::vector<Q> seen;
  for (double t = 0; t < seconds * 1000; t += ms) {
    Q before = c.level();
    c.frame_done(ms);
    if (c.level() != before) seen.push_back(c.level());
  }
  return seen;
}

TEST(Quality, StepsDownOnlyAfterTwoSlowSeconds) {
  QualityController c;
  c.set_auto();
  EXPECT_TRUE(feed(c, 40, 1.9).empty()) << "a short burst of slow frames is no reason";
  EXPECT_EQ(feed(c, 40, 0.2), std::vector<Q>{Q::MEDIUM});
  EXPECT_EQ(feed(c, 40, 2.1), std::vector<Q>{Q::LOW});
  EXPECT_TRUE(feed(c, 40, 10).empty()) << "there is nothing below low";
}

TEST(Quality, HoldsOnASteadyLoadThatOnlyTheLowerLevelFits) {
  // High takes 30 ms, medium 20 ms: medium fits, and going back up would not.
  QualityController c;
  c.set_auto();
  EXPECT_EQ(feed(c, 30, 2.1), std::vector<Q>{Q::MEDIUM});
  EXPECT_TRUE(feed(c, 20, 60).empty()) << quality_name(c.level());
  EXPECT_EQ(c.level(), Q::MEDIUM);
}

TEST(Quality, StepsBackUpWhenTheLoadFalls) {
  QualityController c;
  c.set_auto();
  feed(c, 30, 2.1);  // high was 30 ms: medium
  feed(c, 20, 4);    // medium settles at 20 ms
  // The scene empties: medium now takes 10 ms, so high would take about 15 ms.
  EXPECT_EQ(feed(c, 10, 4.1), std::vector<Q>{Q::HIGH});
  EXPECT_TRUE(feed(c, 15, 30).empty());
}

TEST(Quality, NeverSwingsOnALoadAtTheEdge) {
  // High takes 27 ms and medium 17 ms, alternating with whatever level is current.
  QualityController c;
  c.set_auto();
  std::vector<Q> changes;
  for (int i = 0; i < 60; ++i) {
    auto seen = feed(c, c.level() == Q::HIGH ? 27 : 17, 1);
    changes.insert(changes.end(), seen.begin(), seen.end());
  }
  EXPECT_EQ(changes, std::vector<Q>{Q::MEDIUM});
}

TEST(Quality, ForcedLevelsIgnoreFrameTimes) {
  QualityController c;
  c.force(Q::HIGH);
  EXPECT_TRUE(feed(c, 100, 10).empty());
  EXPECT_FALSE(c.automatic());
}

TEST(Quality, ParsesTheOptionsWords) {
  struct Case {
    const char* text;
    bool ok, automatic;
    Q level;
  };
  const Case cases[] = {{"low", true, false, Q::LOW},    {"medium", true, false, Q::MEDIUM},
                        {"high", true, false, Q::HIGH},  {"auto", true, true, Q::HIGH},
                        {"", false, false, Q::HIGH},     {"HIGH", false, false, Q::HIGH},
                        {"ultra", false, false, Q::HIGH}};
  for (const Case& k : cases) {
    bool automatic = false;
    Q level = Q::HIGH;
    EXPECT_EQ(parse_quality(k.text, automatic, level), k.ok) << k.text;
    EXPECT_EQ(automatic, k.automatic) << k.text;
    EXPECT_EQ(level, k.level) << k.text;
  }
  // Each level's settings cost less than the one above.
  EXPECT_LT(quality_settings(Q::LOW).render_scale, quality_settings(Q::MEDIUM).render_scale);
  EXPECT_LT(quality_settings(Q::MEDIUM).render_scale, quality_settings(Q::HIGH).render_scale);
}

}  // namespace
}  // namespace eng
