#pragma once
// A headless table for the actors' tests: a world with the table's shape set directly (no layout
// file, no dressing), a cheese of the usual wedge, the effects layer and the holder of the mice.
// The mice get the effects layer and count their nibbles here; no sound service.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/rng.h"
#include "engine/core/scene_tree.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/mouse.h"
#include "game/mouse_crowd.h"
#include "game/world.h"

namespace game {

class ActorsTable : public ::testing::Test {
 protected:
  static constexpr double DT = 1.0 / 100.0;

  void SetUp() override {
    eng::Rng::fix_seeds(7);
    stage = tree.root().add<eng::Node3D>("main");
    world = stage->add<World>();
    world->table_rx = 6.4;
    world->table_rz = 4.5;
    cheese = world->add<Cheese>();
    cheese->setup(nlohmann::json::parse(R"({"cheese": {"wheel_center": [0, 0], "R": 1.5,
        "H": 0.82, "y0": 0.05, "theta0": -100, "theta1": -20}})"));
    world->cheese = cheese;
    fx = stage->add<Fx>();
    fx->world = world;
    mice = stage->add<eng::Node3D>("mice");
  }
  void TearDown() override { eng::Rng::fix_seeds(std::nullopt); }

  Mouse* spawn(Kind kind, double angle = 0.0) {
    auto* m = mice->add<Mouse>();
    m->setup(kind, world, angle, 1.0, {fx, nullptr, [this](Mouse&) { ++nibbles; }});
    return m;
  }
  // A mouse already on the table, running, at pos facing heading.
  Mouse* runner_at(Kind kind, eng::Vec3 pos, double heading) {
    Mouse* m = spawn(kind);
    m->state = Mouse::S::RUN;
    m->set_position(pos);
    m->heading = heading;
    m->set_yaw(heading);
    return m;
  }
  // The crowded mice pushed apart, as the game does each frame.
  void separate() { mouse_separate(alive_mice(*mice)); }
  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / DT + 0.5); i < n; ++i) tree.step(DT);
  }
  // Steps until pred holds or the time runs out; whether it held.
  template <class Pred>
  bool run_until(Pred pred, double max_seconds) {
    for (double t = 0; t < max_seconds; t += DT) {
      if (pred()) return true;
      tree.step(DT);
    }
    return pred();
  }

  eng::SceneTree tree;
  eng::Node3D* stage = nullptr;
  World* world = nullptr;
  Fx* fx = nullptr;
  Cheese* cheese = nullptr;
  eng::Node3D* mice = nullptr;
  int nibbles = 0;  // bites the mice reported
};

}  // namespace game
