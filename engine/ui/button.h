#pragma once
// A push button: a box style for each state (normal, under the pointer, pressed, disabled) and
// a text. It is pressed by a click that starts and ends on it; it never takes the keyboard
// focus and draws no focus frame.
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
  std::optional<StyleBox> style_disabled;  // without one: the normal style, faded
  bool disabled = false;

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

 protected:
  Button(const Button&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new Button(*this));
  }

 private:
  Rect2 text_box() const;
  TextBlock block_;
  bool held_ = false;  // the pointer went down on the button and has not been released
  bool inside_ = false;
};

}  // namespace eng
