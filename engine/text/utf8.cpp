/*
 * Decodes and encodes UTF-8 one code point at a time, and builds counting, seeking and
 * upper-casing on top. The loops all go through one decoder, which moves the caller's index on by
 * at least one byte per call, so they end on broken text too.
 */
#include "engine/text/utf8.h"

namespace eng::utf8 {

// i must be below s.size() on entry, since the first byte is read unchecked. A bad lead byte, a
// cut-off sequence or a wrong continuation byte gives 0xFFFD and skips one byte only, so a good
// character right after it is still found.
uint32_t next(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload: for C3 A9, extra is 1, C3 & 1F is 3, and 3 << 6 | 0x29
  // gives 0xE9.
  uint32_t cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra + 1;
  return cp;
}

void append(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

size_t length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) next(s, i);
  return n;
}

// An index past the last character gives s.size().
size_t offset_of(std::string_view s, size_t index) {
  size_t i = 0;
  for (size_t n = 0; n < index && i < s.size(); ++n) next(s, i);
  return i;
}

bool is_invisible(uint32_t cp) {
  // Most text is Latin or Cyrillic letters: answered before the table.
  if (cp < 0x7F) return cp < 0x20;
  // Both spans lie between entries of the table below. A new range inside them would have no
  // effect unless this line changes too.
  if ((cp > 0xAD && cp < 0x34F) || (cp >= 0x400 && cp < 0x530)) return false;
  struct Range {
    uint32_t first, last;
  };
  static constexpr Range RANGES[] = {
      {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
      {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
      {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
      {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},
      {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
  };
  for (const Range& r : RANGES)
    if (cp >= r.first && cp <= r.last) return true;
  return false;
}

namespace {
// In a block of case pairs the upper-case letter is at the even (or the odd) code point and
// its lower-case partner follows it.
bool pair_lower(uint32_t cp, uint32_t first, uint32_t last, bool upper_even) {
  // With upper_even, 0x101 counts as the lower case of 0x100. Without it, 0x13A pairs with 0x139.
  return cp >= first && cp <= last && ((cp & 1) == (upper_even ? 1u : 0u));
}
}  // namespace

uint32_t to_upper(uint32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  if (cp < 0x80) return cp;
  if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)) return cp - 32;  // à..þ, not ÷
  if (cp == 0xFF) return 0x178;                                  // ÿ → Ÿ
  if (cp == 0xB5) return 0x39C;                                  // µ → Μ
  // Must come before the pair blocks: 0x131 is odd and inside the first one, which would turn it
  // into 0x130.
  if (cp == 0x131) return 'I';                                   // dotless ı
  if (cp == 0x17F) return 'S';                                   // long ſ
  if (pair_lower(cp, 0x100, 0x137, true) || pair_lower(cp, 0x139, 0x148, false) ||
      pair_lower(cp, 0x14A, 0x177, true) || pair_lower(cp, 0x179, 0x17E, false) ||
      pair_lower(cp, 0x1CD, 0x1DC, false) || pair_lower(cp, 0x1DE, 0x1EF, true) ||
      pair_lower(cp, 0x200, 0x21F, true) || pair_lower(cp, 0x222, 0x233, true))
    return cp - 1;
  if (cp >= 0x430 && cp <= 0x44F) return cp - 0x20;  // а..я
  if (cp >= 0x450 && cp <= 0x45F) return cp - 0x50;  // ѐ..џ (ё → Ё)
  if (pair_lower(cp, 0x460, 0x481, true) || pair_lower(cp, 0x48A, 0x4BF, true) ||
      pair_lower(cp, 0x4C1, 0x4CE, false) || pair_lower(cp, 0x4D0, 0x52F, true))
    return cp - 1;
  if (cp == 0x4CF) return 0x4C0;  // palochka
  if (pair_lower(cp, 0x1E00, 0x1E95, true) || pair_lower(cp, 0x1EA0, 0x1EFF, true)) return cp - 1;
  return cp;
}

std::string to_upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    uint32_t cp = next(s, i);
    // next() returns 0xFFFD for a broken byte and for a real U+FFFD alike. Comparing the source
    // bytes with that character's encoding tells them apart.
    if (cp == 0xFFFD && s.substr(start, i - start) != "\xEF\xBF\xBD") {
      out.append(s.substr(start, i - start));  // a broken byte passes through untouched
    } else if (cp == 0xDF) {
      // The one-character overload leaves ß alone, as it can return only a single code point.
      out += "SS";
    } else {
      append(out, to_upper(cp));
    }
  }
  return out;
}

}  // namespace eng::utf8
