// The slipper's timeline, stepped headless with a fixed clock.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_instance.h"
#include "engine/gfx/texture.h"
#include "game/slipper.h"

namespace game {
namespace {

using eng::Vec3;

// Measures the length of the difference, so one check covers all three axes.
#define EXPECT_VEC_NEAR(a, b) EXPECT_NEAR(((a) - (b)).length(), 0, 1e-9)

class SlipperTest : public ::testing::Test {
 protected:
  // Steps of 5 ms: the 0.07 s drop is 14 steps, and the time checks below allow a step or a few of
  // slack.
  static constexpr double DT = 1.0 / 200.0;

  void SetUp() override {
    // The clock is installed before the slipper exists, and TearDown removes it before the
    // fixture's members are destroyed, so the engine is not left pointing at a dead clock.
    eng::set_clock(&clock);
    slipper = tree.root().add<Slipper>();
    // The time stored is that of the step's start, since step() advances it only after the tree
    // has run: an impact in the 14th step after a slam is stamped 0.065 s, not 0.07.
    slipper->impact.connect([this](Vec3 p, Surface on) { impacts.push_back({p, on, time}); });
  }
  void TearDown() override { eng::set_clock(nullptr); }

  void step() {
    tree.step(DT);
    time += DT;
    // Derived from the running total rather than added up, so cutting to whole milliseconds loses
    // less than 1 ms and the loss does not build up.
    clock.msec = static_cast<uint64_t>(time * 1000);
  }
  void run(double seconds) {
    // Adding 0.5 rounds to the nearest step count: 0.02 s gives 4 steps even if the division lands
    // just below 4.
    for (int i = 0, n = static_cast<int>(seconds / DT + 0.5); i < n; ++i) step();
  }

