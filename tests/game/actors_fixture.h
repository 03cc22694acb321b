#pragma once
// A headless table for the actors' tests: a game flow that was never started (no interface, no
// services) holding a world with the table's shape set directly (no layout file, no dressing),
// a cheese of the usual wedge, the effects layer and the holder of the mice.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/rng.h"
#include "engine/core/scene_tree.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/main.h"
#include "game/mouse.h"
#include "game/world.h"

namespace game {

class ActorsTable : public ::testing::Test {
 protected:
  static constexpr double DT = 1.0 / 100.0;

  void SetUp() override {
    eng::Rng::fix_seeds(7);
    main = tree.root().add<Main>(Services{});
    world = main->add<World>();
    world->table_rx = 6.4;
    world->table_rz = 4.5;
    cheese = world->add<Cheese>();
    cheese->setup(nlohmann::json::parse(R"({"cheese": {"wheel_center": [0, 0], "R": 1.5,
        "H": 0.82, "y0": 0.05, "theta0": -100, "theta1": -20}})"));
    world->cheese = cheese;
    main->world = world;
    main->fx = main->add<Fx>();
    main->fx->world = world;
    mice = main->mice_node = main->add<eng::Node3D>("mice");
  }
  void TearDown() override { eng::Rng::fix_seeds(std::nullopt); }

  Mouse* spawn(const std::string& kind, double angle = 0.0) {
    auto* m = mice->add<Mouse>();
    m->setup(kind, world, angle, 1.0, main);
    return m;
  }
  // A mouse already on the table, running, at pos facing heading.
  Mouse* runner_at(const std::string& kind, eng::Vec3 pos, double heading) {
    Mouse* m = spawn(kind);
    m->state = Mouse::S::RUN;
    m->set_position(pos);
    m->heading = heading;
    m->set_yaw(heading);
    return m;
  }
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
  Main* main = nullptr;
  World* world = nullptr;
  Cheese* cheese = nullptr;
  eng::Node3D* mice = nullptr;
};

}  // namespace game
