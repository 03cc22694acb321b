#include "game/hud.h"

#include <algorithm>

#include "game/game.h"
#include "game/hud_pages.h"
#include "game/hud_style.h"
#include "game/sfx.h"

namespace game {

Hud::Hud(const Services& services, std::string asset_root)
    : eng::UiLayer("hud"), services_(services) {
  process_mode = eng::ProcessMode::ALWAYS;
  std::string path = asset_root.empty() ? FONT_PATH : asset_root + "/" + FONT_PATH;
  font = eng::Font::load(path);  // a missing font is reported once there; text is then not drawn

  root = add<eng::FullWindow>("root");
  root->font = font;
  root->font_size = TEXT_SIZE;

  // Stacking, bottom to top: later children draw over earlier ones.
  build_top();
  build_banner();
  build_hint();
  build_menu();
  build_cards_screen();
  build_over_screen();
  pause_panel = _dim(root, DIM_PAUSE, "pause_panel");
  pause_panel->visible = false;

  PageHooks hooks;
  hooks.popup = [this](const std::string& title) { return _popup(title); };
  hooks.close_popup = [this] { close_popup(); };
  hooks.set_menu_visible = [this](bool v) {
    menu->visible = v;
    if (v) top->visible = false;
  };
  hooks.menu_visible = [this] { return menu->visible; };
  hooks.refresh_texts = [this] { refresh_texts(); };
  pages = std::make_unique<HudPages>(*root, services_, std::move(hooks));

  popup = root->add<eng::Control>("popup");
  popup->fill_parent();
  popup->visible = false;
  pages->build_toasts();

  _layout();
  refresh_texts();
}

Hud::~Hud() = default;

void Hud::ready() {
  // The title wobbles for the life of the layer.
  auto tw = title_lbl->create_tween();
  tw->set_loops(0).set_trans(eng::Trans::SINE).set_ease(eng::Ease::IN_OUT);
  eng::Label* t = title_lbl;
  tw->tween_property<double>([t] { return t->rotation; }, [t](double r) { t->rotation = r; },
                             TITLE_WOBBLE, TITLE_WOBBLE_TIME);
  tw->tween_property<double>([t] { return t->rotation; }, [t](double r) { t->rotation = r; },
                             -TITLE_WOBBLE, TITLE_WOBBLE_TIME);
}

void Hud::sound(const std::string& name, double db) const {
  play_sound(services_.sfx, name, db);
}

void Hud::refresh_music() const {
  if (services_.sfx) services_.sfx->refresh_music();
}

std::string Hud::tr(const std::string& key) const {
  return game().t(key);
}

void Hud::discard(eng::Control* c) {
  c->visible = false;
  c->queue_free();
}

void Hud::discard_children(eng::Control* c) {
  c->for_each_child_control([](eng::Control* k) { discard(k); });
}

void Hud::set_viewport(const eng::Viewport& vp) {
  eng::UiLayer::set_viewport(vp);
  if (size != laid_out_for_) _layout();
}

bool Hud::input(const eng::InputEvent& e) {
  if (eng::UiLayer::input(e)) return true;  // a focused name field keeps its Backspace
  if (!e.is_key_press(eng::Key::ESCAPE) && !e.is_key_press(eng::Key::BACKSPACE)) return false;
  if (popup->visible) {
    close_popup();
    return true;
  }
  return pages->go_back();
}

void Hud::show_menu(bool v) {
  menu->visible = v;
  top->visible = !v;
  if (v) {
    refresh_texts();
  } else {
    // A run begins: nothing of the menu's pages or dialogs may stay over it.
    pages->hide_page();
    close_popup();
  }
}

void Hud::show_leaders() {
  pages->show_leaders();
}
void Hud::show_achievements() {
  pages->show_achievements();
}
void Hud::close_page() {
  pages->close_page();
}

eng::VBox* Hud::_popup(const std::string& title) {
  discard_children(popup);
  popup->visible = true;
  _dim(popup, DIM_POPUP);
  auto* panel = _panel(_center(popup));
  auto* list = panel->add<eng::VBox>(POPUP_SPACING);
  _label(list, title, POPUP_TITLE_SIZE, HEADING_GOLD, POPUP_TITLE_OUTLINE);
  return list;
}

void Hud::close_popup() {
  popup->visible = false;
  discard_children(popup);
}

void Hud::_layout() {
  if (!root) return;
  double w = size.x, h = size.y;
  if (w <= 0 || h <= 0) return;  // minimised: keep the last arrangement
  laid_out_for_ = size;
  bool portrait = w < h;

  double bw =
      std::clamp((portrait ? BAR_SHARE_PORTRAIT : BAR_SHARE_LANDSCAPE) * w, BAR_MIN_W, BAR_MAX_W);
  bar->position = {(w - bw) / 2, portrait ? BAR_Y_PORTRAIT : BAR_Y_LANDSCAPE};
  bar->size = {bw, BAR_H};
  pause_btn->position = {w - PAUSE_RIGHT, PAUSE_Y};
  score_lbl->position = {w - SCORE_RIGHT, SCORE_Y};
  score_lbl->size = SCORE_BOX;
  readout_panel->size = {};  // shrinks back to its content when the texts get shorter

  title_lbl->style.size = portrait ? TITLE_SIZE_PORTRAIT : TITLE_SIZE;
  sub_lbl->min_size.x = std::max(0.0, std::min(SUB_MAX_W, w - WINDOW_MARGIN));
  how_lbl->min_size.x = std::max(0.0, std::min(HOW_MAX_W, w - WINDOW_MARGIN));
  save_note_lbl->min_size.x = how_lbl->min_size.x;
  settings_row->min_size.x = std::max(0.0, std::min(w - OPTIONS_MARGIN, OPTIONS_MAX_W));
  layout_credits(w);

  pages->layout(size);
}

void Hud::update(double dt) {
  eng::UiLayer::update(dt);
  // The bar slides towards the reported fraction: a full bar empties in 1.25 s.
  double step = BAR_SLIDE * dt;
  if (hp_shown < hp_frac)
    hp_shown = std::min(hp_frac, hp_shown + step);
  else
    hp_shown = std::max(hp_frac, hp_shown - step);
  _hp_flash = std::max(0.0, _hp_flash - FLASH_FADE * dt);
  update_hint(dt);
  // The title turns about its centre, whatever size the language and window give it.
  title_lbl->pivot = title_lbl->size * 0.5;
}

}  // namespace game
