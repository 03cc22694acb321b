#pragma once
// A one-line text field: takes the keyboard focus when clicked or asked, shows a caret, accepts
// any Unicode character up to max_length characters, and edits with Backspace, Delete, Left,
// Right, Home and End; Enter submits. While focused it takes every key except Escape and the
// function keys, so typing never reaches the game. A platform's text entry (an on-screen
// keyboard, an input method) that holds a copy of the text hands its edits in with enter_text.
#include "engine/ui/control.h"
#include "engine/ui/style_box.h"
#include "engine/ui/text_block.h"

namespace eng {

class TextField : public Control {
 public:
  explicit TextField(std::string text_ = {}, std::string name = {});

  PointerShape pointer_shape() const override { return PointerShape::TEXT; }
  const std::string& text() const { return text_; }
  // Replaces the text (cut to max_length) and puts the caret at its end.
  void set_text(std::string_view t);
  size_t max_length = 0;                   // characters; 0 = no limit
  size_t caret() const { return caret_; }  // in characters
  void set_caret(size_t c);
  // The text entry's copy now reads wanted with its caret at caret (characters): the part that
  // differs from the text replaces it as typing would (characters that are not text dropped,
  // inserted ones only while max_length allows) and the caret goes to caret, or after the
  // last character taken when not all of them were.
  void enter_text(std::string_view wanted, size_t caret);

  TextStyle text_style;
  StyleBox style_normal, style_focused;
  Color caret_color{1, 1, 1, 1};
  double caret_width = 2;

  Signal<const std::string&> submitted;
  Signal<const std::string&> text_changed;

  bool has_focus() const;
  void grab_focus();
  void release_focus();
  double text_size() const { return text_style.size > 0 ? text_style.size : effective_font_size(); }

  Vec2 content_min_size() const override;
  void draw(Painter& p) override;
  bool pointer_input(const InputEvent& e, Vec2 local) override;
  bool key_input(const InputEvent& e) override;
  void focus_changed(bool focused) override;

 protected:
  TextField(const TextField&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new TextField(*this));
  }

 private:
  const StyleBox& current_style() const { return has_focus() ? style_focused : style_normal; }
  void insert(uint32_t codepoint);
  void erase_at(size_t index);
  double text_start_x(double inner_width, double text_w) const;
  std::string text_;
  size_t caret_ = 0;
  double blink_ = 0;  // the layer's time when the caret last moved
};

}  // namespace eng
