#include "game/hud_toasts.h"

#include "engine/core/tween.h"
#include "game/badge.h"
#include "game/game.h"
#include "game/hud_pages_look.h"
#include "game/hud_style.h"

namespace game {

eng::VBox* make_toast_list(eng::Control* parent) {
  auto* list = parent->add<eng::VBox>(TOAST_SPACING, "toasts");
  list->pointer_filter = eng::PointerFilter::IGNORE;
  place_toast_list(list, {});
  return list;
}

void place_toast_list(eng::VBox* list, eng::Vec2 window) {
  double y = window.x < window.y ? TOASTS_Y_PORTRAIT : TOASTS_Y_LANDSCAPE;
  // Anchored to the window's width, so that the list follows it; its height is its content's.
  list->set_anchors({0, 0, 1, 0}, {TOASTS_X, y}, {-TOASTS_X, y});
}

namespace {

eng::Panel* new_toast(eng::VBox* list) {
  auto* toast =
      list->add<eng::Panel>(_style(TOAST_BG, C_EDGE, TOAST_RADIUS, TOAST_BORDER), "toast");
  toast->pointer_filter = eng::PointerFilter::IGNORE;
  toast->fit_h = eng::Fit::CENTER;
  return toast;
}

// Fades the toast in, keeps it, fades it out and removes it (once it is in a scene tree).
eng::Panel* animate(eng::Panel* toast) {
  toast->opacity = 0;
  if (!toast->is_inside_tree()) return toast;
  auto tw = toast->create_tween();
  tw->set_process_mode(eng::ProcessMode::ALWAYS);  // toasts leave on time during a pause
  tw->tween_value<double>([toast](double a) { toast->opacity = a; }, 0.0, 1.0, TOAST_FADE_IN);
  tw->tween_interval(TOAST_STAY);
  tw->tween_value<double>([toast](double a) { toast->opacity = a; }, 1.0, 0.0, TOAST_FADE_OUT);
  tw->tween_callback([toast] { toast->queue_free(); });
  return toast;
}

}  // namespace

eng::Panel* add_toast(eng::VBox* list, const Game& game, const std::string& id) {
  eng::Panel* toast = new_toast(list);
  auto* row = toast->add<eng::HBox>(TOAST_ROW_SPACING);
  row->pointer_filter = eng::PointerFilter::IGNORE;
  auto* badge = row->add<Badge>(true);
  badge->min_size = {TOAST_BADGE, TOAST_BADGE};
  badge->fit_v = eng::Fit::CENTER;
  auto* text = row->add<eng::VBox>(TOAST_TEXT_SPACING);
  text->pointer_filter = eng::PointerFilter::IGNORE;
  text->fit_v = eng::Fit::CENTER;
  text_label(text, game.t("ach_unlocked"), TOAST_HEAD, eng::HAlign::LEFT);
  text_label(text, game.t("ach_" + id), TOAST_NAME, eng::HAlign::LEFT);
  return animate(toast);
}

eng::Panel* add_notice_toast(eng::VBox* list, const std::string& text) {
  eng::Panel* toast = new_toast(list);
  text_label(toast, text, TOAST_NOTICE, eng::HAlign::CENTER);
  return animate(toast);
}

}  // namespace game
