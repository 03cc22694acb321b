/*
 * Builds the name popup and carries a typed name through to the rename request and its answer. The
 * save button and the field's submit signal each hold a copy of one Saver, which tidies the text,
 * sends it and handles the reply. The reply finds its widgets through handles, because the popup
 * can close while the request is under way. Names going out pass through name_to_send, while names
 * put on screen pass through clean_service_text.
 */
#include "game/hud_dialog.h"

#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/text/utf8.h"
#include "game/game.h"
#include "game/hud_pages_look.h"
#include "game/hud_style.h"
#include "game/leader_board.h"
#include "game/net.h"

namespace game {

namespace {

// Covers the no-break and ideographic spaces too. The zero-width space U+200B is not in the set,
// so it counts as part of a name.
bool is_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Tab to carriage return and 0x85 are in this set and in is_space as well, which is why
// name_to_send tests both.
bool is_control(uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// A missing or non-string error, or an unknown word, ends up as "offline", so a failed rename
// always has a message key.
const char* error_key(const eng::Json& data) {
  const eng::Json* e = eng::json_member(data, "error");
  if (e && e->is_string()) {
    if (*e == "taken") return "name_taken";
    if (*e == "invalid") return "name_invalid";
  }
  return "offline";
}

// Copied by value into the signal connections and the network callback, so it needs nothing from
// open_name_dialog's stack.
struct Saver {
  Services services;
  PageHooks hooks;
  std::function<void()> after;
  eng::Handle<eng::Label> page_name;
  NameDialog dialog;

  void operator()(const std::string& text) const {
    if (!services.net) return;
    // The callback owns this copy, since the Saver held by the button or field may be destroyed
    // before the answer arrives.
    Saver self = *this;
    services.net->rename(name_to_send(text),
                         [self](bool ok, const eng::Json& data) { self.answered(ok, data); });
  }

  void answered(bool ok, const eng::Json& data) const {
    if (!dialog.error.alive()) {
      // The dialog is gone and the player may be anywhere by now: touch nothing but the page's
      // name label, if that page is still open.
      if (ok && page_name.alive() && services.game)
        page_name->text = shown_name(services.game->pname);
      return;
    }
    if (!ok) {
      if (services.game) dialog.error->text = services.game->t(error_key(data));
      return;
    }
    play_cue(services.sfx, RENAMED_CUE);
    // Closing can destroy the dialog's connections, but `after` belongs to the callback's own copy
    // and can still be called.
    if (hooks.close_popup) hooks.close_popup();
    if (after) after();
  }
};

}  // namespace

std::string name_to_send(std::string_view text) {
  std::vector<uint32_t> cps;
  size_t i = 0;
  while (i < text.size()) {
    uint32_t c = eng::utf8::next(text, i);
    // Other controls must go before the trimming: in "\x01 Ann" the first character would
    // otherwise shield the space behind it.
    if (!is_control(c) || is_space(c)) cps.push_back(c);
  }
  size_t b = 0, e = cps.size();
  while (b < e && is_space(cps[b])) ++b;
  while (e > b && is_space(cps[e - 1])) --e;
  std::string out;
  // Tabs and line breaks inside the name are dropped, not turned into spaces: "A\tB" is sent as
  // "AB".
  for (size_t k = b; k < e; ++k)
    if (!is_control(cps[k])) eng::utf8::append(out, cps[k]);
  return out;
}

std::string name_for_field(std::string_view pname) {
  return clean_service_text(pname, NAME_MAX_CHARS);
}

// The ellipsis also stands in for a name that has characters but is empty after cleaning.
std::string shown_name(std::string_view pname) {
  std::string n = clean_service_text(pname);
  return n.empty() ? "\xE2\x80\xA6" : n;  // "…"
}

// Returns empty handles if there is no popup hook, no game, or the hook gives no list.
NameDialog open_name_dialog(const Services& services, const PageHooks& hooks,
                            std::function<void()> after, eng::Handle<eng::Label> page_name) {
  NameDialog d;
  if (!hooks.popup || !services.game) return d;
  const Game& game = *services.game;
  eng::VBox* list = hooks.popup(game.t("your_name"));
  if (!list) return d;

  auto* field = list->add<eng::TextField>("", "name_field");
  field->max_length = NAME_MAX_CHARS;
  field->set_text(name_for_field(game.pname));
  field->min_size = FIELD_MIN;
  field->text_style.size = FIELD_TEXT;
  field->text_style.color = C_TEXT;
  field->text_style.align = eng::HAlign::CENTER;
  field->style_normal = _style(FIELD_BG, C_EDGE, FIELD_RADIUS, FIELD_BORDER);
  field->style_focused = _style(FIELD_BG, FIELD_FOCUS_EDGE, FIELD_RADIUS, FIELD_BORDER);

  eng::Label* error = text_label(list, "", ERROR_LINE);
  error->set_name("name_error");

  auto* row = list->add<eng::HBox>(POPUP_ROW_SPACING);
  row->alignment = eng::Align::CENTER;
  row->pointer_filter = eng::PointerFilter::IGNORE;
  eng::Button* save = _button(row, services.sfx, game.t("save"), NAME_SAVE_TEXT);
  save->set_name("save_btn");
  save->min_size = NAME_SAVE_MIN;
  eng::Button* cancel =
      _button(row, services.sfx, game.t("cancel"), CANCEL_SIZE, SECONDARY, SECONDARY_H);
  cancel->set_name("cancel_btn");
  cancel->min_size = CANCEL_MIN;

  d.field = field;
  d.error = error;
  // Made only after `d` is filled. With an empty error handle, `answered` would treat each reply
  // as coming after the dialog had closed.
  Saver saver{services, hooks, std::move(after), page_name, d};
  eng::Handle<eng::TextField> fh = field;
  save->pressed.connect(
      [saver, fh] {
        if (fh.alive()) saver(fh->text());
      },
      save);
  field->submitted.connect([saver](const std::string& text) { saver(text); }, field);
  PageHooks h = hooks;
  cancel->pressed.connect(
      [h] {
        if (h.close_popup) h.close_popup();
      },
      cancel);

  // The field takes the keyboard focus once this frame is over (the press that opened the
  // dialog is still being handled now).
  if (eng::SceneTree* tree = field->tree())
    tree->create_timer(
        0,
        [fh] {
          if (fh.alive()) fh->grab_focus();
        },
        field);
  else
    field->grab_focus();
  return d;
}

}  // namespace game
