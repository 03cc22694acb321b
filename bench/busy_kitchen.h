#pragma once
// The kitchen at the busiest wave as the drawing benchmarks (and the drawing checks) see it: the
// real world with 75 mice of the busiest wave's mix running and eating on the table, five traps,
// 121 crumbs, about 40 effects mid-animation and the slipper, frozen (the tree is paused once
// set up). Needs the project folder's assets (eng::set_project_dir).
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/busiest_wave.h"
#include "engine/core/rng.h"
#include "engine/core/scene_tree.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/glb.h"
#include "game/fx.h"
#include "game/main.h"
#include "game/mouse.h"
#include "game/mouse_crowd.h"
#include "game/slipper.h"
#include "game/world.h"

namespace bench {

// The kitchen at the busiest wave, frozen mid-animation (the tree is paused once set up).
inline void build_busy_kitchen(eng::Node& root, eng::Vec2 size) {
  eng::Rng::fix_seeds(7);
  auto* main = root.add<game::Main>(game::Services{});
  auto* world = main->add<game::World>();
  if (!world->build()) {
    std::fprintf(stderr, "busy kitchen: %s\n", world->build_error.c_str());
    return;
  }
  world->camera->set_viewport_size(size);
  world->fit_camera();
  world->camera->current = true;
  auto* fx = main->add<game::Fx>();
  fx->world = world;
  auto* holder = main->add<eng::Node3D>("mice");
  eng::Rng rng(5);
  std::vector<game::Mouse*> mice;
  for (int i = 0; i < BUSIEST_MICE; ++i) {
    auto* m = holder->add<game::Mouse>();
    m->setup(busiest_kind(i), world, rng.randf_range(0, eng::TAU), 1.0);
    mice.push_back(m);
  }
  main->add<game::Slipper>();
  for (int i = 0; i < 5; ++i) {
    auto trap = eng::load_glb("assets/models/trap.glb");
    double a = i * eng::TAU / 5 + 0.4;
    trap->set_position({std::cos(a) * 3.4, 0, std::sin(a) * 2.4});
    trap->set_yaw(a);
    main->add_child(std::move(trap));
  }
  // Everyone on the table and running or eating.
  for (int i = 0; i < 200; ++i) {
    game::mouse_separate(mice);
    root.tree()->step(1.0 / 60);
  }
  for (int i = 0; i < 5; ++i) fx->crumb_burst({0.4 * i - 0.8, 0.9, 0.2}, 25);
  for (int i = 0; i < 8; ++i) {
    double a = i * eng::TAU / 8;
    eng::Vec3 p{std::cos(a) * 3.0, 0.005, std::sin(a) * 2.0};
    fx->dust_ring(p, 0.45);
    fx->impact_flash(p, 0.45);
    fx->puff(p + eng::Vec3{0, 0.1, 0}, 1.0);
    fx->float_text(p + eng::Vec3{0, 0.3, 0}, "+200", {1.0, 0.85, 0.3}, 64);
  }
  for (int i = 0; i < 4; ++i) fx->stars(mice[size_t(i)], 0.25, 2.0);
  for (int i = 4; i < 8; ++i) fx->ghost(*mice[size_t(i)], mice[size_t(i)]->world_transform(), 1.0);
  for (int i = 0; i < 8; ++i) root.tree()->step(1.0 / 60);
  root.tree()->set_paused(true);
}

}  // namespace bench
