#pragma once
// Text laid out in a box: lines broken at '\n', wrapped at word boundaries to a width or cut off
// at it, aligned and drawn with an outline. Shared by labels, buttons and text fields. Without a
// font, sizes are estimated so that layout still works (nothing is drawn).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/text/font.h"
#include "engine/ui/painter.h"

namespace eng {

enum class HAlign { LEFT, CENTER, RIGHT };
enum class VAlign { TOP, CENTER, BOTTOM };
enum class TextOverflow { NONE, WRAP, CLIP };  // NONE: the box grows to fit the text

struct TextLine {
  std::string text;
  double width = 0;
};

// Width of one line at a size (estimated without a font).
double text_width(const Font* font, std::string_view line, double size);
FontMetrics text_metrics(const Font* font, double size);
// Lines of text at a size: split at '\n', and wrapped at spaces to max_width when it is above
// 0 (a word wider than max_width is broken between characters).
std::vector<TextLine> wrap_text(const Font* font, std::string_view text, double size,
                                double max_width);
// The longest start of a line that fits in max_width.
TextLine clip_line(const Font* font, std::string_view line, double size, double max_width);

struct TextStyle {
  double size = 0;  // 0: the control's inherited text size
  Color color{1, 1, 1, 1};
  double outline = 0;  // full width, centred on the glyph edges
  Color outline_color{0, 0, 0, 1};
  HAlign align = HAlign::LEFT;
  VAlign valign = VAlign::CENTER;
  TextOverflow overflow = TextOverflow::NONE;
};

// Lays out once per change of text, font, size or width.
class TextBlock {
 public:
  // The size the text needs. Wrapped and clipped text need no width (give them a minimum
  // width or a container that sets one); wrapped text needs the height of its lines at `width`
  // (one line per paragraph while the width is still 0).
  Vec2 min_size(const std::shared_ptr<Font>& font, std::string_view text, double size,
                TextOverflow overflow, double width) const;
  void draw(Painter& p, const std::shared_ptr<Font>& font, std::string_view text,
            const TextStyle& style, double size, Rect2 box) const;
  const std::vector<TextLine>& lines(const std::shared_ptr<Font>& font, std::string_view text,
                                     double size, TextOverflow overflow, double width) const;

 private:
  mutable std::vector<TextLine> lines_;
  mutable std::string key_text_;
  mutable const Font* key_font_ = nullptr;
  mutable double key_size_ = -1, key_width_ = -1;
  mutable TextOverflow key_overflow_ = TextOverflow::NONE;
};

}  // namespace eng
