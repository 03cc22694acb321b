#pragma once
// The interface layer: in-play readouts, menu, cards, game over, pause, pages, dialogs and
// toasts, all built in code. It is an always-running interface layer; the game flow drives it
// through HudPort's calls and hears its events.
//
// The screens are split by file: hud.cpp (creation, stacking, arrangement, popup),
// hud_frame.cpp (top bar, cheese bar, banner), hud_menu.cpp, hud_cards.cpp and hud_over.cpp
// (game over and pause). The pages and toasts are HudPages (hud_pages.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/node3d.h"
#include "engine/core/signal.h"
#include "engine/core/tween.h"
#include "engine/io/json.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_layer.h"
#include "game/hud_port.h"
#include "game/services.h"
#include "game/upgrade.h"

namespace eng {
class Camera;
}

namespace game {

class Game;
class HudPages;

// What the cheese bar draws for a fill level, in the bar's own coordinates.
struct BarPlan {
  struct Hole {
    eng::Vec2 center;
    double radius = 0;
  };
  eng::Rect2 frame, inner;
  bool has_fill = false;
  eng::Rect2 fill;
  eng::Color fill_color;
  std::vector<Hole> holes;
  std::string text;  // the percentage
};
BarPlan bar_plan(eng::Vec2 size, double hp_shown, double flash);

class Hud : public eng::UiLayer, public HudPort {
 public:
  // asset_root: the folder that holds assets/ (empty: the working folder).
  explicit Hud(const Services& services, std::string asset_root = "");
  ~Hud() override;

  // The game flow's events are HudPort's; this one is the interface's own.
  eng::Signal<> settings_changed;

  void show_menu(bool v) override;
  void show_pause(bool v) override;
  void show_cards(const std::vector<UpgradeOption>& opts) override;
  void hide_cards() override;
  std::vector<eng::Button*> card_buttons() const;
  void show_over(int64_t score, int64_t wave, bool new_best, const std::string& revive = "",
                 const eng::Json& ranks = eng::Json::object()) override;
  void hide_over() override;
  bool over_shown() const override;
  void set_over_ranks(const eng::Json& d) override;
  void set_revive_waiting(bool on) override;
  void show_banner(const std::string& text, const std::string& sub = "", double dur = 1.6) override;
  void set_score(int64_t s) override;
  void set_hp(double f) override;
  void set_hp_shown(double f) override;
  void set_wave(int64_t n, int64_t left) override;
  void refresh_texts();
  void show_leaders();
  void show_achievements();
  void close_page();
  // The mice and the camera the first-run hint follows. The hint shows in play during a
  // player's first run (no game over and no kill in the profile yet), over the first mouse that
  // has landed on the table, until the first mouse is squashed; never again after that.
  void watch_mice(eng::Node3D* mice, eng::Camera* camera);

  void update(double dt) override;
  void ready() override;
  void set_viewport(const eng::Viewport& vp) override;
  // Escape and Backspace close the popup, else the open page (what its cancel or back button
  // does); every other input, and those keys when nothing is open, goes on as usual (Escape
  // then reaches the game, which pauses).
  bool input(const eng::InputEvent& e) override;

  // Reachable from the game flow and the tour.
  eng::Control* top = nullptr;
  eng::Control* over = nullptr;
  eng::Control* cards_root = nullptr;
  eng::Control* pause_panel = nullptr;
  eng::Button* play_btn = nullptr;
  eng::Button* new_btn = nullptr;
  eng::Button* revive_btn = nullptr;  // none when the game-over panel offers no revive
  double hp_shown = 1.0;

  // The frame.
  std::shared_ptr<eng::Font> font;
  eng::Control* root = nullptr;
  eng::Panel* readout_panel = nullptr;
  eng::Label* wave_lbl = nullptr;
  eng::Label* left_lbl = nullptr;
  eng::DrawnControl* bar = nullptr;
  eng::Label* score_lbl = nullptr;
  eng::Button* pause_btn = nullptr;
  eng::Label* banner = nullptr;
  eng::Label* sub_banner = nullptr;
  double hp_frac = 1.0;
  double _hp_flash = 0.0;

  // The menu.
  eng::Control* menu = nullptr;
  eng::Label* title_lbl = nullptr;
  eng::Label* sub_lbl = nullptr;
  eng::Label* cont_lbl = nullptr;
  eng::Button* leaders_btn = nullptr;
  eng::Button* ach_btn = nullptr;
  eng::Label* best_lbl = nullptr;
  eng::WrapRow* settings_row = nullptr;
  eng::Button* lang_btn = nullptr;
  eng::Button* sound_btn = nullptr;
  eng::Button* music_btn = nullptr;
  eng::Button* motion_btn = nullptr;
  eng::Label* how_lbl = nullptr;
  eng::Label* credits_lbl = nullptr;
  eng::Label* save_note_lbl = nullptr;  // why progress is not being saved, when it is not

  // Cards and game over.
  eng::Label* cards_title = nullptr;
  eng::BoxContainer* cards_box = nullptr;
  eng::VBox* over_box = nullptr;
  eng::Label* over_rank_lbl = nullptr;  // none before the first game-over panel

  // The first-run hint (hidden whenever it has nothing to say) and the window point its
  // pointer's tip stands on.
  eng::Control* first_hint = nullptr;
  eng::Vec2 first_hint_point;

  // Pages, popup and toasts.
  std::unique_ptr<HudPages> pages;
  eng::Control* popup = nullptr;

  // The building blocks the screens share.
  eng::VBox* _popup(const std::string& title);
  void close_popup();
  void _confirm_new_game();
  void _layout();
  void _draw_bar(eng::Painter& p, eng::Vec2 size);

 private:
  enum Toggle { LANG, SOUND, MUSIC, MOTION };  // the option buttons
  Game& game() const { return *services_.game; }
  void sound(const std::string& name, double db) const;
  std::string tr(const std::string& key) const;

  void build_top();
  void build_banner();
  void build_menu();
  void build_option_buttons();
  void build_cards_screen();
  void build_over_screen();
  void build_hint();
  void update_hint(double dt);
  bool hint_wanted() const;
  void refresh_menu_texts();
  void layout_credits(double window_w);
  void fill_pause_panel();
  eng::Button* add_toggle(eng::Control* parent, double text_size, int which);
  std::string toggle_text(int which) const;
  void flip_toggle(int which);
  void refresh_music() const;
  void animate_banner_label(eng::Label* l, double dur);
  // Hides a control at once and removes it at the end of the frame.
  static void discard(eng::Control* c);
  static void discard_children(eng::Control* c);

  Services services_;
  eng::Control* menu_center_ = nullptr;  // centres the menu's list above the credits
  // The text and window width the credits were last fitted to (fitting takes many wraps).
  std::string credits_fit_text_;
  double credits_fit_w_ = -1;
  eng::VBox* menu_list_ = nullptr;
  eng::HBox* pages_row_ = nullptr;
  std::vector<eng::Handle<eng::Button>> cards_;
  std::shared_ptr<eng::Tween> score_tween_;
  uint64_t banner_gen_ = 0;  // the newest banner's animation is the one applied
  eng::Vec2 laid_out_for_;
  eng::Handle<eng::Node3D> hint_mice_, hint_camera_;
  eng::Handle<eng::Node3D> hint_mouse_;  // the mouse the hint points at
  bool hint_done_ = false;               // a mouse was squashed: never again
  double hint_t_ = 0;                    // how long the hint has shown
};

}  // namespace game
