#include "game/hud.h"

#include <algorithm>

namespace game {

Hud::Hud() : eng::Node("hud") {
  process_mode = eng::ProcessMode::ALWAYS;
  top = add<HudPanel>("top");
  menu = add<HudPanel>("menu");
  cards_root = add<HudPanel>("cards_root");
  over = add<HudPanel>("over");
  pause_panel = add<HudPanel>("pause_panel");
  menu->set_visible(true);
}

void Hud::show_menu(bool v) {
  menu->set_visible(v);
  top->set_visible(!v);
}

void Hud::show_pause(bool v) {
  pause_panel->set_visible(v);
}

void Hud::show_cards(const std::vector<UpgradeOption>& opts) {
  cards = opts;
  cards_root->set_visible(true);
}

void Hud::show_over(int64_t, int64_t, bool, const std::string& revive, const eng::Json& ranks) {
  revive_mode = revive;
  revive_waiting = false;
  over_ranks = ranks;
  over->set_visible(true);
  ++overs_shown;
}

void Hud::set_over_ranks(const eng::Json& d) {
  over_ranks = d;
}

void Hud::set_revive_waiting(bool on) {
  revive_waiting = on;
}

void Hud::show_banner(const std::string& text, const std::string& sub, double) {
  banner = text;
  sub_banner = sub;
  ++banners_shown;
}

void Hud::set_score(int64_t s) {
  score_shown = s;
}

void Hud::set_hp(double f) {
  if (f < hp_frac - 0.0001) _hp_flash = 1.0;
  hp_frac = f;
}

void Hud::set_wave(int64_t n, int64_t left) {
  wave_shown = n;
  left_shown = left;
}

void Hud::update(double dt) {
  // The bar slides towards the reported fraction: a full bar empties in 1.25 s.
  double step = 0.8 * dt;
  if (hp_shown < hp_frac)
    hp_shown = std::min(hp_frac, hp_shown + step);
  else
    hp_shown = std::max(hp_frac, hp_shown - step);
  _hp_flash = std::max(0.0, _hp_flash - 4.0 * dt);
}

}  // namespace game
