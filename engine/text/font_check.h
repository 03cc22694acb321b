#pragma once
// Checks a TrueType font file before the rasteriser is given it. The rasteriser trusts every
// offset and count in the file, so a truncated or damaged font would make it read outside the
// buffer. This walks what the rasteriser will read: the table directory and each table's place,
// the tables it needs (head, hhea, maxp, hmtx, loca, glyf, cmap), the character maps it picks,
// every glyph outline and the composite glyphs' references, and the kerning it looks up (kern,
// GPOS pair adjustments), each against the bounds of its table and of the buffer.
#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

// "" when the font can be handed to the rasteriser safely; otherwise what is wrong with it, in a
// few words ("the table directory runs past the end of the file").
std::string check_truetype_font(const uint8_t* data, size_t size);

}  // namespace eng
