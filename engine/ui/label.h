#pragma once
// Text in a box: size, colour, outline, alignment, and either growing to fit the text,
// wrapping at word boundaries to the width it is given, or being cut off at that width.
#include "engine/ui/control.h"
#include "engine/ui/text_block.h"

namespace eng {

class Label : public Control {
 public:
  explicit Label(std::string text_ = {}, std::string name = {});
  std::string text;  // UTF-8; '\n' starts a new line
  TextStyle style;   // style.size 0: the inherited text size

  double text_size() const { return style.size > 0 ? style.size : effective_font_size(); }
  // The lines as drawn at the current width.
  const std::vector<TextLine>& lines() const;

  Vec2 content_min_size() const override;
  void draw(Painter& p) override;

 protected:
  Label(const Label&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new Label(*this));
  }

 private:
  TextBlock block_;
};

}  // namespace eng
