#pragma once
// A small scene drawn through the real renderer in a hidden window, read back as pixels. Skipped
// only when there is no display at all; with one, a window that cannot open is a failure.
// One window serves every test of the program: a bare X server resets when its last client
// leaves, and a window asked for during that reset fails, so a window per test is flaky.
// Set TARVOLINE_GFX_SHOTS to a folder to keep every frame drawn as a PNG (for looking at them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/environment.h"
#include "engine/gfx/light.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_instance.h"
#include "engine/gfx/png.h"
#include "engine/gfx/renderer.h"

namespace eng::test {

struct Rgb {
  double r = 0, g = 0, b = 0;
  double luma() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

inline ::testing::AssertionResult near_rgb(Rgb got, Rgb want, double tol) {
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
      std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", "
         << want.g << ", " << want.b << ") within " << tol;
}

constexpr int SCENE_W = 200, SCENE_H = 150;

// Kept to the end of the program on purpose (closing GL at exit gains nothing).
inline App* shared_app() {
  static App* app = [] {
    auto* a = new App;
    AppConfig cfg;
    cfg.width = SCENE_W;
    cfg.height = SCENE_H;
    cfg.vsync = false;
    cfg.visible = false;
    cfg.resizable = false;
    if (a->open(cfg) && !a->headless()) return a;
    delete a;
    return static_cast<App*>(nullptr);
  }();
  return app;
}

class GfxScene : public ::testing::Test {
 protected:
  static constexpr int W = SCENE_W, H = SCENE_H;

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    set_project_dir(TARVOLINE_PROJECT_DIR);
    app_ = shared_app();
    ASSERT_NE(app_, nullptr) << "no GL window on this display";
    clear_tree();
    Node& root = app_->tree().root();
    env_ = root.add<Environment>("environment");
    // Plain linear output, so that colours drawn unshaded come back as given.
    env_->settings.tonemap = ToneMap::LINEAR;
    env_->settings.background_color = {0.05, 0.05, 0.05, 1};
    camera_ = root.add<Camera>("camera");
    camera_->current = true;
    camera_->fov = 50;
    camera_->set_viewport_size({double(W), double(H)});
  }

  void TearDown() override {
    if (app_) clear_tree();
  }
  void clear_tree() {
    Node& root = app_->tree().root();
    while (root.child_count() > 0) root.detach_child(root.child(root.child_count() - 1));
  }

  Node& root() { return app_->tree().root(); }
  Renderer& renderer() { return *app_->renderer(); }

  MeshInstance* add_mesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 pos,
                         Node* parent = nullptr) {
    auto* mi = (parent ? parent : &root())->add<MeshInstance>("mesh", std::move(mesh));
    mi->material_override = std::move(mat);
    mi->set_position(pos);
    return mi;
  }

  DirectionalLight* add_sun(Vec3 from, bool shadow = false) {
    auto* sun = root().add<DirectionalLight>("sun");
    sun->set_position(from);
    sun->look_at({0, 0, 0});
    sun->shadow = shadow;
    return sun;
  }

  // Draws one frame of the tree and reads it back.
  void draw(const std::string& shot_name = {}) {
    renderer().render(root(), app_->viewport(), 0);
    pixels_.clear();
    ASSERT_TRUE(renderer().read_pixels(w_, h_, pixels_));
    ASSERT_EQ(w_, W);
    ASSERT_EQ(h_, H);
    const char* dir = std::getenv("TARVOLINE_GFX_SHOTS");
    if (dir && dir[0]) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string(info->test_suite_name()) + "." + info->name();
      if (!shot_name.empty()) name += "." + shot_name;
      write_png(std::string(dir) + "/" + name + ".png", w_, h_, pixels_);
    }
  }

  Rgb pixel(int x, int y) const {
    x = std::clamp(x, 0, w_ - 1);
    y = std::clamp(y, 0, h_ - 1);
    const uint8_t* p = &pixels_[(size_t(y) * w_ + x) * 4];
    return {double(p[0]), double(p[1]), double(p[2])};
  }
  // Mean colour of the square of side 2r+1 around a screen point.
  Rgb mean(Vec2 s, int r = 2) const {
    Rgb sum;
    int n = 0;
    for (int y = int(s.y) - r; y <= int(s.y) + r; ++y)
      for (int x = int(s.x) - r; x <= int(s.x) + r; ++x) {
        Rgb p = pixel(x, y);
        sum.r += p.r, sum.g += p.g, sum.b += p.b;
        ++n;
      }
    return {sum.r / n, sum.g / n, sum.b / n};
  }
  // Mean colour around where a world point appears.
  Rgb seen(Vec3 world, int r = 2) const { return mean(camera_->unproject_position(world), r); }

  template <class Pred>
  int count_pixels(Pred pred) const {
    int n = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) n += pred(pixel(x, y)) ? 1 : 0;
    return n;
  }

  App* app_ = nullptr;
  Environment* env_ = nullptr;
  Camera* camera_ = nullptr;
  int w_ = 0, h_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace eng::test
