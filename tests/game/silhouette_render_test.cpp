// The silhouette of a hidden mouse drawn through GL in a small window (skipped without a
// display): a ball stands in for a mouse, a wall for the cheese. Where the wall hides the ball
// the silhouette tints the wall, evenly (no screen of dots), and nowhere beyond the ball's own
// outline; where the ball is in sight, or something hugs it closer than the pass's nudge, the
// pass leaves the frame as it would be without it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/environment.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_instance.h"
#include "engine/gfx/png.h"
#include "engine/gfx/renderer.h"
#include "game/mouse_look.h"

namespace {

using eng::Vec3;

struct Rgb {
  int r = 0, g = 0, b = 0;
  int distance(Rgb o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

class SilhouetteDrawn : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    eng::set_project_dir(TARVOLINE_PROJECT_DIR);
    eng::AppConfig cfg;
    cfg.width = 240;
    cfg.height = 160;
    cfg.vsync = false;
    cfg.visible = false;
    if (!app_.open(cfg) || app_.headless()) GTEST_SKIP() << "no GL window";
    eng::Node& root = app_.tree().root();
    auto* env = root.add<eng::Environment>("environment");
    env->settings.tonemap = eng::ToneMap::LINEAR;
    env->settings.background_color = {0.05, 0.05, 0.05, 1};
    camera_ = root.add<eng::Camera>("camera");
    camera_->fov = 40;
    camera_->current = true;
    camera_->set_viewport_size({240, 160});
    camera_->look_at_from({0, 0, 6}, {0, 0, 0});
  }

  eng::MeshInstance* add(std::shared_ptr<eng::Mesh> mesh, eng::Color c, Vec3 at) {
    auto* mi = app_.tree().root().add<eng::MeshInstance>("mesh", std::move(mesh));
    auto m = eng::StandardMaterial::lit(c);
    m->unshaded = true;
    mi->material_override = m;
    mi->set_position(at);
    return mi;
  }

  void draw() {
    std::string path = testing::TempDir() + "/silhouette_" + std::to_string(getpid()) + ".png";
    app_.capture(path);
    app_.frame(1.0 / 60);
    pixels_.clear();
    ASSERT_TRUE(eng::read_png(path, w_, h_, pixels_));
    std::remove(path.c_str());
  }
  Rgb at(eng::Vec2 s) const {
    int x = int(s.x), y = int(s.y);
    if (pixels_.empty() || x < 0 || y < 0 || x >= w_ || y >= h_) return {};
    const uint8_t* c = &pixels_[(size_t(y) * w_ + x) * 4];
    return {c[0], c[1], c[2]};
  }
  Rgb seen(Vec3 p) const { return at(camera_->unproject_position(p)); }

  eng::App app_;
  eng::Camera* camera_ = nullptr;
  int w_ = 0, h_ = 0;
  std::vector<uint8_t> pixels_;
};

TEST_F(SilhouetteDrawn, TintsOnlyWhereTheWallHidesTheBallAndEvenly) {
  const eng::Color wall_col{0.2, 0.45, 0.8, 1};
  // The wall hides the ball's left half; the ball stands 1 unit behind it.
  auto* wall = add(eng::Mesh::box({2.0, 3.0, 0.2}), wall_col, {-1.0, 0, 0});
  auto* ball = add(eng::Mesh::sphere(0.8), {0.9, 0.3, 0.2, 1}, {0, 0, -1.0});
  draw();
  const Rgb wall_plain = seen({-1.5, 0, 0.1}), ball_plain = seen({0.5, 0, -0.4});
  const Rgb hidden_plain = seen({-0.4, 0, 0.1});

  ball->extra_pass = game::mouse_silhouette_material();
  draw();
  EXPECT_GT(seen({-0.4, 0, 0.1}).distance(hidden_plain), 20) << "the hidden half shows";
  EXPECT_EQ(seen({-1.5, 0, 0.1}).distance(wall_plain), 0) << "beyond the ball's outline";
  EXPECT_LE(seen({-0.6, 0.95, 0.1}).distance(wall_plain), 0) << "above the ball";
  EXPECT_LE(seen({0.5, 0, -0.4}).distance(ball_plain), 3) << "the ball in sight is untouched";
  // No screen: neighbouring pixels inside the hidden part match.
  eng::Vec2 s = camera_->unproject_position({-0.3, -0.1, 0.1});
  for (eng::Vec2 d : {eng::Vec2{1, 0}, eng::Vec2{0, 1}, eng::Vec2{1, 1}})
    EXPECT_LE(at(s).distance(at(s + d)), 6) << d.x << ", " << d.y;

  // A thin wall hugging the ball closer than the nudge (a helmet, the stars over a mouse) does
  // not count as hiding it.
  wall->set_mesh(eng::Mesh::box({2.0, 3.0, 0.02}));
  wall->set_position({-1.0, 0, 0});
  ball->set_position({0, 0, -0.9});  // its front 0.1 behind the wall
  ball->extra_pass = nullptr;
  draw();
  Rgb near_plain = seen({-0.2, 0, 0.01});
  ball->extra_pass = game::mouse_silhouette_material();
  draw();
  EXPECT_LE(seen({-0.2, 0, 0.01}).distance(near_plain), 3);
}

}  // namespace
