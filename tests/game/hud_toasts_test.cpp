// Achievement toasts: one per unlock in order, their life while paused, their sound, the menu's
// count and the upload; and the badge's drawing.
#include "game/hud_toasts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "game/achievements.h"
#include "game/badge.h"
#include "tests/game/pages_fixture.h"

namespace game::test {
namespace {

std::vector<eng::Panel*> live_toasts(eng::VBox* list) {
  return all_of<eng::Panel>(list);
}

TEST_F(PagesTest, TwoUnlocksInOneFrameStackTwoToastsWithTwoSounds) {
  game.unlock(Ach(0));
  game.unlock(Ach(3));
  auto toasts = live_toasts(pages->toasts);
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(texts_of(toasts[0])[1], game.t(std::string("ach_") + ACHIEVEMENTS[0]));
  EXPECT_EQ(texts_of(toasts[1])[1], game.t(std::string("ach_") + ACHIEVEMENTS[3]));
  EXPECT_EQ(texts_of(toasts[0])[0], "Achievement unlocked!");
  auto found = played("found");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_DOUBLE_EQ(found[0].db, -3);
  EXPECT_DOUBLE_EQ(found[0].pitch, 1.2);
  EXPECT_EQ(net.syncs, 2);
  EXPECT_EQ(refreshes, 2);  // the menu shows: its count is refreshed
  frame();
  EXPECT_LT(toasts[0]->global_transform().apply({0, 0}).y,
            toasts[1]->global_transform().apply({0, 0}).y);
  // Centred in the list, as wide as the content.
  double mid = toasts[0]->global_transform().apply(toasts[0]->size * 0.5).x;
  EXPECT_NEAR(mid, 640, 1);
  EXPECT_LT(toasts[0]->size.x, 1240);
}

TEST_F(PagesTest, ToastsFadeAndLeaveOnTimeWhilePaused) {
  tree.set_paused(true);
  game.unlock(Ach(0));
  eng::Handle<eng::Panel> toast = live_toasts(pages->toasts).front();
  EXPECT_DOUBLE_EQ(toast->opacity, 0);
  run(0.125);
  EXPECT_NEAR(toast->opacity, 0.5, 0.05);
  run(0.125 + 2.4);
  EXPECT_NEAR(toast->opacity, 1, 1e-6);
  run(0.4);
  EXPECT_NEAR(toast->opacity, 0.5, 0.05);
  run(0.15);
  EXPECT_TRUE(toast.alive());
  run(0.1);
  EXPECT_FALSE(toast);
}

TEST_F(PagesTest, UnlocksOutsideTheMenuRefreshNothingAndLeaveAnOpenPage) {
  pages->show_achievements();
  eng::Control* first_badge = all_of<Badge>(pages->page).front();
  game.unlock(Ach(0));
  EXPECT_EQ(refreshes, 0);
  EXPECT_FALSE(static_cast<Badge*>(first_badge)->got);  // until the page is opened again
  EXPECT_EQ(live_toasts(pages->toasts).size(), 1u);
}

TEST_F(PagesTest, ToastsLetThePointerThroughAndFollowTheWindowShape) {
  game.unlock(Ach(0));
  frame();
  eng::Panel* toast = live_toasts(pages->toasts).front();
  EXPECT_FALSE(click(toast));  // the game gets the click
  EXPECT_DOUBLE_EQ(pages->toasts->position.y, 80);
  EXPECT_DOUBLE_EQ(pages->toasts->size.x, 1240);
  resize({720, 1280});
  EXPECT_DOUBLE_EQ(pages->toasts->position.y, 150);
  EXPECT_DOUBLE_EQ(pages->toasts->size.x, 680);
  resize({0, 0});  // minimised: left as it was
  EXPECT_DOUBLE_EQ(pages->toasts->position.y, 150);
}

TEST(BadgeTest, StarPointsAlternateFromStraightUp) {
  auto pts = Badge::star({50, 50}, 100);
  ASSERT_EQ(pts.size(), 10u);
  EXPECT_NEAR(pts[0].x, 50, 1e-9);
  EXPECT_NEAR(pts[0].y, 50 - 58, 1e-9);
  EXPECT_NEAR(std::hypot(pts[1].x - 50, pts[1].y - 50), 25, 1e-9);
  EXPECT_NEAR(pts[5].y, 50 + 25, 1e-9);  // straight down, an inner point
}

TEST(BadgeTest, DrawsRimDiscAndStarInItsColours) {
  for (bool got : {false, true}) {
    Badge b(got);
    b.size = {80, 56};
    eng::Painter p;
    p.begin();
    b.draw(p);
    std::set<std::tuple<float, float, float>> colours;
    for (const auto& v : p.vertices()) colours.insert({v.color[0], v.color[1], v.color[2]});
    eng::Color base = got ? Badge::GOLD : Badge::GREY;
    eng::Color star = got ? Badge::STAR_GOT : Badge::STAR_NOT;
    for (eng::Color c : {base.darkened(0.45), base, star})
      EXPECT_TRUE(colours.count({float(c.r), float(c.g), float(c.b)})) << got;
    // Everything within the square of the shorter side around the centre (with the edge's
    // anti-aliasing).
    for (const auto& v : p.vertices()) {
      EXPECT_LE(std::abs(v.x - 40), 28 + 2) << got;
      EXPECT_LE(std::abs(v.y - 28), 28 + 2) << got;
    }
  }
}

}  // namespace
}  // namespace game::test
