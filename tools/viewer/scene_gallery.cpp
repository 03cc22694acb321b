// The interface gallery: every control of the 2D toolkit in the game's look (warm panels with
// gold borders, round outlined text, soft shadows): a top bar with a drawn cheese bar, a panel
// with a title, wrapped text, primary, secondary and disabled buttons, a button with wrapped
// text, an upper-cased card heading, a text field, and a scrolling list of rows with drawn
// badges, in English and Russian, with a name the font cannot show (boxes). The panel's place
// follows from the window size alone (gallery_panel_rect), so that a test can find its border
// in the shots.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/task.h"
#include "engine/text/utf8.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_layer.h"
#include "game/hud_style.h"
#include "tools/viewer/viewer_scene.h"

namespace {

using eng::Color;
using eng::Vec2;

// The game's palette and box builders: the gallery shows the toolkit in the game's own look.
using game::_panel;
using game::_style;
using game::C_EDGE;
using game::C_TEXT;
using game::HEADING_GOLD;
using game::OUTLINE_COL;
using game::SECONDARY;
using game::SECONDARY_H;

// The layer removes itself from the window when the scene goes.
class GalleryLayer : public eng::UiLayer {
 public:
  explicit GalleryLayer(eng::App* app) : eng::UiLayer("gallery"), app_(app) {}
  void exit_tree() override {
    if (app_) app_->remove_layer(this);
  }

