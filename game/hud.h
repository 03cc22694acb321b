#pragma once
// The interface layer: in-play readouts, menu, cards, game over, pause, pages, dialogs and
// toasts, all built in code. It is an always-running interface layer; the game flow drives it
// through these calls and the visibility of `over` and `cards_root`, and hears its events.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_layer.h"
#include "game/services.h"
#include "game/upgrade.h"

namespace game {

class Hud : public eng::UiLayer {
 public:
  explicit Hud(const Services& services);

  // Events for the game flow.
  eng::Signal<> play_pressed, new_game_pressed, revive_pressed, menu_pressed;
  eng::Signal<bool> pause_toggled;
  eng::Signal<std::string> upgrade_chosen;
  eng::Signal<> settings_changed;

  void show_menu(bool v);
  void show_pause(bool v);
  void show_cards(const std::vector<UpgradeOption>& opts);
  std::vector<eng::Button*> card_buttons() const;
  void show_over(int64_t score, int64_t wave, bool new_best, const std::string& revive = "",
                 const eng::Json& ranks = eng::Json::object());
  void set_over_ranks(const eng::Json& d);
  void set_revive_waiting(bool on);
  void show_banner(const std::string& text, const std::string& sub = "", double dur = 1.6);
  void set_score(int64_t s);
  void set_hp(double f);
  void set_wave(int64_t n, int64_t left);
  void refresh_texts();
  void show_leaders();
  void show_achievements();
  void close_page();

  void update(double dt) override;

  // Reachable from the game flow and the tour.
  eng::Control* top = nullptr;
  eng::Control* over = nullptr;
  eng::Control* cards_root = nullptr;
  eng::Control* pause_panel = nullptr;
  eng::Button* play_btn = nullptr;
  eng::Button* new_btn = nullptr;
  eng::Button* revive_btn = nullptr;  // none when the game-over panel offers no revive
  double hp_shown = 1.0;

 private:
  Services services_;
  eng::Control* menu_ = nullptr;
  std::vector<eng::Button*> cards_;
  double hp_frac_ = 1.0, hp_flash_ = 0.0;
};

}  // namespace game
