// CPU time of the interface per frame, headless (layout and painting into vertex lists, no GL):
// the menu (about 40 controls, the hidden screens included), and a page with a 200-row scrolling
// list of leaderboard rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/ui_layer.h"

namespace {

using eng::Color;
using eng::Vec2;

std::shared_ptr<eng::Font> font() {
  static auto f = eng::Font::load(TARVOLINE_PROJECT_DIR "/assets/fonts/Rubik.ttf");
  return f;
}

// The boxes are built here rather than by the game's builders: this measures the toolkit on a
// fixed screen, so its figures move only when the toolkit does, not when the game's look is tuned.
eng::StyleBox style(Color bg, Color edge, double radius, double border) {
  eng::StyleBox s;
  s.bg_color = bg;
  s.border_color = edge;
  s.corner_radius = radius;
  s.border_width = border;
  s.set_margins(18, 18, 10, 10);
  s.set_shadow({0, 0, 0, 0.25}, 6, {0, 3});
  return s;
}

eng::Label* label(eng::Control* parent, const std::string& text, double size, double outline) {
  auto* l = parent->add<eng::Label>(text);
  l->style.size = size;
  l->style.outline = outline;
  l->style.outline_color = {0.25, 0.12, 0.04, 1};
  l->style.align = eng::HAlign::CENTER;
  return l;
}

eng::Button* button(eng::Control* parent, const std::string& text, double size, Vec2 min) {
  auto* b = parent->add<eng::Button>(text);
  b->text_style.size = size;
  b->style_normal = style({0.96, 0.62, 0.12, 1}, {1, 0.95, 0.75, 1}, 22, 3);
  b->style_hover = b->style_pressed = b->style_normal;
  b->min_size = min;
  return b;
}

void setup(eng::UiLayer& ui) {
  ui.set_viewport({1280, 720, 1});
  ui.font = font();
  ui.font_size = 26;
}

// The menu: title, subtitle, play, continue line, new game, two page buttons, best line, four
// option buttons in a wrapping row, how-to text, credits.
void build_menu(eng::UiLayer& ui) {
  auto* center = ui.add<eng::CenterContainer>();
  center->fill_parent();
  auto* list = center->add<eng::VBox>(14);
  label(list, "TARVOLINE", 92, 22);
  auto* sub = label(list, "Squash the mice before they eat the whole wedge of cheese!", 28, 10);
  sub->style.overflow = eng::TextOverflow::WRAP;
  sub->min_size = {600, 0};
  button(list, "CONTINUE", 44, {320, 92})->fit_h = eng::Fit::CENTER;
  label(list, "wave 7 · 12 480 points", 22, 7);
  button(list, "New game", 20, {200, 44})->fit_h = eng::Fit::CENTER;
  auto* pages = list->add<eng::HBox>(12);
  pages->alignment = eng::Align::CENTER;
  button(pages, "Leaderboard", 24, {230, 56});
  button(pages, "Achievements  3/31", 24, {230, 56});
  label(list, "Best: 48 210  ·  wave 14", 24, 8);
  auto* options = list->add<eng::WrapRow>();
  options->spacing = 12;
  options->line_spacing = 10;
  options->min_size = {760, 0};
  for (const char* t : {"Русский", "Sound: on", "Music: off", "Camera: moving"})
    button(options, t, 22, {170, 52});
  auto* how = label(list,
                    "Click or tap the table to slam the slipper. Several mice under one slam "
                    "multiply their points.",
                    21, 7);
  how->style.overflow = eng::TextOverflow::WRAP;
  how->min_size = {560, 0};
  auto* credits =
      label(&ui, "Made with our own engine · sounds CC-BY · music from a library", 16, 5);
  credits->set_anchors({0, 1, 1, 1}, {0, -34}, {0, -8});

  // The screens that wait hidden while the menu shows: the top bar and the game-over panel.
  auto* top = ui.add<eng::Control>();
  top->visible = false;
  auto* readouts = top->add<eng::Panel>(style({0.23, 0.13, 0.07, 0.86}, {1, 0.82, 0.35, 1}, 26, 3));
  auto* texts = readouts->add<eng::VBox>(-4);
  label(texts, "Wave 12", 26, 8);
  label(texts, "mice: 37", 18, 6);
  top->add<eng::DrawnControl>()->min_size = {360, 50};
  label(top, "128 450", 34, 8);
  button(top, "II", 26, {60, 56});
  auto* over = ui.add<eng::CenterContainer>();
  over->visible = false;
  auto* rows = over->add<eng::Panel>()->add<eng::VBox>(14);
  for (const char* t : {"The mice ate the cheese!", "New record!", "Score: 12 480",
                        "You held out until wave 7", "Best: 48 210 · wave 14"})
    label(rows, t, 26, 8);
  auto* buttons = rows->add<eng::HBox>(16);
  button(buttons, "PLAY AGAIN", 30, {240, 72});
  button(buttons, "MENU", 26, {170, 72});
}

int count_controls(const eng::Control& c) {
  int n = 1;
  for (const eng::Control* k : c.child_controls()) n += count_controls(*k);
  return n;
}

// The leaderboard page: a panel with a header row and a scroll area of 200 rows, each a row
// panel with rank, name (cut off), country, wave and score.
eng::ScrollArea* build_leaderboard(eng::UiLayer& ui) {
  auto* panel = ui.add<eng::Panel>(style({0.23, 0.13, 0.07, 0.86}, {1, 0.82, 0.35, 1}, 26, 3));
  panel->set_rect({{250, 14}, {780, 692}});
  auto* list = panel->add<eng::VBox>(10);
  auto* header = list->add<eng::HBox>(12);
  button(header, "BACK", 22, {130, 52});
  label(header, "Leaderboard", 40, 12)->expand_h = true;
  header->add<eng::Control>()->min_size = {130, 0};
  auto* area = list->add<eng::ScrollArea>();
  area->expand_v = true;
  auto* rows = area->add<eng::VBox>(6);
  eng::StyleBox row_style = style({0.15, 0.08, 0.03, 0.75}, {1, 1, 1, 0.1}, 16, 2);
  row_style.margin_top = row_style.margin_bottom = 6;
  row_style.shadow_color = {0, 0, 0, 0};
  char buf[64];
  for (int i = 1; i <= 200; ++i) {
    auto* row_panel = rows->add<eng::Panel>(row_style);
    auto* row = row_panel->add<eng::HBox>(12);
    std::snprintf(buf, sizeof buf, "%d", i);
    label(row, buf, 28, 6)->min_size = {56, 0};
    auto* name = label(row, i % 3 ? "Сырный Барон Мышеловкин" : "cheese_hunter_42", 26, 6);
    name->style.overflow = eng::TextOverflow::CLIP;
    name->style.align = eng::HAlign::LEFT;
    name->expand_h = true;
    label(row, i % 2 ? "RU" : "DE", 18, 3);
    std::snprintf(buf, sizeof buf, "wave %d", 30 - i / 10);
    label(row, buf, 18, 4);
    std::snprintf(buf, sizeof buf, "%d %03d", 250 - i, (i * 37) % 1000);
    auto* score = label(row, buf, 28, 6);
    score->min_size = {130, 0};
    score->style.align = eng::HAlign::RIGHT;
  }
  return area;
}

void report(benchmark::State& state, const eng::Painter& p) {
  state.counters["vertices"] = double(p.vertices().size());
  state.counters["batches"] = double(p.batches().size());
}

void BM_MenuFrame(benchmark::State& state) {
  eng::UiLayer ui;
  setup(ui);
  build_menu(ui);
  eng::Painter p;
  for (auto _ : state) {
    ui.layout();
    ui.paint(p);
    benchmark::DoNotOptimize(p.vertices().data());
  }
  report(state, p);
  state.counters["controls"] = count_controls(ui);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// The page standing still, and while it scrolls (a new offset every frame).
void BM_LeaderboardFrame(benchmark::State& state) {
  eng::UiLayer ui;
  setup(ui);
  eng::ScrollArea* area = build_leaderboard(ui);
  const bool scrolling = state.range(0) != 0;
  eng::Painter p;
  double y = 0;
  for (auto _ : state) {
    if (scrolling) {
      y += 23;
      if (y > area->max_scroll()) y = 0;
      area->scroll = y;
    }
    ui.layout();
    ui.paint(p);
    benchmark::DoNotOptimize(p.vertices().data());
  }
  report(state, p);
  state.counters["controls"] = count_controls(ui);
}
BENCHMARK(BM_LeaderboardFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Building the 200 rows and laying them out for the first time (opening the page).
void BM_LeaderboardOpen(benchmark::State& state) {
  for (auto _ : state) {
    eng::UiLayer ui;
    setup(ui);
    build_leaderboard(ui);
    ui.layout();
    benchmark::DoNotOptimize(&ui);
  }
}
BENCHMARK(BM_LeaderboardOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
