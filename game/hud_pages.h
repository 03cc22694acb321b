#pragma once
// The interface layer's two full-window pages (the leaderboard and the achievements list), the
// name dialog opened from the leaderboard, and the toasts that announce each new achievement.
//
// The Hud makes one HudPages while it builds its screens, in the stacking order of the layer:
// the constructor adds the page holder under root (build it after the pause panel), and
// build_toasts() adds the toast list (call it after the popup holder, so toasts draw above
// everything). The constructor also subscribes the toasts to Game's `achievement` event.
// What the pages need of the rest of the layer (the menu's visibility, its texts, the popup
// frame) comes through PageHooks.
//
// Service replies may arrive after the page or dialog they would fill is gone: every completion
// holds weak handles to what it fills and tests them first.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/math/vec.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "game/services.h"

namespace game {

struct PageHooks {
  // Replaces the popup's contents by a titled panel and returns its list for the caller's rows.
  std::function<eng::VBox*(const std::string& title)> popup;
  // Hides the popup and removes its contents.
  std::function<void()> close_popup;
  // The menu screen (pages hide it; closing a page shows it again).
  std::function<void(bool visible)> set_menu_visible;
  std::function<bool()> menu_visible;
  // Sets the menu's texts again (the achievements count on its button).
  std::function<void()> refresh_texts;
};

class HudPages {
 public:
  HudPages(eng::Control& root, const Services& services, PageHooks hooks);

  // Adds the toast list under root.
  void build_toasts();

  void show_leaders();
  void show_achievements();
  // Closes the open page and returns to the menu.
  void close_page();
  // Closes the open page and leaves the menu as it is (for a run that begins).
  void hide_page();
  bool page_open() const;
  // What the page's back button does (its sound, then close_page); false when no page is open.
  bool go_back();

  // Places the toast list for the window size; pages keep the size they were opened at.
  void layout(eng::Vec2 window);

  // A new achievement: a toast, and the unlocked list goes to the service.
  void _on_achievement(const std::string& id);
  // A save failed for a new reason: a toast says why, and the menu's note follows.
  void _on_save_failed();

  // The name dialog; after runs when a rename succeeds while the dialog is still open.
  void _rename_dialog(std::function<void()> after);

  eng::Control* page = nullptr;  // holder of the one open page; covers the window
  eng::VBox* toasts = nullptr;   // the toasts, oldest on top

  // Of the open leaderboard page, for the tour and the tests (empty when none is open).
  eng::Handle<eng::VBox> leader_list;
  eng::Handle<eng::Label> name_label;
  std::string period;  // the selected board: "day", "week" or "all"

 private:
  eng::VBox* _page(const std::string& title);
  // The width of a page's rows, the scroll bar's gutter left out.
  double content_width() const;
  double share_width(const std::string& widest) const;
  void load_leaders();

  eng::Control& root_;
  Services services_;
  PageHooks hooks_;
  eng::Vec2 window_;
  std::vector<eng::Handle<eng::Control>> tabs_;
};

}  // namespace game
