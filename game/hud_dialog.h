#pragma once
// The name dialog: a popup with a one-line field holding the player's name, an error line, and
// save and cancel buttons. Saving sends the trimmed name to the score service; the service alone
// decides which names are valid. Its reply may come after the dialog was closed: then it only
// refreshes the leaderboard page's name label, if that page is still open.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/text_field.h"
#include "game/hud_pages.h"
#include "game/services.h"

namespace game {

inline constexpr size_t NAME_MAX_CHARS = 18;

// What open_name_dialog built (both empty once the popup is closed or replaced).
struct NameDialog {
  eng::Handle<eng::TextField> field;
  eng::Handle<eng::Label> error;
};

// Opens the dialog through the hooks' popup. after runs when a rename succeeds while the dialog
// is still open; page_name is the leaderboard page's name label, refreshed by a success that
// arrives after the dialog is gone.
NameDialog open_name_dialog(const Services& services, const PageHooks& hooks,
                            std::function<void()> after, eng::Handle<eng::Label> page_name);

// The name as sent: control characters dropped, Unicode white space cut from both ends.
std::string name_to_send(std::string_view text);
// The player's name as the field starts with it: safe to show, at most NAME_MAX_CHARS.
std::string name_for_field(std::string_view pname);
// The name label's text: the cleaned name, or "…" while there is none.
std::string shown_name(std::string_view pname);

}  // namespace game
