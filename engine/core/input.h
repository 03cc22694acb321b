#pragma once
// Input and operating-system events as the scene tree sees them. The window fills these in;
// tests build them by hand.
#include <cstdint>

#include "engine/math/vec.h"

namespace eng {

enum class Key : int {
  UNKNOWN = 0,
  // Printable keys use their upper-case ASCII code: Key('P'), Key('1').
  SPACE = ' ',
  ESCAPE = 256,
  ENTER,
  TAB,
  BACKSPACE,
  DELETE,
  LEFT,
  RIGHT,
  UP,
  DOWN,
  HOME,
  END,
  F1,
  F11 = F1 + 10,
  F12 = F1 + 11,
};

enum class InputType { POINTER_MOTION, POINTER_BUTTON, KEY, TEXT, SCROLL };

enum class MouseButton { LEFT = 0, RIGHT = 1, MIDDLE = 2 };

struct InputEvent {
  InputType type = InputType::POINTER_MOTION;
  Vec2 position;  // pointer position in window pixels (pointer events)
  MouseButton button = MouseButton::LEFT;
  bool pressed = false;  // button or key went down
  Key key = Key::UNKNOWN;
  bool echo = false;       // an automatic key repeat
  uint32_t codepoint = 0;  // TEXT: the Unicode character typed
  Vec2 scroll;             // SCROLL: wheel steps, +y up
  bool touch = false;      // the pointer is a finger

  static InputEvent click(Vec2 p) {
    InputEvent e;
    e.type = InputType::POINTER_BUTTON;
    e.position = p;
    e.pressed = true;
    return e;
  }
  static InputEvent release(Vec2 p) {
    InputEvent e = click(p);
    e.pressed = false;
    return e;
  }
  static InputEvent motion(Vec2 p) {
    InputEvent e;
    e.position = p;
    return e;
  }
  static InputEvent key_down(Key k, bool echo = false) {
    InputEvent e;
    e.type = InputType::KEY;
    e.key = k;
    e.pressed = true;
    e.echo = echo;
    return e;
  }
  static InputEvent text(uint32_t cp) {
    InputEvent e;
    e.type = InputType::TEXT;
    e.codepoint = cp;
    return e;
  }
  bool is_left_press() const {
    return type == InputType::POINTER_BUTTON && pressed && button == MouseButton::LEFT;
  }
  bool is_key_press(Key k) const { return type == InputType::KEY && pressed && !echo && key == k; }
};

// Notifications from the operating system; they reach every node, also during a pause.
enum class Notification { FOCUS_OUT, FOCUS_IN, APP_PAUSED, APP_RESUMED, CLOSE_REQUEST, RESIZED };

}  // namespace eng
