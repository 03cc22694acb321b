// The interface layer's CPU cost per frame, headless: its update and animations, the layout
// pass and painting into vertex lists (what the GL renderer would upload). In play: the cheese
// bar redrawn while it slides and flashes, the score popping every frame, a banner every
// 1.5 s and two achievement toasts on screen. In the menu: the wobbling title and every row;
// the menu's texts set again, as every option button does; and a resize, which fits the credits
// to the new width (landscape, and portrait where they need a third line).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/ui/painter.h"
#include "game/ads.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/hud_pages.h"
#include "game/hud_toasts.h"
#include "game/net.h"

namespace {

constexpr double DT = 1.0 / 60.0;

struct Stage {
  game::Game profile;
  game::OfflineNet net;
  game::Ads ads;
  game::Services services{&profile, nullptr, &net, &ads};
  eng::SceneTree tree;
  game::Hud* hud = nullptr;
  eng::Painter painter;

  Stage() {
    profile.best_score = 18450;
    profile.best_wave = 12;
    hud = tree.root().add<game::Hud>(services, TARVOLINE_PROJECT_DIR);
    hud->set_viewport({1280, 720, 1});
  }
  void frame() {
    tree.step(DT);
    hud->layout();
    painter.begin();
    hud->paint(painter);
  }
};

void BM_HudFramePlay(benchmark::State& state) {
  Stage s;
  game::Hud& h = *s.hud;
  h.show_menu(false);
  h.set_wave(7, 23);
  int64_t frame = 0;
  size_t vertices = 0;
  for (auto _ : state) {
    // The cheese is being eaten: the bar slides, flashes and reddens, and refills now and then.
    double hp = 1.0 - double(frame % 600) / 600.0;
    h.set_hp(hp);
    h.set_score(frame * 10);
    if (frame % 90 == 0) h.show_banner("WAVE 7", "", 1.0);
    if (frame % 90 == 0 && h.pages->toasts)
      game::add_toast(h.pages->toasts, s.profile, frame % 180 ? "double" : "triple");
    s.frame();
    vertices = s.painter.vertices().size();
    ++frame;
  }
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_HudFramePlay)->Unit(benchmark::kMicrosecond);

void BM_HudFrameMenu(benchmark::State& state) {
  Stage s;
  s.profile.run = {{"wave", 7}, {"score", 5230}};
  s.hud->show_menu(true);
  size_t vertices = 0;
  for (auto _ : state) {
    s.frame();
    vertices = s.painter.vertices().size();
  }
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_HudFrameMenu)->Unit(benchmark::kMicrosecond);

void BM_HudMenuRefresh(benchmark::State& state) {
  Stage s;
  s.hud->set_viewport({double(state.range(0)), double(state.range(1)), 1});
  s.hud->show_menu(true);
  for (auto _ : state) {
    s.hud->refresh_texts();
    benchmark::DoNotOptimize(s.hud->credits_lbl->style.size);
  }
}
BENCHMARK(BM_HudMenuRefresh)->Args({1280, 720})->Args({720, 1280})->Unit(benchmark::kMicrosecond);

// A window being resized: each new width fits the credits anew.
void BM_HudMenuResize(benchmark::State& state) {
  Stage s;
  double w = double(state.range(0)), h = double(state.range(1));
  s.hud->show_menu(true);
  int64_t i = 0;
  for (auto _ : state) {
    s.hud->set_viewport({w - double(i++ % 2), h, 1});
    benchmark::DoNotOptimize(s.hud->credits_lbl->style.size);
  }
}
BENCHMARK(BM_HudMenuResize)->Args({1280, 720})->Args({720, 1280})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
