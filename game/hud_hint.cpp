// The first-run hint: "Tap the mice!" in a small panel whose pointer stands over the first mouse
// that has landed on the table, pulsing gently, for as long as the player's first run has not
// squashed a mouse.
#include <algorithm>
#include <cmath>

#include "engine/gfx/camera.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/hud_style.h"
#include "game/mouse.h"

namespace game {

void Hud::build_hint() {
  first_hint = root->add<eng::Control>("first_hint");
  first_hint->pointer_filter = eng::PointerFilter::IGNORE;
  first_hint->visible = false;
  auto* column = first_hint->add<eng::VBox>(0);
  column->pointer_filter = eng::PointerFilter::IGNORE;
  column->alignment = eng::Align::CENTER;
  auto* panel = _panel(column);
  panel->pointer_filter = eng::PointerFilter::IGNORE;
  panel->fit_h = eng::Fit::CENTER;
  _label(panel, "", FIRST_HINT_SIZE, C_TEXT, FIRST_HINT_OUTLINE)->set_name("hint_text");
  // The pointer: a triangle in the panel's edge colour, its tip on the mouse.
  // Across the hint's width, so its tip can stay on the mouse when the panel is kept inside
  // the window.
  auto* arrow = column->add<eng::DrawnControl>("hint_arrow");
  arrow->min_size = HINT_ARROW;
  arrow->on_draw = [this](eng::Painter& p, eng::Vec2 s) {
    double half = HINT_ARROW.x * 0.5;
    double x = std::clamp(first_hint_point.x - first_hint->position.x, half + PANEL_RADIUS,
                          std::max(half + PANEL_RADIUS, s.x - half - PANEL_RADIUS));
    p.fill_polygon({{x - half, -2}, {x + half, -2}, {x, s.y}}, C_EDGE);
    p.fill_polygon({{x - half + 5, -2}, {x + half - 5, -2}, {x, s.y - 7}}, C_DARK);
  };
}

void Hud::watch_mice(eng::Node3D* mice, eng::Camera* camera) {
  hint_mice_ = mice;
  hint_camera_ = camera;
}

bool Hud::hint_wanted() const {
  const Game& g = game();
  auto kills = g.totals.find("kills");
  bool first_run = g.games_played == 0 && (kills == g.totals.end() || kills->second == 0);
  return first_run && top->visible && !cards_root->visible && !over->visible &&
         !pause_panel->visible && hint_mice_ && hint_camera_;
}

void Hud::update_hint(double dt) {
  if (!hint_done_ && services_.game) {
    auto kills = game().totals.find("kills");
    hint_done_ = kills != game().totals.end() && kills->second > 0;
  }
  if (hint_done_ || !hint_wanted()) {
    first_hint->visible = false;
    hint_t_ = 0;
    return;
  }
  // The first mouse that stands on the table, kept while it lives.
  auto* target = dynamic_cast<Mouse*>(hint_mouse_.get());
  if (!target || !target->alive()) {
    target = nullptr;
    for (size_t i = 0; i < hint_mice_->child_count() && !target; ++i) {
      auto* m = dynamic_cast<Mouse*>(hint_mice_->child(i));
      if (m && m->is_live() && m->alive() && m->state != Mouse::S::HOP) target = m;
    }
    hint_mouse_ = target;
  }
  auto* camera = static_cast<eng::Camera*>(hint_camera_.get());
  eng::Vec3 above =
      target ? target->position() + eng::Vec3{0, HINT_ABOVE * target->sc, 0} : eng::Vec3{};
  if (!target || camera->is_position_behind(above)) {
    first_hint->visible = false;
    return;
  }

  auto* label = first_hint->find_as<eng::Label>("hint_text");
  if (label) label->text = tr("first_hint");
  first_hint->visible = true;
  hint_t_ += dt;
  eng::Vec2 box = first_hint->child_controls().front()->combined_min_size();
  first_hint->size = box;
  // The pointer's tip over the mouse, the whole hint kept inside the window under the top bar.
  eng::Vec2 tip = camera->unproject_position(above);
  first_hint_point = tip;
  double top_edge = (size.x < size.y ? BAR_Y_PORTRAIT + BAR_H : TOP_H) + HINT_MARGIN;
  double x = std::clamp(tip.x - box.x * 0.5, HINT_MARGIN,
                        std::max(HINT_MARGIN, size.x - box.x - HINT_MARGIN));
  double y = std::clamp(tip.y - box.y, top_edge, std::max(top_edge, size.y - box.y - HINT_MARGIN));
  first_hint->position = {x, y};
  first_hint->child_controls().front()->size = box;
  // Fades in, then breathes about the pointer's tip.
  first_hint->opacity = std::min(1.0, hint_t_ / HINT_FADE_IN);
  double pulse = 1 + (HINT_PULSE - 1) * 0.5 * (1 - std::cos(eng::PI * hint_t_ / HINT_PULSE_TIME));
  first_hint->pivot = tip - first_hint->position;
  first_hint->scale = {pulse, pulse};
}

}  // namespace game
