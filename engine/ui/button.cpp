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
  style_hover = style_normal;
  style_hover.bg_color = style_normal.bg_color.lightened(0.3);
  style_pressed = style_normal;
  style_pressed.bg_color = style_normal.bg_color.darkened(0.15);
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
      return style_disabled ? *style_disabled : style_normal;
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

Vec2 Button::content_min_size() const {
  const StyleBox& s = style_normal;
  double inner_w = std::max(0.0, size.x - s.margin_size().x);
  Vec2 t = text.empty()
               ? Vec2{}
               : block_.min_size(effective_font(), text, text_size(), text_style.overflow, inner_w);
  return t + s.margin_size();
}

void Button::draw(Painter& p) {
  double faded = disabled && !style_disabled ? 0.55 : 1.0;
  double o = p.opacity();
  p.set_opacity(o * faded);
  p.draw_style_box(current_style(), {{}, size});
  if (!text.empty()) block_.draw(p, effective_font(), text, text_style, text_size(), text_box());
  p.set_opacity(o);
}

bool Button::pointer_input(const InputEvent& e, Vec2 local) {
  if (e.type == InputType::SCROLL) return false;
  inside_ = Rect2{{}, size}.has_point(local);
  if (e.type != InputType::POINTER_BUTTON || e.button != MouseButton::LEFT) return held_;
  if (e.pressed) {
    if (disabled) return true;
    held_ = true;
    return true;
  }
  bool was_held = held_;
  held_ = false;
  if (was_held && inside_ && !disabled) pressed.emit();
  return was_held;
}

}  // namespace eng
