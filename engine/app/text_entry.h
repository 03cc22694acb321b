#pragma once
// The platform's text entry for the focused text control. The app calls show_text_entry when a
// control wants text and whenever its place, text or caret changes, and hide_text_entry when no
// control wants text any more. In the browser the entry is a hidden input element over the
// control: a phone brings up its on-screen keyboard for it, and input methods compose into it;
// what it holds comes back through App::enter_text. On the desktop GLFW's keys and characters
// already serve, and both calls do nothing.
#include "engine/core/frame_layer.h"

namespace eng {

void show_text_entry(const TextEntry& entry);
void hide_text_entry();

}  // namespace eng
