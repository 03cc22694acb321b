// The kitchen scene's cost per frame at the busiest moment of a wave: the effects layer with
// 121 crumbs and about 40 live effects, the cheese with 96 bites fed to its materials after
// every frame of eating, and the camera's update. Two measured runs follow the benchmarks:
//   --render      the kitchen frame at 1280x720 against a cleared frame (needs a display)
//   --generators  the time each asset generator takes to write its files
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/rng.h"
#include "engine/core/scene_tree.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/world.h"

namespace {

namespace fs = std::filesystem;
using eng::Vec3;

constexpr double DT = 1.0 / 60.0;
constexpr int LIVE_EFFECTS = 40;

const char* CHEESE_BLOCK = R"({"cheese": {"wheel_center": [0, 0], "R": 1.5, "H": 0.82,
    "y0": 0.05, "theta0": -100, "theta1": -20}})";

// Keeps an effects layer as busy as a crowded wave gets: the crumbs topped up to the cap and
// a steady mix of puffs, rings, flashes, stars and texts.
struct BusyEffects {
  eng::SceneTree tree;
  game::World* world = nullptr;
  game::Fx* fx = nullptr;
  eng::Node3D* mouse = nullptr;
  eng::Rng rng{3};
  int kind = 0;

  BusyEffects() {
    eng::Rng::fix_seeds(5);
    world = tree.root().add<game::World>();
    fx = tree.root().add<game::Fx>();
    fx->world = world;
    mouse = tree.root().add<eng::Node3D>("mouse");
    for (int i = 0; i < 120; ++i) frame();
  }
  ~BusyEffects() { eng::Rng::fix_seeds(std::nullopt); }

  Vec3 somewhere() { return {rng.randf_range(-3, 3), 0.005, rng.randf_range(-2.5, 2.5)}; }

  void add_effect() {
    switch (kind++ % 5) {
      case 0:
        fx->puff(somewhere(), 1.0);
        break;
      case 1:
        fx->dust_ring(somewhere(), 0.45);
        break;
      case 2:
        fx->impact_flash(somewhere(), 0.45);
        break;
      case 3:
        fx->stars(mouse, 0.25, 1.2);
        break;
      default:
        fx->float_text(somewhere(), "+100");
        break;
    }
  }

  void frame() {
    if (fx->crumbs.size() < game::Fx::MAX_CRUMBS)
      fx->crumb_burst({rng.randf_range(-0.5, 0.5), 0.9, rng.randf_range(-1, 0)}, 12);
    while (static_cast<int>(fx->child_count() - fx->crumbs.size()) < LIVE_EFFECTS) add_effect();
    tree.step(DT);
  }
};

void BM_FxBusiestWave(benchmark::State& state) {
  BusyEffects busy;
  for (auto _ : state) busy.frame();
  state.counters["crumbs"] = static_cast<double>(busy.fx->crumbs.size());
  state.counters["effects"] = static_cast<double>(busy.fx->child_count() - busy.fx->crumbs.size());
}
BENCHMARK(BM_FxBusiestWave)->Unit(benchmark::kMicrosecond);

// The crumbs' own loop alone, at the cap, with nothing else in the layer.
void BM_FxCrumbPhysics(benchmark::State& state) {
  eng::SceneTree tree;
  game::World world;
  auto* fx = tree.root().add<game::Fx>();
  fx->world = &world;
  for (auto _ : state) {
    if (fx->crumbs.size() < game::Fx::MAX_CRUMBS) fx->crumb_burst({0.3, 0.9, -0.4}, 121);
    fx->update(DT);
  }
  state.counters["crumbs"] = static_cast<double>(fx->crumbs.size());
}
BENCHMARK(BM_FxCrumbPhysics)->Unit(benchmark::kMicrosecond);

// A cheese with 96 bites, 30 of them eaten into every frame, the feed rebuilt once a frame
// for every material of the real model.
void BM_CheeseFeedNinetySixBites(benchmark::State& state) {
  eng::SceneTree tree;
  auto* cheese = tree.root().add<game::Cheese>();
  cheese->setup(nlohmann::json::parse(CHEESE_BLOCK));
  eng::Rng rng(9);
  while (cheese->bites.size() < game::Cheese::MAX_BITES)
    cheese->new_bite(cheese->random_solid_point(rng, rng.randf_range(0.1, 0.85)), 0.19);
  int eater = 0;
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) {
      const game::Bite& b = cheese->bites[eater++ % game::Cheese::MAX_BITES];
      cheese->eat(b.id, 0.04);
    }
    if (cheese->hp < 20) cheese->hp = game::Cheese::MAX_HP;  // keeps it eating, never gone
    tree.step(DT);
  }
  state.counters["bites"] = static_cast<double>(cheese->bites.size());
  state.counters["materials"] = static_cast<double>(cheese->_mats.size());
}
BENCHMARK(BM_CheeseFeedNinetySixBites)->Unit(benchmark::kMicrosecond);

