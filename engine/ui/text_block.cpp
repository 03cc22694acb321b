/*
 * Breaks text into measured lines and draws them aligned in a box. wrap_text splits at '\n' and
 * hands each paragraph to the word wrapper when a width is given; clip_line cuts a line to a width
 * and also serves to break words that are too long. TextBlock keeps the last result, which
 * min_size and draw both obtain through lines, so repeated calls with the same input measure
 * nothing again.
 */
#include "engine/ui/text_block.h"

#include <algorithm>

#include "engine/text/utf8.h"

namespace eng {

// Without a font, each character counts as 0.55 of the size, so layout still gets plausible
// numbers: 5 characters at size 20 make 55.
double text_width(const Font* font, std::string_view line, double size) {
  if (font) return font->measure(line, size);
  return 0.55 * size * double(utf8::length(line));
}

FontMetrics text_metrics(const Font* font, double size) {
  if (font) return font->metrics(size);
  return {0.9 * size, 0.25 * size, 1.2 * size};
}

// Keeps the longest run of whole characters from the start that fits; the result is empty if the
// first is already too wide. The small tolerance keeps a line that fits exactly from losing its
// last character to rounding.
TextLine clip_line(const Font* font, std::string_view line, double size, double max_width) {
  TextLine out;
  double w = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < line.size();) {
    size_t start = i;
    uint32_t cp = utf8::next(line, i);
    double adv = font ? font->advance(cp, prev, size) : 0.55 * size;
    if (w + adv > max_width + 1e-6) break;
    w += adv;
    out.text.append(line.substr(start, i - start));
    // Invisible characters are skipped here, so the next advance is computed against the last
    // visible one.
    if (!utf8::is_invisible(cp)) prev = cp;
  }
  out.width = w;
  return out;
}

namespace {

// Returns at least one word, even for an empty paragraph, so words[0] exists. Two spaces in a row
// give an empty word between them, and joining with single spaces restores both.
std::vector<std::string_view> split_words(std::string_view para) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (true) {
    size_t space = para.find(' ', i);
    if (space == std::string_view::npos) {
      words.push_back(para.substr(i));
      return words;
    }
    words.push_back(para.substr(i, space - i));
    i = space + 1;
  }
}

// Starts a line with a word, first breaking off the pieces of it that are wider than a line.
TextLine start_line(const Font* font, std::string_view word, double size, double max_width,
                    std::vector<TextLine>& out) {
  while (utf8::length(word) > 1 && text_width(font, word, size) > max_width + 1e-6) {
    TextLine part = clip_line(font, word, size, max_width);
    if (part.text.empty()) {  // not even one character fits: one per line
      part.text = std::string(word.substr(0, utf8::offset_of(word, 1)));
      part.width = text_width(font, part.text, size);
    }
    // The part holds at least one character by now, so the word shrinks on each round and the loop
    // ends.
    word.remove_prefix(part.text.size());
    out.push_back(std::move(part));
  }
  return {std::string(word), text_width(font, word, size)};
}

// Wraps one paragraph (no '\n') into lines no wider than max_width.
void wrap_paragraph(const Font* font, std::string_view para, double size, double max_width,
                    std::vector<TextLine>& out) {
  std::vector<std::string_view> words = split_words(para);
  TextLine line = start_line(font, words[0], size, max_width, out);
  for (size_t k = 1; k < words.size(); ++k) {
    // The joined text is measured as a whole, so spacing between neighbouring characters is
    // included. Without a font at size 10, "ab cd" is 27.5 wide; a limit of 20 splits it into "ab"
    // and "cd", and the space at the break is dropped.
    std::string candidate = line.text + " " + std::string(words[k]);
    double w = text_width(font, candidate, size);
    if (w <= max_width + 1e-6) {
      line = {std::move(candidate), w};
    } else {
      out.push_back(std::move(line));
      line = start_line(font, words[k], size, max_width, out);
    }
  }
  out.push_back(std::move(line));
}

}  // namespace

