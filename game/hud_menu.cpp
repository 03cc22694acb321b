// The menu: title, play or continue, the saved run, the pages, records, options and credits;
// and the question before a saved run is thrown away.
#include <algorithm>
#include <string>

#include "engine/ui/text_block.h"
#include "game/achievements.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/hud_style.h"
#include "game/run_snapshot.h"
#include "game/sfx.h"
#include "game/text.h"

namespace game {

namespace {

eng::Button* centred(eng::Button* b, eng::Vec2 min) {
  b->min_size = min;
  b->fit_h = eng::Fit::CENTER;
  return b;
}

// The narrowest width at which the text still takes n lines: the lines come out even.
double even_width(const eng::Font* font, const std::string& text, double size, double room,
                  size_t n) {
  if (n <= 1) return room;
  double lo = room / double(n), hi = room;
  while (hi - lo > 0.5) {
    double mid = (lo + hi) / 2;
    (eng::wrap_text(font, text, size, mid).size() <= n ? hi : lo) = mid;
  }
  return std::min(room, hi + 1);  // a pixel spare, so rounding never adds a line
}

struct CreditsFit {
  double size = CREDITS_SIZE;
  double width = 0;   // of the lines' box
  double height = 0;  // of all lines
};

// The largest size at which the credits take two lines across room, else three, else the
// smallest size on as many lines as it takes.
CreditsFit fit_credits(const eng::Font* font, const std::string& text, double room) {
  auto fit = [&](double size, size_t n) {
    return CreditsFit{size, even_width(font, text, size, room, n),
                      double(n) * eng::text_metrics(font, size).line_height};
  };
  if (room <= 0) return fit(CREDITS_MIN_SIZE, 1);
  for (size_t most : {CREDITS_LINES, CREDITS_LINES_NARROW}) {
    for (double s = CREDITS_SIZE; s >= CREDITS_MIN_SIZE - 1e-9; s -= CREDITS_SIZE_STEP) {
      size_t n = eng::wrap_text(font, text, s, room).size();
      if (n <= most) return fit(s, n);
    }
  }
  return fit(CREDITS_MIN_SIZE, eng::wrap_text(font, text, CREDITS_MIN_SIZE, room).size());
}

// The game flow continues a saved run only when it is a non-empty map; anything else in its
// place starts a new run, so the menu offers no continue for it either.
bool continues_a_run(const eng::Json& run) {
  return run.is_object() && !run.empty();
}

int held_achievements(const Game& g) {
  int n = 0;
  for (const char* id : ACHIEVEMENTS)
    if (g.has_ach(id)) ++n;
  return n;
}

}  // namespace

void Hud::build_menu() {
  menu = root->add<eng::FullWindow>("menu");
  Sfx* sfx = services_.sfx;

  menu_center_ = _center(menu);
  menu_list_ = menu_center_->add<eng::VBox>(MENU_SPACING);
  menu_list_->pointer_filter = eng::PointerFilter::IGNORE;
  title_lbl = _label(menu_list_, "", TITLE_SIZE, TITLE_COL, TITLE_OUTLINE);
  title_lbl->fit_h = eng::Fit::CENTER;
  sub_lbl = _label(menu_list_, "", SUB_SIZE, C_TEXT, SUB_OUTLINE);
  sub_lbl->style.overflow = eng::TextOverflow::WRAP;
  sub_lbl->fit_h = eng::Fit::CENTER;

  play_btn = centred(_button(menu_list_, sfx, "", PLAY_SIZE), PLAY_MIN);
  play_btn->set_name("play_btn");
  play_btn->pressed.connect(
      [this] {
        sound("confirm", CONFIRM_DB);
        play_pressed.emit();
      },
      this);
  cont_lbl = _label(menu_list_, "", CONT_SIZE, CONT_COL, CONT_OUTLINE);

  new_btn = centred(_button(menu_list_, sfx, "", NEW_SIZE, SECONDARY, SECONDARY_H), NEW_MIN);
  new_btn->set_name("new_btn");
  new_btn->pressed.connect(
      [this] {
        sound("click", CLICK_DB);
        _confirm_new_game();
      },
      this);

  pages_row_ = menu_list_->add<eng::HBox>(PAGES_BTN_SPACING);
  pages_row_->fit_h = eng::Fit::CENTER;
  pages_row_->pointer_filter = eng::PointerFilter::IGNORE;
  leaders_btn = _button(pages_row_, sfx, "", PAGES_BTN_SIZE, LEADERS_COL, LEADERS_COL_H);
  leaders_btn->min_size = PAGES_BTN_MIN;
  leaders_btn->pressed.connect(
      [this] {
        sound("click", CLICK_DB);
        show_leaders();
      },
      this);
  ach_btn = _button(pages_row_, sfx, "", PAGES_BTN_SIZE, ACH_COL, ACH_COL_H);
  ach_btn->min_size = PAGES_BTN_MIN;
  ach_btn->pressed.connect(
      [this] {
        sound("click", CLICK_DB);
        show_achievements();
      },
      this);

  best_lbl = _label(menu_list_, "", BEST_SIZE, BEST_COL, BEST_OUTLINE);

  settings_row = menu_list_->add<eng::WrapRow>("settings_row");
  settings_row->spacing = OPTIONS_SPACING;
  settings_row->line_spacing = OPTIONS_LINE_SPACING;
  settings_row->fit_h = eng::Fit::CENTER;
  settings_row->pointer_filter = eng::PointerFilter::IGNORE;
  build_option_buttons();

  how_lbl = _label(menu_list_, "", HOW_SIZE, HOW_COL, HOW_OUTLINE);
  how_lbl->style.overflow = eng::TextOverflow::WRAP;
  how_lbl->fit_h = eng::Fit::CENTER;
  save_note_lbl = _label(menu_list_, "", SAVE_NOTE_SIZE, SAVE_NOTE_COL, SAVE_NOTE_OUTLINE);
  save_note_lbl->set_name("save_note");
  save_note_lbl->style.overflow = eng::TextOverflow::WRAP;
  save_note_lbl->fit_h = eng::Fit::CENTER;

  credits_lbl = _label(menu, "", CREDITS_SIZE, CREDITS_COL, CREDITS_OUTLINE);
  credits_lbl->set_name("credits");
  credits_lbl->style.overflow = eng::TextOverflow::WRAP;
}

// The credits read whole along the bottom, on lines of even length, and the menu centres
// itself in the room left above them.
void Hud::layout_credits(double window_w) {
  if (window_w == credits_fit_w_ && credits_lbl->text == credits_fit_text_) return;
  credits_fit_w_ = window_w;
  credits_fit_text_ = credits_lbl->text;
  double room = std::max(0.0, window_w - 2 * CREDITS_SIDE);
  CreditsFit fit = fit_credits(credits_lbl->effective_font().get(), credits_lbl->text, room);
  credits_lbl->style.size = fit.size;
  credits_lbl->style.outline = CREDITS_OUTLINE * fit.size / CREDITS_SIZE;
  double strip = std::max(CREDITS_TOP - CREDITS_BOTTOM, fit.height);
  double left = (window_w - fit.width) / 2;
  credits_lbl->set_anchors({0, 1, 1, 1}, {left, -(CREDITS_BOTTOM + strip)},
                           {-left, -CREDITS_BOTTOM});
  menu_center_->set_anchors({0, 0, 1, 1}, {}, {0, -(CREDITS_BOTTOM + strip + CREDITS_GAP)});
}

void Hud::build_option_buttons() {
  lang_btn = add_toggle(settings_row, OPTION_SIZE, LANG);
  sound_btn = add_toggle(settings_row, OPTION_SIZE, SOUND);
  music_btn = add_toggle(settings_row, OPTION_SIZE, MUSIC);
  motion_btn = add_toggle(settings_row, OPTION_SIZE, MOTION);
  for (eng::Button* b : {lang_btn, sound_btn, music_btn, motion_btn}) {
    b->min_size = OPTION_MIN;
    // The flag flips first, so switching sound off is silent and switching it on is heard.
    b->pressed.connect([this] { sound("toggle", TOGGLE_DB); }, this);
    if (b == music_btn) b->pressed.connect([this] { refresh_music(); }, this);
    b->pressed.connect([this] { refresh_texts(); }, this);
  }
  lang_btn->pressed.connect([this] { settings_changed.emit(); }, this);
}

// An option button whose press flips its option and saves; the caller adds what follows.
eng::Button* Hud::add_toggle(eng::Control* parent, double text_size, int which) {
  auto* b = _button(parent, services_.sfx, toggle_text(which), text_size, SECONDARY, SECONDARY_H);
  b->pressed.connect([this, which] { flip_toggle(which); }, this);
  return b;
}

std::string Hud::toggle_text(int which) const {
  const Game& g = game();
  switch (which) {
    case LANG:
      return tr("lang");
    case SOUND:
      return fill(tr("sound"), {tr(g.sound_on ? "on" : "off")});
    case MUSIC:
      return fill(tr("music"), {tr(g.music_on ? "on" : "off")});
    default:
      return fill(tr("motion"), {tr(g.cam_motion ? "motion_on" : "motion_off")});
  }
}

void Hud::flip_toggle(int which) {
  Game& g = game();
  switch (which) {
    case LANG:
      g.lang = g.lang == "ru" ? "en" : "ru";
      break;
    case SOUND:
      g.sound_on = !g.sound_on;
      break;
    case MUSIC:
      g.music_on = !g.music_on;
      break;
    default:
      g.cam_motion = !g.cam_motion;
  }
  g.save();
}

void Hud::refresh_texts() {
  refresh_menu_texts();
  _layout();
}

void Hud::refresh_menu_texts() {
  const Game& g = game();
  bool saved = continues_a_run(g.run);
  // The numbers the game would continue with: a damaged run shows its clamped values.
  RunSnapshot run = RunSnapshot::from_json(g.run);

  title_lbl->text = tr("title");
  sub_lbl->text = tr("subtitle");
  play_btn->text = tr(saved ? "continue" : "play");
  cont_lbl->text = fill(tr("continue_wave"), {run.wave, run.score});
  cont_lbl->visible = saved;
  new_btn->text = tr("new_game");
  new_btn->visible = saved;
  leaders_btn->text = tr("leaders");
  ach_btn->text =
      tr("achievements") + fill("  %d/%d", {held_achievements(g), int(ACHIEVEMENTS.size())});
  motion_btn->text = toggle_text(MOTION);
  lang_btn->text = toggle_text(LANG);
  sound_btn->text = toggle_text(SOUND);
  music_btn->text = toggle_text(MUSIC);
  best_lbl->text = fill(tr("best"), {g.best_score, g.best_wave});
  best_lbl->visible = g.best_score > 0;
  how_lbl->text = bind_words(tr("how"));
  how_lbl->visible = !saved;
  credits_lbl->text = bind_words(tr("credits"));
  save_note_lbl->text = bind_words(g.read_only ? tr("read_only") : g.save_problem_text());
  save_note_lbl->visible = !save_note_lbl->text.empty();
}

void Hud::_confirm_new_game() {
  RunSnapshot run = RunSnapshot::from_json(game().run);
  eng::VBox* list = _popup(tr("new_game"));
  auto* q = _label(list, fill(bind_words(tr("new_game_q")), {run.wave}), QUESTION_SIZE, C_TEXT,
                   QUESTION_OUTLINE);
  q->style.overflow = eng::TextOverflow::WRAP;
  q->min_size.x = QUESTION_MIN_W;

  auto* row = list->add<eng::HBox>(POPUP_ROW_SPACING);
  row->fit_h = eng::Fit::CENTER;
  row->pointer_filter = eng::PointerFilter::IGNORE;
  auto* yes = _button(row, services_.sfx, tr("yes_new"), YES_SIZE, WARN_COL, WARN_COL_H);
  yes->min_size = YES_MIN;
  yes->pressed.connect(
      [this] {
        sound("confirm", CONFIRM_DB);
        close_popup();
        new_game_pressed.emit();
      },
      this);
  auto* cancel = _button(row, services_.sfx, tr("cancel"), CANCEL_SIZE, SECONDARY, SECONDARY_H);
  cancel->min_size = CANCEL_MIN;
  cancel->pressed.connect([this] { close_popup(); }, this);
}

}  // namespace game
