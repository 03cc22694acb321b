#pragma once
// A push button: a box style for each state (normal, under the pointer, pressed, disabled) and
// a text. It is pressed by a click that starts and ends on it; it never takes the keyboard
// focus and draws no focus frame.
//
// Text with TextOverflow::WRAP breaks at word boundaries to the width the button is given; the
// button is then at least as wide as its widest word and as tall as its lines.
#include <optional>

#include "engine/ui/control.h"
#include "engine/ui/style_box.h"
#include "engine/ui/text_block.h"

namespace eng {

class Button : public Control {
 public:
  explicit Button(std::string text_ = {}, std::string name = {});
  std::string text;
  TextStyle text_style;  // centred by default
  StyleBox style_normal, style_hover, style_pressed;
  // Without one: disabled_style(style_normal), and the whole button faded to DISABLED_FADE.
  std::optional<StyleBox> style_disabled;
  std::optional<Color> text_color_disabled;  // without one: the text colour, faded with the box
  bool disabled = false;
  static constexpr double DISABLED_FADE = 0.6;
  // A style that reads as switched off: its colours halfway to grey.
  static StyleBox disabled_style(const StyleBox& from);

  Signal<> pressed;

  // The state the button shows now.
  enum class State { NORMAL, HOVER, PRESSED, DISABLED };
  State state() const;
  const StyleBox& current_style() const;
  double text_size() const { return text_style.size > 0 ? text_style.size : effective_font_size(); }

  Vec2 content_min_size() const override;
  void draw(Painter& p) override;
  bool pointer_input(const InputEvent& e, Vec2 local) override;
  void pointer_cancelled() override { held_ = false; }
  PointerShape pointer_shape() const override {
    return disabled ? PointerShape::ARROW : PointerShape::HAND;
  }

 protected:
  Button(const Button&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new Button(*this));
  }

 private:
  Rect2 text_box() const;
  double widest_word() const;
  TextBlock block_;
  mutable StyleBox derived_disabled_;
  bool held_ = false;  // the pointer went down on the button and has not been released
  bool inside_ = false;
};

}  // namespace eng
