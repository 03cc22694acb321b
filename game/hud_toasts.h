#pragma once
// The toasts: a list at the top of the window that stacks one toast per new unlock (or other
// news for the player), oldest on top. Each toast fades in, stays, fades out and removes itself,
// also while the game is paused; the pointer passes through the list and the toasts.
#include <string>

#include "engine/math/vec.h"
#include "engine/ui/containers.h"

namespace game {

class Game;

inline constexpr double TOAST_FADE_IN = 0.25, TOAST_STAY = 2.6, TOAST_FADE_OUT = 0.4;
inline constexpr double TOAST_SPACING = 10;
inline constexpr double TOASTS_X = 20, TOASTS_Y_LANDSCAPE = 80, TOASTS_Y_PORTRAIT = 150;

// The empty list, under parent, spanning the window's width less 20 px on each side.
eng::VBox* make_toast_list(eng::Control* parent);
// Moves the list for the window's shape: lower in portrait, under the second row of the top bar.
void place_toast_list(eng::VBox* list, eng::Vec2 window);
// Adds the toast for achievement id at the end of the list and starts its animation (the list
// must be in a scene tree for the toast to leave).
eng::Panel* add_toast(eng::VBox* list, const Game& game, const std::string& id);
// Adds a toast of one line of news (a save that failed), shown and gone like the others.
eng::Panel* add_notice_toast(eng::VBox* list, const std::string& text);

}  // namespace game
