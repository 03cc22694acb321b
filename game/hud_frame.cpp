// The in-play frame: the top bar with its readouts and the cheese bar, and the banner.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/text_block.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/hud_style.h"
#include "game/text.h"

namespace game {

// Works out the bar's geometry, colours and text without painting, in the control's own
// coordinates. `hp_shown` is a share of full health and is clamped to 0..1 here, so callers need
// not do it.
BarPlan bar_plan(eng::Vec2 size, double hp_shown, double flash) {
  BarPlan plan;
  double w = size.x, h = size.y;
  // The frame starts one icon width in, leaving the left end to the cheese that _draw_bar paints.
  // The max calls keep a very small bar from getting negative sizes.
  plan.frame = {{BAR_ICON_SHARE * h, BAR_FRAME_INSET_Y},
                {std::max(0.0, w - BAR_ICON_SHARE * h), std::max(0.0, h - 2 * BAR_FRAME_INSET_Y)}};
  plan.inner = {plan.frame.position + eng::Vec2{BAR_INNER_INSET, BAR_INNER_INSET},
                {std::max(0.0, plan.frame.size.x - 2 * BAR_INNER_INSET),
                 std::max(0.0, plan.frame.size.y - 2 * BAR_INNER_INSET)}};
  double f = std::clamp(hp_shown, 0.0, 1.0);
  if (f > 0) {
    plan.has_fill = true;
    plan.fill = {plan.inner.position, {plan.inner.size.x * f, plan.inner.size.y}};
    // Runs from 0 at BAR_LOW_FROM and above to 1 at empty. With health at half of BAR_LOW_FROM it
    // is 0.5.
    double low = std::clamp((BAR_LOW_FROM - f) / BAR_LOW_FROM, 0.0, 1.0);
    plan.fill_color = blend(BAR_FULL, BAR_LOW, low);
    if (flash > 0) plan.fill_color = blend(plan.fill_color, {1, 1, 1, 1}, BAR_FLASH_MIX * flash);
    double fill_end = plan.fill.end().x;
    for (int i = 0; i < 7; ++i) {
      double x = plan.inner.position.x + plan.inner.size.x * BAR_HOLE_AT[i];
      // A hole is kept only while its centre is more than BAR_HOLE_GAP left of the fill's end, so
      // the holes vanish one by one as health falls.
      if (x >= fill_end - BAR_HOLE_GAP) continue;
      // Holes alternate between 35 % and 65 % of the inner height, and their radii cycle through
      // 0.16, 0.22 and 0.28 of it. An inner height of 20 gives 3.2, 4.4 and 5.6.
      double y = plan.inner.position.y + plan.inner.size.y * (i % 2 == 0 ? 0.35 : 0.65);
      plan.holes.push_back({{x, y}, plan.inner.size.y * (0.16 + 0.06 * (i % 3))});
    }
  }
  // Taking a hair off before rounding up keeps 7 hit points of 100 at 7 %, not 8 %.
  int percent = int(std::ceil(f * 100.0 - 1e-4));
  // Rounding up keeps a sliver of health from reading as zero: a share of 0.001 gives
  // ceil(0.0999), shown as 1%.
  plan.text = fill("%d%%", {std::max(0, percent)});
  return plan;
}

// Paints from back to front: frame, fill, holes, text, icon. Health and flash are read at paint
// time, so the setters only store values.
void Hud::_draw_bar(eng::Painter& p, eng::Vec2 sz) {
  BarPlan plan = bar_plan(sz, hp_shown, _hp_flash);
  p.draw_style_box(_style(BAR_FRAME_BG, BAR_FRAME_EDGE, BAR_FRAME_RADIUS, BAR_FRAME_BORDER),
                   plan.frame);
  if (plan.has_fill) {
    eng::StyleBox fill_box;
    fill_box.bg_color = plan.fill_color;
    fill_box.corner_radius = BAR_FILL_RADIUS;
    p.draw_style_box(fill_box, plan.fill);
    // Derived from the current fill colour, so the holes follow the low-health tint and the flash.
    eng::Color hole = plan.fill_color.darkened(BAR_HOLE_DARKEN);
    for (const auto& hl : plan.holes) p.fill_circle(hl.center, hl.radius, hole);
  }
  if (font) {
    double tw = eng::text_width(font.get(), plan.text, BAR_TEXT_SIZE);
    eng::Vec2 at{plan.frame.position.x + (plan.frame.size.x - tw) / 2,
                 plan.frame.position.y + BAR_TEXT_BASELINE * plan.frame.size.y};
    p.draw_text(font, at, plan.text, BAR_TEXT_SIZE, C_TEXT, BAR_TEXT_OUTLINE, OUTLINE_COL);
  }
  // The cheese icon.
  double s = BAR_ICON_SHARE * sz.y;
  // The wedge ends at 0.95 of the icon width, just short of the frame, which starts at the full
  // width.
  std::vector<eng::Vec2> wedge = {
      {2, 0.78 * s}, {0.95 * s, 0.78 * s}, {0.95 * s, 0.34 * s}, {0.3 * s, 0.12 * s}};
  p.fill_polygon(wedge, ICON_FILL);
  p.draw_polyline(wedge, ICON_LINE, ICON_LINE_W, true);
  p.fill_circle({0.45 * s, 0.55 * s}, 0.08 * s, ICON_HOLE);
  p.fill_circle({0.72 * s, 0.48 * s}, 0.06 * s, ICON_HOLE);
  p.fill_circle({0.68 * s, 0.68 * s}, 0.05 * s, ICON_HOLE);
}

void Hud::build_top() {
  top = root->add<eng::Control>("top");
  top->set_anchors({0, 0, 1, 0}, {0, 0}, {0, TOP_H});
  top->pointer_filter = eng::PointerFilter::IGNORE;
  top->visible = false;

  readout_panel = _panel(top);
  readout_panel->position = READOUT_POS;
  readout_panel->pointer_filter = eng::PointerFilter::IGNORE;
  auto* list = readout_panel->add<eng::VBox>(READOUT_SPACING);
  list->pointer_filter = eng::PointerFilter::IGNORE;
  wave_lbl = _label(list, "", WAVE_SIZE);
  wave_lbl->style.align = eng::HAlign::LEFT;
  left_lbl = _label(list, "", LEFT_SIZE, LEFT_COL, LEFT_OUTLINE);
  left_lbl->style.align = eng::HAlign::LEFT;

  bar = top->add<eng::DrawnControl>("bar");
  bar->size = {BAR_W_START, BAR_H};
  bar->on_draw = [this](eng::Painter& p, eng::Vec2 sz) { _draw_bar(p, sz); };

  score_lbl = _label(top, "0", SCORE_SIZE);
  score_lbl->style.align = eng::HAlign::RIGHT;
  score_lbl->size = SCORE_BOX;

  pause_btn = _button(top, services_.sfx, "II", PAUSE_SIZE, SECONDARY, SECONDARY_H);
  pause_btn->min_size = PAUSE_MIN;
  pause_btn->pressed.connect(
      [this] {
        sound("click", CLICK_DB);
        // Sends the state being asked for, true while the pause panel is hidden, and changes
        // nothing itself. pause_panel must exist by the first press.
        pause_toggled.emit(!pause_panel->visible);
      },
      this);
}

// Both labels start transparent, and show_banner brings them in.
void Hud::build_banner() {
  auto* list = _center(root)->add<eng::VBox>(0);
  list->pointer_filter = eng::PointerFilter::IGNORE;
  banner = _label(list, "", BANNER_SIZE, HEADING_GOLD, BANNER_OUTLINE);
  sub_banner = _label(list, "", SUB_BANNER_SIZE, C_TEXT, SUB_BANNER_OUTLINE);
  banner->opacity = 0;
  sub_banner->opacity = 0;
}

// The test needs the old hp_frac, so it comes before the assignment. Gains, and falls no larger
// than HP_FALL_EPS, start no flash.
void Hud::set_hp(double f) {
  if (f < hp_frac - HP_FALL_EPS) _hp_flash = 1.0;
  hp_frac = f;
}

// The bar draws this value, not hp_frac, so the drawn health can differ from the real one.
void Hud::set_hp_shown(double f) {
  hp_shown = f;
}

void Hud::set_wave(int64_t n, int64_t left) {
  wave_lbl->text = fill(tr("wave"), {n});
  left_lbl->text = fill(tr("mice_left"), {left});
  readout_panel->size = {};
}

void Hud::set_score(int64_t s) {
  score_lbl->text = std::to_string(s);
  // The pivot is the middle of the right edge, so the pop grows to the left and the right-aligned
  // number keeps its edge.
  score_lbl->pivot = {score_lbl->size.x, score_lbl->size.y / 2};
  // Scores can come faster than a pop lasts. The old tween is stopped so that two never write the
  // scale together, and the scale is reset because the old one may have stopped halfway.
  if (score_tween_) score_tween_->kill();
  score_lbl->scale = {1, 1};
  if (!is_inside_tree()) return;
  eng::Label* l = score_lbl;
  auto set = [l](double k) { l->scale = {k, k}; };
  score_tween_ = l->create_tween();
  score_tween_->tween_value<double>(set, 1.0, SCORE_POP, SCORE_POP_UP);
  score_tween_->tween_value<double>(set, SCORE_POP, 1.0, SCORE_POP_DOWN);
}

void Hud::show_banner(const std::string& text, const std::string& sub, double dur) {
  banner->text = text;
  sub_banner->text = sub;
  // Raised once, before both calls, so the two labels share a generation. Raising it for each
  // label would freeze the first one.
  ++banner_gen_;
  animate_banner_label(banner, dur);
  animate_banner_label(sub_banner, dur);
}

// The label fades in while it grows, holds, then fades out. Outside the tree it stays transparent.
void Hud::animate_banner_label(eng::Label* l, double dur) {
  l->opacity = 0;
  l->scale = {BANNER_START_SCALE, BANNER_START_SCALE};
  if (!is_inside_tree()) return;
  // An older banner's animation runs on, but only the newest one moves the labels.
  uint64_t gen = banner_gen_;
  auto fade = [this, l, gen](double o) {
    if (gen == banner_gen_) l->opacity = o;
  };
  auto grow = [this, l, gen](double k) {
    if (gen != banner_gen_) return;
    // Set afresh at each step, so the label grows about its centre even if its size changes after
    // the new text is set.
    l->pivot = l->size * 0.5;
    l->scale = {k, k};
  };
  auto tw = l->create_tween();
  tw->tween_value<double>(fade, 0.0, 1.0, BANNER_FADE_IN).set_trans(eng::Trans::LINEAR);
  tw->parallel()
      .tween_value<double>(grow, BANNER_START_SCALE, 1.0, BANNER_GROW)
      .set_trans(eng::Trans::BACK)
      .set_ease(eng::Ease::OUT);
  // `dur` covers the hold alone; the fades add their own time.
  tw->tween_interval(dur);
  tw->tween_value<double>(fade, 1.0, 0.0, BANNER_FADE_OUT).set_trans(eng::Trans::LINEAR);
}

}  // namespace game
