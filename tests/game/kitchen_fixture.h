#pragma once
// A small kitchen for the scene tests: the layout written to a temporary file, the world built
// without dressing (no lights, models or overlay) inside a scene tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/core/rng.h"
#include "engine/core/scene_tree.h"
#include "engine/gfx/camera.h"
#include "game/cheese.h"
#include "game/world.h"
#include "tests/io/temp_dir.h"

namespace kitchen_test {

// The wedge spans bearings -100..-20 degrees around the origin (towards -z), radius 1.5,
// from y 0.05 to 0.87.
inline const char* LAYOUT = R"({
  "table": {"rx": 6.4, "rz": 4.5},
  "plate": {"radius": 1.62},
  "camera": {"target": [0.0, 0.2, 0.3]},
  "sun": {"dir_from": [-0.45, 1.0, 0.6]},
  "cheese": {"wheel_center": [0.0, 0.0], "R": 1.5, "H": 0.82, "y0": 0.05,
             "theta0": -100.0, "theta1": -20.0},
  "obstacles": [[3.0, 1.0, 0.5, 1.0], [-3.0, 1.5, 0.6, 0.6]]
})";

// In the process's own folder: ctest runs every test as its own process, all at once.
inline std::string write_file(const std::string& name, const std::string& text) {
  std::string path = test_io::process_temp_dir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

struct Kitchen {
  eng::SceneTree tree;
  game::World* world = nullptr;
  game::Cheese* cheese = nullptr;

  explicit Kitchen(const std::string& layout = LAYOUT, eng::Vec2 window = {1280, 720}) {
    eng::Rng::fix_seeds(7);
    world = tree.root().add<game::World>();
    world->dress = false;
    world->layout_path = write_file("kitchen_layout_test.json", layout);
    // The framing needs the window size before build runs it.
    world->cam_motion = [this] { return motion; };
    bool ok = world->build();
    EXPECT_TRUE(ok) << world->build_error;
    cheese = world->cheese;
    set_window(window);
  }
  ~Kitchen() { eng::Rng::fix_seeds(std::nullopt); }

  void set_window(eng::Vec2 size) {
    if (!world->camera) return;
    world->camera->set_viewport_size(size);
    world->fit_camera();
  }
  void run(double seconds, double dt = 1.0 / 60) {
    for (double t = 0; t < seconds - 1e-9; t += dt) tree.step(dt);
  }

  bool motion = true;
};

}  // namespace kitchen_test
