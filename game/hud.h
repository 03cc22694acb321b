#pragma once
// The interface layer as the game flow drives it. This version keeps the screens' state and
// records what it was asked to show, with no drawing yet; the full interface replaces it with
// the same members, calls and events.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "game/upgrade.h"

namespace game {

// A screen part whose visibility the game flow sets directly.
class HudPanel : public eng::Node {
 public:
  explicit HudPanel(std::string name) : eng::Node(std::move(name)) {}
  bool visible() const { return visible_; }
  void set_visible(bool v) { visible_ = v; }

 private:
  bool visible_ = false;
};

class Hud : public eng::Node {
 public:
  Hud();

  // Events for the game flow.
  eng::Signal<> play_pressed, new_game_pressed, revive_pressed, menu_pressed;
  eng::Signal<bool> pause_toggled;
  eng::Signal<std::string> upgrade_chosen;
  eng::Signal<> settings_changed;

  void show_menu(bool v);
  void show_pause(bool v);
  void show_cards(const std::vector<UpgradeOption>& opts);
  void show_over(int64_t score, int64_t wave, bool new_best, const std::string& revive = "",
                 const eng::Json& ranks = eng::Json::object());
  void set_over_ranks(const eng::Json& d);
  void set_revive_waiting(bool on);
  void show_banner(const std::string& text, const std::string& sub = "", double dur = 1.6);
  void set_score(int64_t s);
  void set_hp(double f);
  void set_wave(int64_t n, int64_t left);

  void update(double dt) override;

  HudPanel* top = nullptr;
  HudPanel* menu = nullptr;
  HudPanel* cards_root = nullptr;
  HudPanel* over = nullptr;
  HudPanel* pause_panel = nullptr;
  double hp_frac = 1.0, hp_shown = 1.0, _hp_flash = 0.0;

  // What was shown last, for the tests and the tour.
  std::vector<UpgradeOption> cards;
  std::string banner, sub_banner, revive_mode;
  int64_t score_shown = 0, wave_shown = 0, left_shown = 0;
  eng::Json over_ranks = eng::Json::object();
  bool revive_waiting = false;
  int banners_shown = 0, overs_shown = 0;
};

}  // namespace game
