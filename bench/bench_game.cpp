// The game flow's CPU cost: one frame of the busiest wave (75 mice, 121 crumbs, 5 traps and a
// steady stream of effects), the worst single frames (a five-kill slam with its four unlocks and
// profile writes, a saved run), headless on the real scene.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/busiest_wave.h"
#include "bench/resident_memory.h"
#include "engine/audio/audio_device.h"
#include "engine/core/rng.h"
#include "engine/core/scene_tree.h"
#include "engine/gfx/material.h"
#include "game/ads.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/game.h"
#include "game/main.h"
#include "game/main_probe.h"
#include "game/mouse.h"
#include "game/net.h"
#include "game/sfx.h"

namespace {

constexpr double DT = 1.0 / 60;

struct Scene {
  eng::SceneTree tree;
  game::Game game;
  game::Services services;
  game::OfflineNet net;
  game::Ads ads;
  game::Main* main = nullptr;
  std::string profile;

  // in_memory: the profile is never written (as under the self-check option).
  explicit Scene(bool in_memory) {
    eng::set_project_dir(TARVOLINE_PROJECT_DIR);
    eng::Rng::fix_seeds(17);
    game::GameStart start;
    profile = "/tmp/bench_game_" + std::to_string(getpid()) + ".cfg";
    start.save_path = profile;
    if (in_memory) start.args = {"--autotest"};
    game.start(start);
    services = {&game, nullptr, &net, &ads};
    services.sfx = tree.root().add<game::Sfx>(services, eng::AudioDevice::open_silent());
    main = tree.root().add<game::Main>(services);
    bench::use_project_files(*main);
    if (!main->start()) std::fprintf(stderr, "bench: %s\n", main->start_error.c_str());
  }
  // The flow's insides, through the way in the self-check tour uses.
  game::MainProbe probe() const { return game::MainProbe(*main); }
  game::Stage& stage() const { return probe().stage(); }
  ~Scene() {
    std::remove(profile.c_str());
    std::remove(game::Game::lock_file(profile).c_str());
    eng::Rng::fix_seeds(std::nullopt);
  }

  // Wave 25 in play with every mouse out, five traps and the crumbs at their cap.
  void make_busy() {
    bench::fill_busiest_wave(*main);
    for (int i = 0; i < 180; ++i) frame(i);
  }
  // One frame of play, keeping the table full: effects as slams make them, crumbs topped up.
  void frame(int i) {
    game::Stage& st = stage();
    if (st.world->cheese->hp < 30) st.world->cheese->hp = 90;
    if (i % 6 == 0) {
      eng::Vec3 p{st.rng.randf_range(-4, 4), 0, st.rng.randf_range(-3, 3)};
      st.fx->dust_ring(p, 0.45);
      st.fx->impact_flash(p, 0.45);
      st.fx->float_text(p, "+10", {1, 0.95, 0.6}, 56);
    }
    st.fx->crumb_burst({0, 0.4, 0}, 4);
    tree.step(DT);
  }
};

void BM_BusiestWaveFrame(benchmark::State& state) {
  Scene s(true);
  s.make_busy();
  int i = 0;
  for (auto _ : state) s.frame(i++);
  state.counters["mice"] = double(s.main->alive_mice().size());
  state.counters["crumbs"] = double(s.stage().fx->crumbs.size());
  state.counters["traps"] = double(s.probe().upgrades().traps.size());
  state.counters["nodes_under_fx"] = double(s.stage().fx->child_count());
  state.counters["rss_mb"] = bench::resident_mb();
}
BENCHMARK(BM_BusiestWaveFrame)->Unit(benchmark::kMicrosecond);

// Five greys under one slam: five kills, four combo unlocks written to the profile file.
void BM_FiveKillSlam(benchmark::State& state) {
  Scene s(false);
  s.main->start_game();
  s.probe().waves().to_spawn = {{game::Kind::GREY, 0.0, 1.0}};
  s.probe().waves().spawn_t = 1e9;
  for (auto _ : state) {
    state.PauseTiming();
    s.game.ach.clear();
    std::vector<game::Mouse*> mice;
    for (int k = 0; k < 5; ++k) {
      double a = eng::TAU * k / 5;
      game::Mouse* m = s.probe().waves().spawn(game::Kind::GREY, 0);
      m->state = game::Mouse::S::RUN;
      m->set_position({3 + 0.3 * std::cos(a), 0, 0.3 * std::sin(a)});
    }
    state.ResumeTiming();
    s.probe().slams().on_impact({3, 0, 0}, game::Surface::TABLE);
    state.PauseTiming();
    for (int k = 0; k < 50; ++k) s.tree.step(DT);  // the dead mice leave
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FiveKillSlam)->Unit(benchmark::kMicrosecond);

void BM_SaveRun(benchmark::State& state) {
  Scene s(false);
  s.make_busy();
  for (auto _ : state) s.probe().saved().save_run();
  state.counters["profile_bytes"] = double(s.game.run.dump().size());
}
BENCHMARK(BM_SaveRun)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
