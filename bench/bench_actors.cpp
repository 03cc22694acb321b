// The actors' cost per frame: 75 mice running and eating on the table, pushed apart when
// crowded, stepped in a headless tree with the effects layer that takes their nibbles' crumbs.
// (The drawn frame of the busiest table is measured by bench_render.)
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/busiest_wave.h"
#include "engine/core/rng.h"
#include "engine/core/scene_tree.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/main.h"
#include "game/main_probe.h"
#include "game/mouse.h"
#include "game/mouse_crowd.h"
#include "game/world.h"

namespace {

using game::Mouse;

constexpr int MICE = bench::BUSIEST_MICE;
constexpr double DT = 1.0 / 60.0;

// A table with the usual cheese and three pieces of crockery, full of mice of every kind.
struct BusyTable {
  eng::SceneTree tree;
  game::Main* main = nullptr;
  game::World* world = nullptr;
  game::Cheese* cheese = nullptr;
  eng::Node3D* holder = nullptr;

  BusyTable() {
    eng::Rng::fix_seeds(11);
    main = tree.root().add<game::Main>(game::Services{});
    world = main->add<game::World>();
    world->obstacles = {{-2.6, -1.2, 0.45, 0.5}, {2.4, 1.5, 0.35, 0.9}, {-1.5, 2.4, 0.4, 0.3}};
    cheese = world->add<game::Cheese>();
    cheese->setup(nlohmann::json::parse(R"({"cheese": {"wheel_center": [0, 0], "R": 1.5,
        "H": 0.82, "y0": 0.05, "theta0": -100, "theta1": -20}})"));
    world->cheese = cheese;
    // The stage set up by hand, through the way in the self-check tour uses.
    game::Stage& st = game::MainProbe(*main).stage();
    st.world = world;
    st.fx = main->add<game::Fx>();
    st.fx->world = world;
    holder = st.mice_node = main->add<eng::Node3D>("mice");
    eng::Rng rng(5);
    for (int i = 0; i < MICE; ++i)
      game::MainProbe(*main).waves().spawn(bench::busiest_kind(i), rng.randf_range(0, eng::TAU));
    for (int i = 0; i < 240; ++i) frame();  // everyone on the table, many eating
  }
  ~BusyTable() { eng::Rng::fix_seeds(std::nullopt); }

  void frame() {
    if (cheese->hp < 30) cheese->reset();  // keep the mice eating rather than dancing
    game::mouse_separate(main->alive_mice());
    tree.step(DT);
  }
};

void BM_SeventyFiveMiceFrame(benchmark::State& state) {
  BusyTable table;
  for (auto _ : state) table.frame();
  int eating = 0;
  std::vector<Mouse*> alive = table.main->alive_mice();
  for (Mouse* m : alive) eating += m->eating();
  state.counters["mice"] = static_cast<double>(alive.size());
  state.counters["eating"] = eating;
}
BENCHMARK(BM_SeventyFiveMiceFrame)->Unit(benchmark::kMicrosecond);

void BM_SeparateSeventyFive(benchmark::State& state) {
  BusyTable table;
  for (auto _ : state) game::mouse_separate(table.main->alive_mice());
}
BENCHMARK(BM_SeparateSeventyFive)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
