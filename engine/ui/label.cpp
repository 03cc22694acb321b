/*
 * Hands measuring, line breaking and drawing to one text block, passing the same font, text, size,
 * overflow and width to each, so layout and painting can share its cached lines.
 */
#include "engine/ui/label.h"

namespace eng {

Label::Label(std::string text_, std::string name)
    : Control(std::move(name)), text(std::move(text_)) {
  pointer_filter = PointerFilter::IGNORE;
}

const std::vector<TextLine>& Label::lines() const {
  return block_.lines(effective_font(), text, text_size(), style.overflow, size.x);
}

Vec2 Label::content_min_size() const {
  return block_.min_size(effective_font(), text, text_size(), style.overflow, size.x);
}

void Label::draw(Painter& p) {
  block_.draw(p, effective_font(), text, style, text_size(), {{}, size});
}

}  // namespace eng
