// The cheese drawn through GL in a small window (skipped without a display): a bite must show
// as a hollow with the cheese's inside in it, never as a hole to whatever lies behind.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/environment.h"
#include "engine/gfx/light.h"
#include "engine/gfx/material.h"
#include "engine/gfx/png.h"
#include "game/cheese.h"

namespace {

using eng::Vec3;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

class CheeseDrawn : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    eng::set_project_dir(TARVOLINE_PROJECT_DIR);
    eng::AppConfig cfg;
    cfg.width = 320;
    cfg.height = 240;
    cfg.vsync = false;
    cfg.msaa = 0;
    if (!app_.open(cfg) || app_.headless()) GTEST_SKIP() << "no GL window";

    eng::Node& root = app_.tree().root();
    auto* env = root.add<eng::Environment>("environment");
    env->settings.background_color = {0.1, 0.2, 0.7, 1};  // blue: never cheese-coloured
    auto* sun = root.add<eng::DirectionalLight>("sun");
    sun->set_position({-1, 4, 2});
    sun->look_at({0, 0, 0});
    cheese_ = root.add<game::Cheese>();
    cheese_->setup(nlohmann::json::parse(R"({"cheese": {"wheel_center": [0, 0], "R": 1.5,
        "H": 0.82, "y0": 0.05, "theta0": -100, "theta1": -20}})"));
    ASSERT_FALSE(cheese_->_mats.empty()) << "the cheese model did not load";
    camera_ = root.add<eng::Camera>("camera");
    camera_->fov = 40;
    camera_->current = true;
  }

  // Draws a frame.
  void draw() {
    std::string path = testing::TempDir() + "/cheese_" + std::to_string(getpid()) + ".png";
    app_.capture(path);
    app_.frame(1.0 / 60);
    pixels_.clear();
    EXPECT_TRUE(eng::read_png(path, w_, h_, pixels_));
    std::remove(path.c_str());
  }
  // The colour under the world point p in the last frame drawn.
  Rgb seen_at(Vec3 p) const {
    eng::Vec2 s = camera_->unproject_position(p);
    int x = int(s.x), y = int(s.y);
    if (pixels_.empty() || x < 0 || y < 0 || x >= w_ || y >= h_) return {};
    const uint8_t* c = &pixels_[(size_t(y) * w_ + x) * 4];
    return {c[0], c[1], c[2]};
  }
  Rgb drawn_at(Vec3 p) {
    draw();
    return seen_at(p);
  }

  static bool cheese_coloured(Rgb c) { return c.r > 120 && c.r > c.b + 60 && c.g > c.b + 30; }

  eng::App app_;
  int w_ = 0, h_ = 0;
  std::vector<uint8_t> pixels_;
  game::Cheese* cheese_ = nullptr;
  eng::Camera* camera_ = nullptr;
};

TEST_F(CheeseDrawn, ABiteIsAHollowShowingTheInsideWhereItWasEaten) {
  double top = cheese_->y0 + cheese_->H;
  double a = eng::deg_to_rad(-60.0);
  Vec3 centre{std::cos(a) * 0.8, top, std::sin(a) * 0.8};
  Vec3 beside{std::cos(a) * 0.8 + 0.45, top, std::sin(a) * 0.8 - 0.2};
  camera_->look_at_from(centre + Vec3{0, 2.4, 1.0}, centre);

  Rgb whole_centre = drawn_at(centre);
  Rgb whole_beside = drawn_at(beside);
  ASSERT_TRUE(cheese_coloured(whole_centre)) << whole_centre.r << " " << whole_centre.b;

  int id = cheese_->new_bite(centre, 0.3);
  while (cheese_->eat(id, 0.5)) {
  }
  ASSERT_NEAR(cheese_->get_bite(id)->r, 0.3, 1e-9);
  Rgb bitten = drawn_at(centre);
  Rgb still = drawn_at(beside);

  // Inside the hollow: the cheese's inner wall, darker than the top face was, not the sky.
  EXPECT_TRUE(cheese_coloured(bitten)) << bitten.r << " " << bitten.g << " " << bitten.b;
  int change = std::abs(bitten.r - whole_centre.r) + std::abs(bitten.g - whole_centre.g) +
               std::abs(bitten.b - whole_centre.b);
  EXPECT_GT(change, 20) << "the bite does not show";
  // Away from the bite the top face is as it was.
  int drift = std::abs(still.r - whole_beside.r) + std::abs(still.g - whole_beside.g) +
              std::abs(still.b - whole_beside.b);
  EXPECT_LT(drift, 12);

  // Lit like a bowl: the wall across from the sun (on the +x side, the sun shines from -x)
  // faces it and is brighter than the wall beneath it. A flat patch would light both alike.
  Rgb lit_wall = drawn_at(centre + Vec3{0.18, 0, 0});
  Rgb dark_wall = drawn_at(centre - Vec3{0.18, 0, 0});
  EXPECT_TRUE(cheese_coloured(lit_wall) && cheese_coloured(dark_wall));
  EXPECT_GT(lit_wall.r + lit_wall.g - dark_wall.r - dark_wall.g, 12)
      << lit_wall.r << "," << lit_wall.g << " vs " << dark_wall.r << "," << dark_wall.g;

  // From as far off as the game camera stands, the hollow is whole: no pixel of it lets the
  // background through (rounding in the ray's exit once did, in scattered specks).
  camera_->look_at_from(centre + Vec3{0, 12.0, 11.0}, centre);
  draw();
  int specks = 0;
  for (double dx = -0.22; dx <= 0.22; dx += 0.01)
    for (double dz = -0.22; dz <= 0.22; dz += 0.01)
      if (dx * dx + dz * dz < 0.22 * 0.22 && !cheese_coloured(seen_at(centre + Vec3{dx, 0, dz})))
        ++specks;
  EXPECT_EQ(specks, 0);
  camera_->look_at_from(centre + Vec3{0, 2.4, 1.0}, centre);

  // After a reset the hollow is gone again.
  cheese_->reset();
  Rgb restored = drawn_at(centre);
  EXPECT_LT(std::abs(restored.r - whole_centre.r) + std::abs(restored.b - whole_centre.b), 12);
}

}  // namespace
