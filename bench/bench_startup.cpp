// Start-up and the drawn game, measured in one run and printed (needs a display; under Xvfb the
// GL is Mesa's software one): time from the first line of the program to the first drawn frame
// of the menu, resident memory, and the busiest wave's frame (draw calls, frame time and its
// ratio to an empty frame of the same window).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench/busiest_wave.h"
#include "bench/resident_memory.h"
#include "engine/app/app.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "game/ads.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/main.h"
#include "game/main_probe.h"
#include "game/net.h"
#include "game/sfx.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Where the C heap stands (glibc): in use, freed but still held, and large blocks mapped on
// their own. Software GL's frame scratch shows up as "held": it is freed and taken again every
// frame.
std::string heap_line() {
#if defined(__GLIBC__)
  struct mallinfo2 mi = mallinfo2();
  char buf[160];
  std::snprintf(buf, sizeof buf, " (heap: %zu MB in use, %zu MB freed but held, %zu MB mapped)",
                mi.uordblks >> 20, mi.fordblks >> 20, mi.hblkhd >> 20);
  return buf;
#else
  return {};
#endif
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The median wall time of n drawn frames.
double frame_ms(eng::App& app, int n) {
  std::vector<double> t;
  for (int i = 0; i < n; ++i) {
    auto t0 = Clock::now();
    app.frame(1.0 / 60);
    t.push_back(ms_since(t0));
  }
  return median(t);
}

}  // namespace

int main() {
  auto t0 = Clock::now();
  eng::set_project_dir(TARVOLINE_PROJECT_DIR);
  game::Game game;
  game::GameStart start;
  start.args = {"--autotest"};
  game.start(start);
  eng::App app;
  eng::AppConfig cfg;
  cfg.vsync = false;
  if (!app.open(cfg)) {
    std::fprintf(stderr, "bench_startup: no window (is DISPLAY set?)\n");
    return 1;
  }
  double window_mb = bench::resident_mb();
  game::Services services;
  services.game = &game;
  services.sfx = app.tree().root().add<game::Sfx>(services);
  game::OfflineNet net;
  game::Ads ads;
  services.net = &net;
  services.ads = &ads;
  auto* main = app.tree().root().add<game::Main>(services);
  bench::use_project_files(*main);
  if (!main->start()) {
    std::fprintf(stderr, "bench_startup: %s\n", main->start_error.c_str());
    return 1;
  }
  app.add_layer(main->hud());
  app.frame(1.0 / 60);
  double startup = ms_since(t0);
  double menu_mb = bench::resident_mb();
  double menu_frame = frame_ms(app, 30);

  // The busiest wave: 75 mice, five traps, crumbs at their cap, effects.
  bench::fill_busiest_wave(*main);
  game::MainProbe probe(*main);
  game::Fx* fx = probe.stage().fx;
  for (int i = 0; i < 150; ++i) {
    if (main->world()->cheese->hp < 30) main->world()->cheese->hp = 90;
    fx->crumb_burst({0, 0.4, 0}, 4);
    if (i % 6 == 0) fx->float_text({1, 0.2, 1}, "+10", {1, 0.95, 0.6}, 56);
    app.frame(1.0 / 60);
  }
  double busy = frame_ms(app, 30);
  eng::RenderStats stats = app.renderer() ? app.renderer()->stats() : eng::RenderStats{};
  double busy_mb = bench::resident_mb();
  std::string busy_heap = heap_line();

  // The same window with nothing in it.
  main->set_visible(false);
  main->hud()->visible = false;
  double empty = frame_ms(app, 30);

  std::printf("start-up to the first menu frame: %.0f ms\n", startup);
  std::printf(
      "menu frame: %.1f ms; resident memory with the window open: %.0f MB, in the menu: "
      "%.0f MB\n",
      menu_frame, window_mb, menu_mb);
  std::printf(
      "busiest wave: %zu mice, %zu crumbs, %zu traps, %d draw calls (%d into the shadow "
      "map), %d triangles\n",
      main->alive_mice().size(), fx->crumbs.size(), probe.upgrades().traps.size(), stats.draw_calls,
      stats.shadow_draw_calls, stats.triangles);
  std::printf(
      "busiest frame: %.1f ms, %.2f x an empty frame (%.1f ms); resident memory %.0f MB%s\n", busy,
      busy / std::max(empty, 1e-3), empty, busy_mb, busy_heap.c_str());
  return 0;
}
