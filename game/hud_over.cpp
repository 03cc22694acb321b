// The game-over panel with its revive offer and rank line, and the pause panel.
#include <optional>

#include "game/ads.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/hud_style.h"
#include "game/text.h"

namespace game {

namespace {

// The integer "rank" of the map d[key]; empty when either is missing or of another kind.
std::optional<int64_t> rank_of(const eng::Json& d, const char* key) {
  // A missing map, a missing rank and a rank of the wrong kind all come out as empty, so callers
  // test once. {"day": {"rank": 12}} gives 12 for "day", while {"day": {"rank": "12"}} gives
  // nothing, because a string is not an integer.
  const eng::Json* m = eng::json_member(d, key);
  if (!m || !m->is_object()) return std::nullopt;
  const eng::Json* r = eng::json_member(*m, "rank");
  if (!r || !r->is_number_integer()) return std::nullopt;
  return eng::json_int(*r);
}

}  // namespace

// Makes only the frame, hidden: the dimmed backdrop and an empty box that show_over fills anew
// each time. It has to run first, since show_over, hide_over and over_shown use `over` without a
// null test.
void Hud::build_over_screen() {
  over = _dim(root, DIM_OVER, "over");
  over->visible = false;
  auto* panel = _panel(_center(over));
  over_box = panel->add<eng::VBox>(OVER_SPACING);
  over_box->pointer_filter = eng::PointerFilter::IGNORE;
}

void Hud::show_over(int64_t score, int64_t wave, bool new_best, const std::string& revive,
                    const eng::Json& ranks) {
  // The old widgets go first, and with them the button that revive_btn points to. It is made again
  // only when a revive is offered, so it must be cleared here or set_revive_waiting would reach a
  // discarded button.
  discard_children(over_box);
  revive_btn = nullptr;
  const Game& g = game();
  Sfx* sfx = services_.sfx;

  _label(over_box, tr("over"), OVER_HEAD_SIZE, OVER_HEAD_COL, OVER_HEAD_OUTLINE);
  if (new_best) _label(over_box, tr("new_best"), RECORD_SIZE, RECORD_COL, RECORD_OUTLINE);
  _label(over_box, fill(tr("over_score"), {score}), OVER_SCORE_SIZE, C_TEXT, OVER_SCORE_OUTLINE);
  _label(over_box, fill(tr("over_wave"), {wave}), OVER_WAVE_SIZE, OVER_WAVE_COL, OVER_WAVE_OUTLINE);
  _label(over_box, fill(tr("best"), {g.best_score, g.best_wave}), OVER_BEST_SIZE, OVER_BEST_COL,
         OVER_BEST_OUTLINE);
  // Added even when the ranks are still unknown, so that the line keeps its place above the
  // buttons if set_over_ranks is called again later.
  over_rank_lbl = _label(over_box, "", RANK_SIZE, RANK_COL, RANK_OUTLINE);
  set_over_ranks(ranks);

  // An empty string means no offer, "ad" picks the advert wording, and any other text picks the
  // free wording.
  if (!revive.empty()) {
    revive_btn = _button(over_box, sfx, tr(revive == "ad" ? "revive_ad" : "revive_free"),
                         REVIVE_SIZE, REVIVE_COL, REVIVE_COL_H);
    revive_btn->set_name("revive_btn");
    revive_btn->min_size = REVIVE_MIN;
    revive_btn->fit_h = eng::Fit::CENTER;
    revive_btn->text_style.overflow = eng::TextOverflow::WRAP;
    // Unlike the retry and menu buttons, this one leaves the panel up; hiding it is left to
    // whoever handles the signal.
    revive_btn->pressed.connect(
        [this] {
          sound("confirm", CONFIRM_DB);
          revive_pressed.emit();
        },
        this);
    // bind_words looks for the literal "%d", so it must run before fill puts the wave number in
    // its place.
    auto* hint = _label(over_box, fill(bind_words(tr("revive_hint")), {wave}), HINT_SIZE, HINT_COL,
                        HINT_OUTLINE);
    hint->style.overflow = eng::TextOverflow::WRAP;
    hint->min_size.x = HINT_MIN_W;
    if (is_inside_tree()) {
      eng::Button* b = revive_btn;
      // Scaling about the middle makes the button swell evenly. The two steps run 1 to
      // REVIVE_PULSE and back to 1, so a repeat starts without a jump.
      b->pivot = b->min_size * 0.5;
      auto set = [b](double k) { b->scale = {k, k}; };
      auto tw = b->create_tween();
      tw->set_loops(0).set_trans(eng::Trans::SINE).set_ease(eng::Ease::IN_OUT);
      tw->tween_value<double>(set, 1.0, REVIVE_PULSE, REVIVE_PULSE_TIME);
      tw->tween_value<double>(set, REVIVE_PULSE, 1.0, REVIVE_PULSE_TIME);
    }
  }

  auto* row = over_box->add<eng::HBox>(OVER_BUTTONS_SPACING);
  row->fit_h = eng::Fit::CENTER;
  row->pointer_filter = eng::PointerFilter::IGNORE;
  auto* retry = _button(row, sfx, tr("retry"), RETRY_SIZE);
  retry->min_size = RETRY_MIN;
  retry->pressed.connect(
      [this] {
        sound("confirm", CONFIRM_DB);
        // Hidden before the signal goes out, so listeners already find over_shown() false.
        over->visible = false;
        new_game_pressed.emit();
      },
      this);
  auto* to_menu = _button(row, sfx, tr("menu"), MENU_BTN_SIZE, SECONDARY, SECONDARY_H);
  to_menu->min_size = OVER_MENU_MIN;
  to_menu->pressed.connect(
      [this] {
        sound("back", BACK_DB);
        over->visible = false;
        menu_pressed.emit();
      },
      this);

  over->visible = true;
  over->opacity = 0;
  // The fade needs the node to be in the tree. Outside it the panel is made opaque at once, as it
  // would otherwise stay at opacity 0.
  if (is_inside_tree()) {
    eng::Control* o = over;
    over->create_tween()->tween_value<double>([o](double a) { o->opacity = a; }, 0.0, 1.0,
                                              OVER_FADE_IN);
  } else {
    over->opacity = 1;
  }
}

void Hud::hide_over() {
  over->visible = false;
}

bool Hud::over_shown() const {
  return over->visible;
}

// The line needs both ranks: with day 3 and all 40 it is filled with 3 and 40, and with either one
// missing it is hidden.
void Hud::set_over_ranks(const eng::Json& d) {
  if (!over_rank_lbl) return;
  auto day = rank_of(d, "day"), all = rank_of(d, "all");
  over_rank_lbl->visible = day && all;
  if (day && all) over_rank_lbl->text = fill(tr("rank_line"), {*day, *all});
}

// Does nothing when the panel has no revive button. Disabling the button keeps a second press from
// asking again during the wait.
void Hud::set_revive_waiting(bool on) {
  if (!revive_btn) return;
  revive_btn->disabled = on;
  if (on && services_.ads && services_.ads->available()) revive_btn->text = tr("revive_wait");
}

// The contents are built again at each showing and dropped at each hiding. Clearing first also
// keeps two calls with true from stacking two panels.
void Hud::show_pause(bool v) {
  discard_children(pause_panel);
  pause_panel->visible = v;
  if (v) fill_pause_panel();
}

void Hud::fill_pause_panel() {
  Sfx* sfx = services_.sfx;
  auto* list = _panel(_center(pause_panel))->add<eng::VBox>(PAUSE_SPACING);
  list->pointer_filter = eng::PointerFilter::IGNORE;
  _label(list, tr("paused"), PAUSE_TITLE_SIZE, HEADING_GOLD, PAUSE_TITLE_OUTLINE);
  auto* resume = _button(list, sfx, tr("resume"), RESUME_SIZE);
  resume->min_size = RESUME_MIN;
  resume->pressed.connect(
      [this] {
        // Only reports the choice; the panel stays until show_pause(false) is called.
        sound("click", CLICK_DB);
        pause_toggled.emit(false);
      },
      this);
  for (int which : {SOUND, MUSIC, MOTION}) {
    eng::Button* b = add_toggle(list, PAUSE_TOGGLE_SIZE, which);
    // The handler tests this handle before it writes the new text, so it never touches a button
    // that is gone.
    eng::Handle<eng::Button> self = b;
    if (which == MUSIC) b->pressed.connect([this] { refresh_music(); }, b);
    b->pressed.connect(
        [this, self, which] {
          if (self) self->text = toggle_text(which);
        },
        b);
  }
  auto* to_menu = _button(list, sfx, tr("menu"), PAUSE_MENU_SIZE, SECONDARY, SECONDARY_H);
  to_menu->pressed.connect(
      [this] {
        sound("back", BACK_DB);
        // Hides the holder only; the widgets inside stay until the next show_pause discards them.
        pause_panel->visible = false;
        menu_pressed.emit();
      },
      this);
}

}  // namespace game