// A max_width of 0 or less means no wrapping. There is at least one line, and a trailing '\n' adds
// an empty one.
std::vector<TextLine> wrap_text(const Font* font, std::string_view text, double size,
                                double max_width) {
  std::vector<TextLine> out;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view para =
        text.substr(start, nl == std::string_view::npos ? text.npos : nl - start);
    if (max_width > 0) {
      wrap_paragraph(font, para, size, max_width, out);
    } else {
      out.push_back({std::string(para), text_width(font, para, size)});
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

// Remembers one result. The returned reference shows new contents after a call with different
// input, so use it before asking again.
const std::vector<TextLine>& TextBlock::lines(const std::shared_ptr<Font>& font,
                                              std::string_view text, double size,
                                              TextOverflow overflow, double width) const {
  // Unwrapped, uncut lines do not depend on the width, so resizing the box keeps the cached
  // result.
  double w = overflow == TextOverflow::NONE ? 0 : width;
  if (font.get() == key_font_ && size == key_size_ && w == key_width_ &&
      overflow == key_overflow_ && text == key_text_)
    return lines_;
  key_font_ = font.get();
  key_size_ = size;
  key_width_ = w;
  key_overflow_ = overflow;
  key_text_ = std::string(text);
  if (overflow == TextOverflow::WRAP) {
    // At least 1, because 0 would switch wrapping off in wrap_text.
    lines_ = wrap_text(font.get(), text, size, std::max(w, 1.0));
  } else {
    lines_ = wrap_text(font.get(), text, size, 0);
    if (overflow == TextOverflow::CLIP)
      for (TextLine& l : lines_)
        if (l.width > w) l = clip_line(font.get(), l.text, size, w);
  }
  return lines_;
}

// Clipped and wrapped text reports width 0, so a container may make it as narrow as it likes; only
// the height is demanded.
Vec2 TextBlock::min_size(const std::shared_ptr<Font>& font, std::string_view text, double size,
                         TextOverflow overflow, double width) const {
  FontMetrics m = text_metrics(font.get(), size);
  if (text.empty()) return {0, m.line_height};
  if (overflow == TextOverflow::CLIP) {
    size_t n = std::count(text.begin(), text.end(), '\n') + 1;
    return {0, m.line_height * double(n)};
  }
  if (overflow == TextOverflow::WRAP) {
    // Before a width has been assigned the text is measured unwrapped. Wrapping to almost nothing
    // would ask for about one line per character.
    auto mode = width > 0 ? TextOverflow::WRAP : TextOverflow::NONE;
    return {0, m.line_height * double(lines(font, text, size, mode, width).size())};
  }
  double widest = 0;
  const auto& ls = lines(font, text, size, overflow, 0);
  for (const TextLine& l : ls) widest = std::max(widest, l.width);
  return {widest, m.line_height * double(ls.size())};
}

void TextBlock::draw(Painter& p, const std::shared_ptr<Font>& font, std::string_view text,
                     const TextStyle& st, double size, Rect2 box) const {
  if (!font || text.empty()) return;
  const auto& ls = lines(font, text, size, st.overflow, box.size.x);
  FontMetrics m = font->metrics(size);
  double block = m.line_height * double(ls.size());
  double y = box.position.y;
  // A block taller than the box gives a negative offset and sticks out equally above and below.
  if (st.valign == VAlign::CENTER) y += (box.size.y - block) / 2;
  if (st.valign == VAlign::BOTTOM) y += box.size.y - block;
  // Splits the spare line height evenly above and below the glyphs: ascent 9, descent 2.5 and line
  // height 12 leave 0.5, so the baseline is at 9.25.
  double baseline_in_line = (m.line_height - m.ascent - m.descent) / 2 + m.ascent;
  for (const TextLine& l : ls) {
    double x = box.position.x;
    if (st.align == HAlign::CENTER) x += (box.size.x - l.width) / 2;
    if (st.align == HAlign::RIGHT) x += box.size.x - l.width;
    p.draw_text(font, {x, y + baseline_in_line}, l.text, size, st.color, st.outline,
                st.outline_color);
    y += m.line_height;
  }
}

}  // namespace eng
