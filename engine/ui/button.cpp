/*
 * Shows a box with text and turns a left click into the pressed signal. pointer_input keeps two
 * flags, held_ and inside_; state() combines them with disabled and the hover flag, and
 * current_style() turns the result into the box that draw() paints and text_box() takes its
 * margins from. Measuring uses style_normal instead, so a change of state alone does not alter the
 * minimum size.
 */
#include "engine/ui/button.h"

#include <algorithm>

namespace eng {

Button::Button(std::string text_, std::string name)
    : Control(std::move(name)), text(std::move(text_)) {
  text_style.align = HAlign::CENTER;
  text_style.color = {0.1, 0.1, 0.1, 1};
  style_normal.bg_color = {0.9, 0.9, 0.9, 1};
  style_normal.corner_radius = 8;
  style_normal.set_margins(12, 12, 6, 6);
  // The hover and pressed styles are copies, so later changes to style_normal, margins included,
  // do not reach them.
  style_hover = style_normal;
  style_hover.bg_color = style_normal.bg_color.lightened(0.3);
  style_pressed = style_normal;
  style_pressed.bg_color = style_normal.bg_color.darkened(0.15);
}

namespace {
Color greyed(Color c) {
  // The weights add up to 1, so a colour that is already grey stays as it is; pure red has grey
  // 0.3 and becomes (0.65, 0.15, 0.15).
  double grey = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
  return lerp(c, Color{grey, grey, grey, c.a}, 0.5);
}
}  // namespace

StyleBox Button::disabled_style(const StyleBox& from) {
  StyleBox s = from;
  s.bg_color = greyed(from.bg_color);
  s.border_color = greyed(from.border_color);
  return s;
}

Button::State Button::state() const {
  if (disabled) return State::DISABLED;
  if (held_ && inside_) return State::PRESSED;
  if (hovered()) return State::HOVER;
  return State::NORMAL;
}

const StyleBox& Button::current_style() const {
  switch (state()) {
    case State::DISABLED:
      if (style_disabled) return *style_disabled;
      // Derived again on each call, so it follows later changes to style_normal; keeping it in a
      // member lets the returned reference outlive the call.
      derived_disabled_ = disabled_style(style_normal);
      return derived_disabled_;
    case State::PRESSED:
      return style_pressed;
    case State::HOVER:
      return style_hover;
    default:
      return style_normal;
  }
}

Rect2 Button::text_box() const {
  const StyleBox& s = current_style();
  return {s.margin_origin(),
          {std::max(0.0, size.x - s.margin_size().x), std::max(0.0, size.y - s.margin_size().y)}};
}

double Button::widest_word() const {
  const Font* face = effective_font().get();
  double widest = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(" \n", start);
    if (end == std::string::npos) end = text.size();
    widest = std::max(
        widest, text_width(face, std::string_view(text).substr(start, end - start), text_size()));
    // At the end of the text this gives size() + 1, which ends the loop; empty text is measured as
    // one empty word.
    start = end + 1;
  }
  return widest;
}

Vec2 Button::content_min_size() const {
  const StyleBox& s = style_normal;
  if (text.empty()) return s.margin_size();
  // Wrapped text needs its width before its height: the width given, but no less than the
  // widest word (so that words break only where they are wider than the button can grow).
  // Until the button has a width it counts as one line, as labels do.
  double inner_w = std::max(0.0, size.x - s.margin_size().x);
  bool wrap = text_style.overflow == TextOverflow::WRAP;
  if (wrap && size.x > 0) inner_w = std::max(inner_w, widest_word());
  Vec2 t = block_.min_size(effective_font(), text, text_size(), text_style.overflow, inner_w);
  // Only the widest word is asked for, not the wrapped width, so that a parent can make the button
  // narrower again.
  if (wrap) t.x = widest_word();
  return t + s.margin_size();
}

void Button::draw(Painter& p) {
  bool fade = disabled && !style_disabled;
  double o = p.opacity();
  p.set_opacity(o * (fade ? DISABLED_FADE : 1.0));
  p.draw_style_box(current_style(), {{}, size});
  if (!text.empty()) {
    TextStyle ts = text_style;
    if (disabled && text_color_disabled) ts.color = *text_color_disabled;
    block_.draw(p, effective_font(), text, ts, text_size(), text_box());
  }
  p.set_opacity(o);
}

bool Button::pointer_input(const InputEvent& e, Vec2 local) {
  if (e.type == InputType::SCROLL) return false;
  inside_ = Rect2{{}, size}.has_point(local);
  // Moves and other buttons change no press; they count as used only while the button is held.
  if (e.type != InputType::POINTER_BUTTON || e.button != MouseButton::LEFT) return held_;
  if (e.pressed) {
    if (disabled) return true;
    held_ = true;
    return true;
  }
  bool was_held = held_;
  // Cleared before the signal goes out, so a handler already finds the button released.
  held_ = false;
  if (was_held && inside_ && !disabled) pressed.emit();
  return was_held;
}

}  // namespace eng
