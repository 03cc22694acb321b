// The leaderboard page with a full board of 200 rows: opening it (building, filling, laying out
// and painting the first frame) and one frame while it scrolls; and opening the achievements
// page. Headless: layout and painting into vertex lists, no GL.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/ui/containers.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/ui_layer.h"
#include "game/game.h"
#include "game/hud_pages.h"
#include "game/hud_style.h"
#include "game/services.h"
#include "tests/game/fake_net.h"

namespace {

eng::Json full_board() {
  eng::Json rows = eng::Json::array();
  for (int i = 0; i < 200; ++i)
    rows.push_back({{"rank", i + 1},
                    {"name", i % 2 ? "Вячеслав Тапочкин" : "Mouse_Hunter_3000"},
                    {"score", 1284650 - i * 4111},
                    {"wave", 48 - i / 5},
                    {"country", i % 3 ? "RU" : "DE"}});
  return {{"rows", rows}, {"me", {{"rank", 4812}, {"name", "Я"}, {"score", 10}}}, {"total", 25731}};
}

struct Stage {
  eng::SceneTree tree;
  game::Game game;
  game::test::FakeNet net{&game};
  game::Services services{&game, nullptr, &net, nullptr};
  eng::UiLayer* ui = nullptr;
  std::unique_ptr<game::HudPages> pages;
  eng::Painter painter;

  Stage() {
    game.pname = "Я";
    net.top_reply = {true, full_board()};
    ui = tree.root().add<eng::UiLayer>("hud");
    ui->set_viewport({1280, 720, 1});
    auto* root = ui->add<eng::FullWindow>("root");
    root->font = eng::Font::load(TARVOLINE_PROJECT_DIR "/assets/fonts/Rubik.ttf");
    root->font_size = game::TEXT_SIZE;
    pages = std::make_unique<game::HudPages>(*root, services, game::PageHooks{});
    pages->build_toasts();
  }
  void frame() {
    tree.step(1.0 / 60);
    ui->layout();
    ui->paint(painter);
  }
};

void BM_OpenLeaderboard200(benchmark::State& state) {
  Stage s;
  for (auto _ : state) {
    s.pages->show_leaders();
    s.frame();  // the old page's nodes go at the end of this frame
  }
  state.counters["vertices"] = double(s.painter.vertices().size());
}
BENCHMARK(BM_OpenLeaderboard200)->Unit(benchmark::kMillisecond);

void BM_ScrollLeaderboard200(benchmark::State& state) {
  Stage s;
  s.pages->show_leaders();
  s.frame();
  auto* scroll = s.pages->page->find_as<eng::ScrollArea>("page_scroll");
  double y = 0;
  for (auto _ : state) {
    y += 9;
    if (y > scroll->max_scroll()) y = 0;
    scroll->scroll_to(y);
    s.frame();
  }
  state.counters["vertices"] = double(s.painter.vertices().size());
  state.counters["max_scroll_px"] = scroll->max_scroll();
}
BENCHMARK(BM_ScrollLeaderboard200)->Unit(benchmark::kMicrosecond);

void BM_OpenAchievements(benchmark::State& state) {
  Stage s;
  for (auto _ : state) {
    s.pages->show_achievements();
    s.frame();
  }
}
BENCHMARK(BM_OpenAchievements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
