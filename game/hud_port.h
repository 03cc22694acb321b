#pragma once
// What the game flow asks of the interface layer and hears from it: the dozen calls the rules
// make (menu, pause, cards, game over, banner and readouts) and the player's choices as events.
// Hud implements it; the flow never reaches into the interface's widgets.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "game/upgrade.h"

namespace game {

class HudPort {
 public:
  virtual ~HudPort() = default;

  // The player's choices.
  eng::Signal<> play_pressed, new_game_pressed, revive_pressed, menu_pressed;
  eng::Signal<bool> pause_toggled;
  eng::Signal<Upgrade> upgrade_chosen;

  virtual void show_menu(bool v) = 0;
  virtual void show_pause(bool v) = 0;
  virtual void show_cards(const std::vector<UpgradeOption>& opts) = 0;
  virtual void hide_cards() = 0;
  virtual void show_over(int64_t score, int64_t wave, bool new_best, const std::string& revive = "",
                         const eng::Json& ranks = eng::Json::object()) = 0;
  virtual void hide_over() = 0;
  virtual bool over_shown() const = 0;
  virtual void set_over_ranks(const eng::Json& d) = 0;
  virtual void set_revive_waiting(bool on) = 0;
  virtual void show_banner(const std::string& text, const std::string& sub = "",
                           double dur = 1.6) = 0;
  virtual void set_score(int64_t s) = 0;
  // The cheese's share left (0..1), which the bar eases to; set_hp_shown moves the bar's drawn
  // level at once, to ease from there.
  virtual void set_hp(double f) = 0;
  virtual void set_hp_shown(double f) = 0;
  virtual void set_wave(int64_t n, int64_t left) = 0;
};

}  // namespace game
