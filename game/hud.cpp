#include "game/hud.h"

#include <algorithm>

namespace game {

// A bare layer with the panels the game flow drives; the screens themselves come later.
Hud::Hud(const Services& services) : eng::UiLayer("hud"), services_(services) {
  process_mode = eng::ProcessMode::ALWAYS;
  auto panel = [this](const char* name) {
    auto* c = add<eng::Control>(name);
    c->visible = false;
    return c;
  };
  top = panel("top");
  menu_ = panel("menu");
  cards_root = panel("cards_root");
  over = panel("over");
  pause_panel = panel("pause_panel");
  play_btn = menu_->add<eng::Button>("play_btn");
  new_btn = menu_->add<eng::Button>("new_btn");
  menu_->visible = true;
}

void Hud::show_menu(bool v) {
  menu_->visible = v;
  top->visible = !v;
}

void Hud::show_pause(bool v) { pause_panel->visible = v; }

void Hud::show_cards(const std::vector<UpgradeOption>& opts) {
  for (auto* b : cards_) b->queue_free();
  cards_.clear();
  for (const auto& o : opts) {
    auto* b = cards_root->add<eng::Button>("card");
    std::string id = o.id;
    b->pressed.connect(
        [this, id] {
          cards_root->visible = false;
          upgrade_chosen.emit(id);
        },
        this);
    cards_.push_back(b);
  }
  cards_root->visible = true;
}

std::vector<eng::Button*> Hud::card_buttons() const { return cards_; }

void Hud::show_over(int64_t, int64_t, bool, const std::string& revive, const eng::Json&) {
  if (revive_btn) revive_btn->queue_free();
  revive_btn = nullptr;
  if (!revive.empty()) {
    revive_btn = over->add<eng::Button>("revive_btn");
    revive_btn->pressed.connect([this] { revive_pressed.emit(); }, this);
  }
  over->visible = true;
}

void Hud::set_over_ranks(const eng::Json&) {}

void Hud::set_revive_waiting(bool on) {
  if (revive_btn) revive_btn->disabled = on;
}

void Hud::show_banner(const std::string&, const std::string&, double) {}
void Hud::set_score(int64_t) {}

void Hud::set_hp(double f) {
  if (f < hp_frac_ - 0.0001) hp_flash_ = 1.0;
  hp_frac_ = f;
}

void Hud::set_wave(int64_t, int64_t) {}
void Hud::refresh_texts() {}
void Hud::show_leaders() {}
void Hud::show_achievements() {}
void Hud::close_page() { show_menu(true); }

void Hud::update(double dt) {
  eng::UiLayer::update(dt);
  // The bar slides towards the reported fraction: a full bar empties in 1.25 s.
  double step = 0.8 * dt;
  if (hp_shown < hp_frac_)
    hp_shown = std::min(hp_frac_, hp_shown + step);
  else
    hp_shown = std::max(hp_frac_, hp_shown - step);
  hp_flash_ = std::max(0.0, hp_flash_ - 4.0 * dt);
}

}  // namespace game