 private:
  eng::App* app_;
};

// A label that stops the pointer, as the toolkit's do unless told otherwise.
eng::Label* label(eng::Control* parent, const std::string& text, double size = 26,
                  Color col = C_TEXT, double outline = 8) {
  auto* l = parent->add<eng::Label>(text);
  l->style.size = size;
  l->style.color = col;
  l->style.outline = outline;
  l->style.outline_color = OUTLINE_COL;
  l->style.align = eng::HAlign::CENTER;
  return l;
}

// A silent button in the game's look (the gallery plays no sounds).
eng::Button* button(eng::Control* parent, const std::string& text, double size = 30,
                    Color bg = game::C_BTN, Color bgh = game::C_BTN_H) {
  return game::_button(parent, nullptr, text, size, bg, bgh);
}

// The medal of the achievements list: rim, disc and a five-pointed star.
void draw_badge(eng::Painter& p, Vec2 size, bool got) {
  Vec2 c = size * 0.5;
  double r = std::min(size.x, size.y) / 2;
  Color base = got ? Color{1.0, 0.78, 0.2} : Color{0.45, 0.4, 0.38};
  p.fill_circle(c, r, base.darkened(0.45));
  p.fill_circle(c, 0.84 * r, base);
  std::vector<Vec2> star;
  for (int i = 0; i < 10; ++i) {
    double a = -eng::PI / 2 + i * eng::PI / 5;
    double d = (i % 2 ? 0.25 : 0.58) * r;
    star.push_back(c + Vec2{std::cos(a), std::sin(a)} * d);
  }
  p.fill_polygon(star, got ? Color{1, 1, 0.9} : Color{0.62, 0.58, 0.55});
}

// The cheese bar of the top bar, at a fraction f.
void draw_cheese_bar(eng::Painter& p, Vec2 size, double f, const std::shared_ptr<eng::Font>& font) {
  double w = size.x, h = size.y;
  eng::Rect2 frame{{0.9 * h, 8}, {w - 0.9 * h, h - 16}};
  eng::StyleBox fs = _style({0.2, 0.1, 0.05, 0.85}, {1, 0.9, 0.6}, 14, 3);
  p.draw_style_box(fs, frame);
  eng::Rect2 inner{frame.position + Vec2{6, 6}, frame.size - Vec2{12, 12}};
  Color fill =
      eng::lerp(Color{1.0, 0.82, 0.25}, Color{1, 0.4, 0.25}, eng::clamp((0.35 - f) / 0.35, 0, 1));
  eng::StyleBox fb;
  fb.bg_color = fill;
  fb.corner_radius = 8;
  eng::Rect2 fill_rect{inner.position, {inner.size.x * f, inner.size.y}};
  p.draw_style_box(fb, fill_rect);
  const double holes[7] = {0.08, 0.22, 0.37, 0.5, 0.64, 0.78, 0.9};
  for (int i = 0; i < 7; ++i) {
    double x = inner.position.x + holes[i] * inner.size.x;
    if (x >= fill_rect.end().x - 6) continue;
    double y = inner.position.y + inner.size.y * (i % 2 ? 0.65 : 0.35);
    p.fill_circle({x, y}, inner.size.y * (0.16 + 0.06 * (i % 3)), fill.darkened(0.18));
  }
  char pct[16];
  std::snprintf(pct, sizeof pct, "%d%%", int(std::ceil(f * 100)));
  double tw = font ? font->measure(pct, 22) : 0;
  p.draw_text(font,
              {frame.position.x + (frame.size.x - tw) / 2, frame.position.y + 0.72 * frame.size.y},
              pct, 22, C_TEXT, 6, OUTLINE_COL);
  double s = 0.9 * h;
  std::vector<Vec2> wedge = {
      {2, 0.78 * s}, {0.95 * s, 0.78 * s}, {0.95 * s, 0.34 * s}, {0.3 * s, 0.12 * s}};
  p.fill_polygon(wedge, {1.0, 0.8, 0.25});
  p.draw_polyline(wedge, {0.45, 0.25, 0.05}, 3, true);
  p.fill_circle({0.45 * s, 0.55 * s}, 0.08 * s, {0.85, 0.6, 0.1});
  p.fill_circle({0.72 * s, 0.48 * s}, 0.06 * s, {0.85, 0.6, 0.1});
  p.fill_circle({0.68 * s, 0.68 * s}, 0.05 * s, {0.85, 0.6, 0.1});
}

void build_top_bar(eng::Control* root, double width, double height) {
  auto* top = root->add<eng::Control>("top");
  top->pointer_filter = eng::PointerFilter::IGNORE;
  top->set_rect({{0, 0}, {width, 70}});
  auto* readouts = _panel(top);
  readouts->position = {12, 10};
  auto* list = readouts->add<eng::VBox>(-4);
  label(list, "Wave 12", 26)->style.align = eng::HAlign::LEFT;
  label(list, "mice: 37", 18, {1, 0.85, 0.6}, 6)->style.align = eng::HAlign::LEFT;
  auto* bar = top->add<eng::DrawnControl>("bar");
  bool portrait = width < height;
  double bw = eng::clamp((portrait ? 0.42 : 0.3) * width, 240, 420);
  bar->set_rect({{(width - bw) / 2, portrait ? 84.0 : 12.0}, {bw, 50}});
  bar->on_draw = [bar](eng::Painter& p, Vec2 size) {
    draw_cheese_bar(p, size, 0.62, bar->effective_font());
  };
  auto* score = label(top, "128 450", 34);
  score->style.align = eng::HAlign::RIGHT;
  score->set_rect({{width - 342, 14}, {260, 50}});
  auto* pause = button(top, "II", 26, SECONDARY, SECONDARY_H);
  pause->min_size = {60, 56};
  pause->position = {width - 72, 12};
}

struct Row {
  const char* name;
  const char* what;
  const char* share;
  bool got;
};

void build_rows(eng::VBox* list) {
  const Row rows[] = {
      {"First blood", "Squash your first mouse.", "97% of players", true},
      {"Сырный барон", "Доживите до 10-й волны, не потеряв ни кусочка сыра.", "12% игроков", true},
      {"Combo ×5", "Five mice under one slam — the kitchen goes quiet…", "3.3% of players", false},
      {"King slayer", "Defeat a King Rat before it reaches the plate.", "41% of players", true},
      {"Фарфор", "Разбейте тарелку № 3 — бабушка не узнает.", "0% игроков", false},
      {"Marathon", "Hold out until wave 25 in one run.", "8.5% of players", false},
      {"Ловушка", "Поймайте 50 мышей мышеловкой.", "27% игроков", false},
      {"Helmet cracker", "Knock the helmets off 100 mice.", "19% of players", false},
  };
  for (const Row& r : rows) {
    eng::StyleBox rs = _style(r.got ? Color{0.45, 0.25, 0.06, 0.92} : Color{0.15, 0.08, 0.03, 0.75},
                              r.got ? C_EDGE : Color{1, 1, 1, 0.1}, 16, 2);
    rs.margin_top = rs.margin_bottom = 6;
    rs.shadow_color = {0, 0, 0, 0};
    auto* row_panel = list->add<eng::Panel>(rs);
    auto* row = row_panel->add<eng::HBox>(14);
    auto* badge = row->add<eng::DrawnControl>("badge");
    badge->min_size = {56, 56};
    badge->fit_v = eng::Fit::CENTER;
    bool got = r.got;
    badge->on_draw = [got](eng::Painter& p, Vec2 size) { draw_badge(p, size, got); };
    auto* texts = row->add<eng::VBox>(-2);
    texts->expand_h = true;
    texts->fit_v = eng::Fit::CENTER;
    auto* name = label(texts, r.name, 26, r.got ? Color{1, 1, 1} : Color{1, 1, 1, 0.65}, 6);
    name->style.align = eng::HAlign::LEFT;
    auto* desc = label(texts, r.what, 19, {1, 0.92, 0.8, 0.85}, 4);
    desc->style.align = eng::HAlign::LEFT;
    desc->style.overflow = eng::TextOverflow::WRAP;
    auto* share = label(row, r.share, 17, {1, 0.8, 0.45, 0.85}, 3);
    share->min_size = {120, 0};
    share->style.align = eng::HAlign::RIGHT;
    share->style.overflow = eng::TextOverflow::WRAP;
    share->fit_v = eng::Fit::CENTER;
  }
}

// Leaderboard rows: rank, a name cut off at its width, country and score; one name is in a
// script the font lacks and shows as boxes.
void build_leader_rows(eng::VBox* list) {
  struct Leader {
    const char* rank;
    const char* name;
    const char* country;
    const char* score;
    bool me;
  } leaders[] = {
      {"1", "Сырный Барон Мышеловкин-Тапочкин", "RU", "250 000", false},
      {"2", "李小龍", "CN", "198 410", false},
      {"47", "You", "", "12 480", true},
  };
  const Color rank_colour[] = {{1, 0.82, 0.2}, {0.85, 0.88, 0.95}, {1, 1, 1, 0.85}};
  int k = 0;
  for (const Leader& r : leaders) {
    eng::StyleBox rs = _style(r.me ? Color{0.45, 0.25, 0.06, 0.92} : Color{0.15, 0.08, 0.03, 0.75},
                              r.me ? C_EDGE : Color{1, 1, 1, 0.1}, 16, 2);
    rs.margin_top = rs.margin_bottom = 6;
    rs.shadow_color = {0, 0, 0, 0};
    auto* row = list->add<eng::Panel>(rs)->add<eng::HBox>(12);
    label(row, r.rank, 28, rank_colour[k++], 6)->min_size = {56, 0};
    auto* name = label(row, r.name, 26, {1, 1, 1}, 6);
    name->style.align = eng::HAlign::LEFT;
    name->style.overflow = eng::TextOverflow::CLIP;
    name->expand_h = true;
    if (*r.country) label(row, r.country, 18, {1, 1, 1, 0.55}, 3);
    auto* score = label(row, r.score, 28, {1, 0.9, 0.5}, 6);
    score->min_size = {130, 0};
    score->style.align = eng::HAlign::RIGHT;
  }
}

// Where the gallery's panel lies in a window of this size (the gallery test knows it too).
eng::Rect2 gallery_panel_rect(Vec2 window) {
  double w = std::min(window.x - 24, 760.0);
  double top = window.x < window.y ? 150 : 96;
  return {{(window.x - w) / 2, top}, {w, window.y - top - 44}};
}

void build(viewer::ViewerContext& ctx) {
  const double W = ctx.size.x, H = ctx.size.y;
  const bool portrait = W < H;
  auto* layer = ctx.root->add<GalleryLayer>(ctx.app);
  layer->font = eng::Font::load(TARVOLINE_PROJECT_DIR "/assets/fonts/Rubik.ttf");
  layer->font_size = 26;
  if (ctx.app) {
    ctx.app->add_layer(layer);
    layer->set_viewport(ctx.app->viewport());
  }

  // A warm kitchen-toned backdrop in place of the table.
  auto* backdrop = layer->add<eng::DrawnControl>("backdrop");
  backdrop->fill_parent();
  backdrop->on_draw = [](eng::Painter& p, Vec2 size) {
    p.fill_rect_gradient({{0, 0}, size}, {0.62, 0.4, 0.24}, {0.33, 0.18, 0.09});
    eng::StyleBox glow;
    glow.corner_radius = 200;
    glow.set_shadow({1, 0.85, 0.55, 0.35}, 160, {});
    p.draw_style_box(glow, {{size.x * 0.15, size.y * 0.55}, {400, 400}});
    p.draw_style_box(glow, {{size.x * 0.7, size.y * 0.1}, {300, 300}});
  };

  build_top_bar(layer, W, H);

  auto* main = _panel(layer);
  main->set_name("panel");
  main->set_rect(gallery_panel_rect(ctx.size));
  auto* list = main->add<eng::VBox>(10);
  auto* title = label(list, "TARVOLINE", portrait ? 64 : 92, {1.0, 0.85, 0.25}, 22);
  title->set_name("title");
  auto* sub = label(list,
                    "Mice hop over the rim of the table and run for the cheese. Slam the slipper "
                    "on them — squash several at once to multiply the points!",
                    22, C_TEXT, 8);
  sub->style.overflow = eng::TextOverflow::WRAP;

  auto* buttons = list->add<eng::WrapRow>();
  buttons->spacing = 12;
  buttons->line_spacing = 10;
  button(buttons, "PLAY", 34)->min_size = {200, 64};
  auto* leaders = button(buttons, "Leaderboard", 22, {0.55, 0.8, 1.0}, {0.7, 0.88, 1.0});
  leaders->min_size = {0, 64};
  leaders->set_name("leaders");
  button(buttons, "Русский", 22, SECONDARY, SECONDARY_H)->min_size = {0, 64};
  auto* off = button(buttons, "Sold out", 22, SECONDARY, SECONDARY_H);
  off->min_size = {0, 64};
  off->disabled = true;

  // The revive offer (text wrapped inside the button) beside an upgrade card's heading.
  auto* offers = list->add<eng::WrapRow>();
  offers->spacing = 16;
  offers->line_spacing = 10;
  auto* revive =
      button(offers, "WATCH AN AD — GET THE CHEESE BACK", 24, {0.35, 0.8, 0.35}, {0.5, 0.9, 0.45});
  revive->text_style.overflow = eng::TextOverflow::WRAP;
  revive->min_size = {320, 78};
  revive->set_name("revive");
  auto* card = button(offers, "", 24, {1.0, 0.93, 0.75}, {1, 0.97, 0.85});
  card->style_normal = _style({1.0, 0.94, 0.78}, {0.6, 0.35, 0.95}, 22, 5);
  card->min_size = {300, 78};
  auto* heading = label(card, eng::utf8::to_upper("ударная волна"), 30,
                        Color{0.6, 0.35, 0.95}.lightened(0.15), 9);
  heading->style.overflow = eng::TextOverflow::WRAP;
  heading->set_anchors({0, 0, 1, 1}, {14, 12}, {-14, -12});

  auto* name_row = list->add<eng::HBox>(12);
  name_row->alignment = eng::Align::CENTER;
  label(name_row, "Your name:", 24, HEADING_GOLD, 8)->fit_v = eng::Fit::CENTER;
  auto* field = name_row->add<eng::TextField>("Сырный Кот", "name");
  field->min_size = {portrait ? 300.0 : 360.0, 56};
  field->max_length = 18;
  field->text_style.size = 28;
  field->text_style.color = C_TEXT;
  field->text_style.align = eng::HAlign::CENTER;
  field->caret_color = C_EDGE;
  field->style_normal = _style({0.1, 0.05, 0.02, 0.9}, C_EDGE, 16, 2);
  field->style_focused = _style({0.1, 0.05, 0.02, 0.9}, {1, 1, 1}, 16, 2);

  auto* scroll = list->add<eng::ScrollArea>("rows");
  scroll->expand_v = true;
  auto* rows = scroll->add<eng::VBox>(8);
  build_leader_rows(rows);
  build_rows(rows);

  // The credits strip along the bottom, in the smallest text the game uses.
  auto* credits = label(layer, "Made with our own little engine · sounds CC BY 4.0 · music № 5 ×2",
                        16, {1, 0.95, 0.85, 0.8}, 5);
  credits->set_anchors({0, 1, 1, 1}, {0, -34}, {0, -8});

  // The title wobbles, as on the menu, about its centre.
  layer->layout();
  title->pivot = title->size * 0.5;
  auto tw = title->create_tween();
  if (tw) {
    tw->set_loops(0);
    tw->tween_value<double>([title](double r) { title->rotation = r; }, -0.025, 0.025, 1.2)
        .set_trans(eng::Trans::SINE)
        .set_ease(eng::Ease::IN_OUT);
    tw->tween_value<double>([title](double r) { title->rotation = r; }, 0.025, -0.025, 1.2)
        .set_trans(eng::Trans::SINE)
        .set_ease(eng::Ease::IN_OUT);
  }
  ctx.default_lighting = true;
}

eng::Task script(viewer::ViewerContext& ctx) {
  co_await eng::wait_frames(3);
  ctx.shot("gallery");
  co_await eng::wait_frames(2);  // the shot is taken when its frame has been drawn
  // Then: the list scrolled by the wheel, the field focused with Cyrillic typed into it, and
  // the leaderboard button under the pointer.
  auto* layer = ctx.root->find_as<eng::UiLayer>("gallery");
  if (ctx.app && layer) {
    auto centre = [](eng::Control* c) { return c->global_transform().apply(c->size * 0.5); };
    if (auto* rows = layer->find_as<eng::ScrollArea>("rows")) {
      eng::InputEvent wheel;
      wheel.type = eng::InputType::SCROLL;
      wheel.position = centre(rows);
      wheel.scroll = {0, -2};
      ctx.app->inject(wheel);
    }
    if (auto* field = layer->find_as<eng::TextField>("name")) {
      ctx.app->inject(eng::InputEvent::click(centre(field)));
      ctx.app->inject(eng::InputEvent::release(centre(field)));
      ctx.app->inject(eng::InputEvent::key_down(eng::Key::END));
      for (uint32_t cp : {0x20u, 0x416u, 0x451u}) ctx.app->inject(eng::InputEvent::text(cp));
    }
    if (auto* leaders = layer->find_as<eng::Button>("leaders"))
      ctx.app->inject(eng::InputEvent::motion(centre(leaders)));
  }
  co_await eng::wait_frames(3);
  ctx.shot("gallery_active");
}

VIEWER_SCENE("gallery", build, script);

}  // namespace