// The world's own frame: the camera's sway with a shake running.
void BM_WorldCameraFrame(benchmark::State& state) {
  eng::SceneTree tree;
  auto* world = tree.root().add<game::World>();
  world->dress = false;
  world->build();
  for (auto _ : state) {
    world->add_shake(0.02);
    tree.step(DT);
  }
}
BENCHMARK(BM_WorldCameraFrame)->Unit(benchmark::kMicrosecond);

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Milliseconds per frame over n frames of app (after a few to warm up).
double ms_per_frame(eng::App& app, int n) {
  for (int i = 0; i < 5; ++i) app.frame(DT);
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) app.frame(DT);
  return seconds_since(t0) * 1000.0 / n;
}

int measure_render() {
  if (!std::getenv("DISPLAY")) {
    std::printf("render: no display, skipped\n");
    return 0;
  }
  eng::App app;
  eng::AppConfig cfg;
  cfg.title = "bench_kitchen";
  cfg.vsync = false;
  if (!app.open(cfg)) return std::printf("render: cannot open a window\n"), 1;

  double cleared = ms_per_frame(app, 30);  // nothing in the tree: clear and present
  auto* world = app.tree().root().add<game::World>();
  if (!world->build()) return std::printf("render: %s\n", world->build_error.c_str()), 1;
  world->camera->set_viewport_size({1280, 720});
  world->fit_camera();
  double kitchen = ms_per_frame(app, 30);

  auto* fx = app.tree().root().add<game::Fx>();
  fx->world = world;
  fx->crumb_burst({0.4, 0.9, -0.5}, 121);
  for (int i = 0; i < 8; ++i) {
    Vec3 p{-2.0 + 0.5 * i, 0.005, 1.0};
    fx->puff(p, 1.0);
    fx->dust_ring(p, 0.45);
    fx->impact_flash(p, 0.45);
    fx->float_text(p, "+100");
  }
  double busy = ms_per_frame(app, 10);
  std::printf("render 1280x720: cleared %.1f ms, kitchen %.1f ms (%.1fx), with effects %.1f ms\n",
              cleared, kitchen, kitchen / cleared, busy);
  return 0;
}

// Runs each generator into a fresh folder and prints how long it took.
int measure_generators(const char* argv0) {
  fs::path bin = fs::canonical(fs::path("/proc/self/exe")).parent_path().parent_path();
  fs::path out = fs::temp_directory_path() / ("bench_kitchen_" + std::to_string(getpid()));
  std::string layout = std::string(TARVOLINE_PROJECT_DIR) + "/assets/levels/kitchen_layout.json";
  struct Gen {
    const char* name;
    std::string args;
  } gens[] = {
      {"modelgen", "--layout='" + layout + "' --out='" + (out / "models").string() + "'"},
      {"audiogen", "--out='" + (out / "audio").string() + "'"},
      {"musicgen", "--out='" + (out / "music").string() + "'"},
  };
  for (const char* dir : {"models", "audio", "music"}) fs::create_directories(out / dir);
  int failures = 0;
  for (const Gen& g : gens) {
    fs::path exe = bin / g.name;
    if (!fs::exists(exe)) {
      std::printf("%s: not built next to %s\n", g.name, argv0);
      continue;
    }
    std::string cmd = "'" + exe.string() + "' " + g.args + " > /dev/null";
    auto t0 = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    double s = seconds_since(t0);
    if (rc != 0) ++failures;
    std::printf("%s: %.2f s%s\n", g.name, s, rc == 0 ? "" : " (failed)");
  }
  std::error_code ec;
  fs::remove_all(out, ec);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool render = false, generators = false;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--render") == 0)
      render = true;
    else if (std::strcmp(argv[i], "--generators") == 0)
      generators = true;
    else
      rest.push_back(argv[i]);
  }
  eng::set_project_dir(TARVOLINE_PROJECT_DIR);
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  if (!render && !generators) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  int rc = 0;
  if (render) rc |= measure_render();
  if (generators) rc |= measure_generators(argv[0]);
  return rc;
}
