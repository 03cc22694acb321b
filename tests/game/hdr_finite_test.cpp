// The lit scene never holds a value that is not a finite number: one NaN or infinity in the HDR
// target turns into a dark speck after tone mapping and edge smoothing. The kitchen as the menu
// shows it and the kitchen at the busiest wave are drawn at full size over several frames (the
// specks moved from frame to frame) and the target is read back as floats. Skipped without a
// display.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/busy_kitchen.h"
#include "engine/app/app.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "game/world.h"

namespace {

class HdrTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    eng::set_project_dir(TARVOLINE_PROJECT_DIR);
    eng::AppConfig cfg;
    cfg.width = 1280;
    cfg.height = 720;
    cfg.vsync = false;
    cfg.visible = false;
    cfg.resizable = false;
    if (!app_.open(cfg) || !app_.renderer()) GTEST_SKIP() << "no GL window";
  }

  // Draws `frames` frames of the tree under root, stepping it between them, and counts the
  // values of the HDR target that are not finite; `where` names the first one found.
  int non_finite_values(eng::Node& root, int frames, std::string& where) {
    eng::Renderer& r = *app_.renderer();
    int bad = 0;
    for (int i = 0; i < frames; ++i) {
      r.render(root, app_.viewport(), 1.0 + i * 0.37);
      int w = 0, h = 0;
      std::vector<float> px;
      EXPECT_TRUE(r.read_scene_hdr(w, h, px));
      for (size_t k = 0; k < px.size(); ++k) {
        if (std::isfinite(px[k])) continue;
        if (bad++ == 0)
          where = "frame " + std::to_string(i) + " at x " + std::to_string((k / 4) % w) + ", y " +
                  std::to_string(h - 1 - int(k / 4 / w)) + " (value " + std::to_string(px[k]) + ")";
      }
      for (int s = 0; s < 7; ++s) app_.tree().step(1.0 / 60);
    }
    return bad;
  }

  eng::App app_;
};

TEST_F(HdrTarget, TheKitchenIsFinite) {
  auto* main = app_.tree().root().add<game::Main>(game::Services{});
  auto* world = main->add<game::World>();
  ASSERT_TRUE(world->build()) << world->build_error;
  world->camera->set_viewport_size({1280, 720});
  world->fit_camera();
  world->camera->current = true;
  std::string where;
  EXPECT_EQ(non_finite_values(app_.tree().root(), 6, where), 0) << "first at " << where;
}

TEST_F(HdrTarget, TheBusiestWaveIsFinite) {
  bench::build_busy_kitchen(app_.tree().root(), {1280, 720});
  app_.tree().set_paused(false);
  std::string where;
  EXPECT_EQ(non_finite_values(app_.tree().root(), 6, where), 0) << "first at " << where;
}

}  // namespace