  struct Impact {
    Vec3 pos;
    Surface on;
    double at;
  };
  eng::FixedClock clock;
  eng::SceneTree tree;
  Slipper* slipper = nullptr;
  std::vector<Impact> impacts;
  double time = 0;
};

TEST_F(SlipperTest, SlamLandsAfterSeventyMillisecondsAndIsBusyForAThirdOfASecond) {
  run(0.5);
  slipper->slam({1, 0.005, 0.5}, game::Surface::TABLE);
  double slam_at = time;
  EXPECT_TRUE(slipper->busy());
  double free_at = -1;
  // Bounded at 200 steps (1 s): a slipper that stays busy leaves free_at at -1 and fails the last
  // check instead of hanging the test.
  for (int i = 0; i < 200 && free_at < 0; ++i) {
    step();
    if (!slipper->busy()) free_at = time;
  }
  ASSERT_EQ(impacts.size(), 1u);
  EXPECT_NEAR(impacts[0].at - slam_at, 0.07, DT + 1e-9);
  EXPECT_EQ(impacts[0].pos, Vec3(1, 0.005, 0.5));
  EXPECT_EQ(impacts[0].on, game::Surface::TABLE);
  EXPECT_NEAR(free_at - slam_at, 0.32, 3 * DT + 1e-9);
}

TEST_F(SlipperTest, DropStartsAboveTheSlamPointAndSquashesOnLanding) {
  run(0.5);  // hovering over the default aim
  slipper->slam({-2, 0.05, 1}, game::Surface::PLATE);
  step();
  Vec3 p = slipper->model->position();
  EXPECT_NEAR(p.x, -2, 1e-9);
  EXPECT_GT(p.y, 0.05 + 1.1);  // near the top of the drop, not travelling from the old hover
  EXPECT_NEAR(p.z, 1.15, 0.01);
  while (impacts.empty()) step();
  EXPECT_EQ(slipper->state, Slipper::S::HOLD);
  EXPECT_VEC_NEAR(slipper->model->position(), Vec3(-2, 0.05, 1));
  // The resting scale is 1.25, as the check after the rise begins shows; landing squashes it to
  // 0.8 of that in height (1.0) and widens it to 1.08 of it (1.35).
  EXPECT_NEAR(slipper->model->scale().y, 0.8 * 1.25, 1e-12);
  EXPECT_NEAR(slipper->model->scale().x, 1.08 * 1.25, 1e-12);
  EXPECT_NEAR(slipper->model->pitch(), 0, 1e-12);
  run(0.1);
  EXPECT_EQ(slipper->state, Slipper::S::UP);
  EXPECT_NEAR(slipper->model->scale().y, 1.25, 1e-12);
}

TEST_F(SlipperTest, AimMovedDuringTheDropMovesTheDiscButNotTheImpactAndTheRiseEndsOverIt) {
  slipper->slam({1, 0.005, 1}, game::Surface::TABLE);
  step();
  slipper->set_aim({-1, 0.2, 0.3}, game::Surface::PROP);
  step();
  // The disc follows the new aim at once, lifted 0.012 above it: 0.2 becomes 0.212.
  EXPECT_VEC_NEAR(slipper->marker->position(), Vec3(-1, 0.212, 0.3));
  while (impacts.empty()) step();
  EXPECT_EQ(impacts[0].pos, Vec3(1, 0.005, 1));
  EXPECT_EQ(impacts[0].on, game::Surface::TABLE);
  // Moved again after the impact: the rise has to end over the aim as it stands then, not over the
  // one held during the drop.
  slipper->set_aim({2, 0.005, -1}, game::Surface::TABLE);
  while (slipper->busy()) step();
  EXPECT_VEC_NEAR(slipper->model->position(), Slipper::hover_point({2, 0.005, -1}));
  EXPECT_EQ(slipper->_cur, slipper->model->position());
}

TEST_F(SlipperTest, HiddenHoverStillShowsTheSlamAndTheDiscHidesOffTheTable) {
  slipper->visible_hover = false;
  step();
  EXPECT_FALSE(slipper->model->visible());
  EXPECT_FALSE(slipper->marker->visible());
  slipper->slam({0, 0.005, 2}, game::Surface::TABLE);
  bool shown_throughout = true;
  while (slipper->busy()) {
    step();
    // Asks busy() again because the step that ends the slam may already hide the model, which is
    // allowed.
    if (slipper->busy()) shown_throughout = shown_throughout && slipper->model->visible();
  }
  EXPECT_TRUE(shown_throughout);
  step();
  EXPECT_FALSE(slipper->model->visible());

  slipper->visible_hover = true;
  slipper->set_aim({9, 0, 9}, game::Surface::OFF);
  // Off the table only the disc goes away; the slipper stays visible and has a second to glide to
  // its hover point.
  run(1.0);
  EXPECT_FALSE(slipper->marker->visible());
  EXPECT_TRUE(slipper->model->visible());
  EXPECT_NEAR((slipper->_cur - Slipper::hover_point({9, 0, 9})).length(), 0, 1e-3);
}

TEST_F(SlipperTest, RadiusScalesTheModelAndTheDiscsVisibleEdge) {
  slipper->set_radius(0.54);
  EXPECT_NEAR(slipper->model->scale().x, 1.5, 1e-12);
  double disc_scale = slipper->marker->scale().x;
  EXPECT_NEAR(disc_scale, 0.54 / 0.86, 1e-12);

  // The disc's texture fades to nothing at 0.86 of its half-width: the visible edge lies 0.54
  // from the aim point.
  auto* disc = dynamic_cast<eng::MeshInstance*>(slipper->marker);
  ASSERT_NE(disc, nullptr);
  auto mat = std::dynamic_pointer_cast<eng::StandardMaterial>(disc->material_override);
  ASSERT_TRUE(mat && mat->albedo_texture);
  const eng::Texture& tex = *mat->albedo_texture;
  auto alpha_at = [&](double frac) {  // along the middle row, frac of the half-width out
    // Runs from the middle pixel outwards: in a texture 200 wide, 0.7 reads x = 170, and 1.0 would
    // give 200, which the clamp below turns into 199.
    int x = static_cast<int>(tex.width / 2 + frac * tex.width / 2);
    return tex.pixel(std::min(x, tex.width - 1), tex.height / 2).a;
  };
  EXPECT_NEAR(alpha_at(0.0), 0.32, 0.02);
  EXPECT_NEAR(alpha_at(0.7), 0.27, 0.02);
  EXPECT_GT(alpha_at(0.82), 0.05);
  EXPECT_NEAR(alpha_at(0.9), 0.0, 0.005);
  EXPECT_TRUE(mat->unshaded);
  EXPECT_FALSE(disc->cast_shadow);
  EXPECT_NEAR(0.86 * 1.0 * disc_scale, 0.54, 1e-12);
}

TEST_F(SlipperTest, HoverBobsAndRollsGentlyWithRealTime) {
  run(1.0);
  std::vector<double> heights, rolls;
  // 80 samples 0.02 s apart watch 1.6 s of hovering, after a second to settle.
  for (int i = 0; i < 80; ++i) {
    run(0.02);
    heights.push_back(slipper->model->position().y);
    rolls.push_back(slipper->model->roll());
  }
  auto span = [](const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
  };
  // A span of 0.06 is a bob of 0.03 either way; the roll stays within 0.1 radians from end to end,
  // while pitch and yaw hold still.
  EXPECT_NEAR(span(heights), 0.06, 0.01);
  EXPECT_GT(span(rolls), 0.05);
  EXPECT_LE(span(rolls), 0.1 + 1e-9);
  EXPECT_NEAR(slipper->model->pitch(), eng::deg_to_rad(-12), 1e-12);
  EXPECT_NEAR(slipper->model->yaw(), eng::deg_to_rad(50), 1e-12);
}

}  // namespace
}  // namespace game
