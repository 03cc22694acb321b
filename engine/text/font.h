#pragma once
// A TrueType font whose glyphs are rendered on demand into one shared atlas as signed distance
// fields, so one atlas serves every text size from 16 px to 96 px and outlines can be drawn from
// the same texels. Measuring and laying out text needs no GL: the atlas is plain pixels that a
// renderer uploads whenever atlas_version() changes.
//
// Sizes are font pixels per em. Positions are in pixels with x to the right and y downwards; a
// pen position is on the baseline.
//
// Drawing a glyph quad: sample the atlas (one channel, 0..1) as s; the signed distance to the
// glyph's edge in pixels of the drawn size is
//     d = (s - SDF_EDGE) * distance_range(size)        (positive inside the glyph)
// so the fill covers d > 0 and an outline of width w (centred on the edge) reaches out to
// d > -w / 2. The field reaches SDF_PADDING atlas pixels beyond each glyph, which is
// max_outline(size) of drawn outline: 48 px of outline at 96 px.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/vec.h"

namespace eng {

// One glyph placed for drawing: the quad's corners relative to the pen origin given to
// layout_text, and its corners in the atlas (0..1, v downwards: row 0 is the first row). The
// atlas coordinates stay valid until atlas_version() changes (the atlas may grow taller).
struct GlyphQuad {
  Vec2 p0, p1;    // top left and bottom right in pixels
  Vec2 uv0, uv1;  // the same corners in the atlas
  uint32_t codepoint = 0;
};

// Vertical metrics at a size, in pixels: ascent above the baseline (positive), descent below
// it (positive), and the distance from one baseline to the next.
struct FontMetrics {
  double ascent = 0, descent = 0, line_height = 0;
};

class Font {
 public:
  // Glyphs are rasterised at this size into the atlas, with a distance field reaching
  // SDF_PADDING atlas pixels outside the outline.
  static constexpr size_t MAX_FONT_BYTES = size_t(64) << 20;  // larger is no font of ours
  static constexpr int SDF_BASE_SIZE = 40;
  static constexpr int SDF_PADDING = 10;
  static constexpr double SDF_EDGE = 128.0 / 255.0;

  // Loads a TrueType file; null (and one message on stderr naming the file) when it cannot be
  // read or is not a font.
  static std::shared_ptr<Font> load(const std::string& path);
  // The same from bytes already in memory; null when they are not a font.
  // A file that fails check_truetype_font (font_check.h) is refused; *why then says how.
  static std::shared_ptr<Font> from_bytes(std::vector<uint8_t> bytes, std::string* why = nullptr);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  FontMetrics metrics(double size) const;
  bool has_glyph(uint32_t codepoint) const;
  // Advance of one character at a size, kerning with the previous one (0 = none) included.
  double advance(uint32_t codepoint, uint32_t previous, double size) const;
  // Width of one line of UTF-8 text (the sum of advances with kerning).
  double measure(std::string_view utf8, double size) const;

  // Appends one quad per visible glyph of a line of UTF-8 text, with the pen starting at
  // origin (on the baseline); returns the pen's x after the last character. Glyphs not in the
  // atlas are rendered into it (the atlas version then changes). Characters the font lacks
  // draw as its missing-glyph box (all of them sharing one atlas entry); spaces and invisible
  // characters (utf8::is_invisible) give no quad, and the latter no width: kerning goes on
  // across them as if they were not there.
  double layout_text(std::string_view utf8, double size, Vec2 origin, std::vector<GlyphQuad>& out);

  // Pixels of the distance-field atlas: one byte per texel, row by row, width × height.
  const std::vector<uint8_t>& atlas_pixels() const { return atlas_; }
  int atlas_width() const { return atlas_w_; }
  int atlas_height() const { return atlas_h_; }
  // Changes whenever glyphs are added (the atlas may also have grown taller).
  uint64_t atlas_version() const { return version_; }
  size_t glyph_count() const { return rendered_; }  // distinct glyphs rendered so far

  // Pixels of signed distance at this size per unit of atlas sample (see the top of this file).
  static double distance_range(double size);
  // The widest outline (full width, centred on the edge) the field can draw at this size.
  static double max_outline(double size);

 private:
  struct Glyph {
    bool has_bitmap = false;
    int atlas_x = 0, atlas_y = 0, w = 0, h = 0;
    double x_off = 0, y_off = 0;  // top left of the bitmap relative to the pen, at base size
  };
  struct Impl;
  // What the font file says of one character, looked up once: its glyph (0 when the font
  // lacks it) and advance in font units.
  struct CharInfo {
    int index = 0;
    int advance = 0;
    bool known = false;
  };
  static constexpr uint32_t TABLE_CHARS = 0x500;  // Latin and Cyrillic: looked up in a table
  const CharInfo& char_info(uint32_t codepoint) const;
  int kerning(int left_index, int right_index) const;

  Font();
  const Glyph& glyph(int index);
  bool pack(int w, int h, int& x, int& y);
  void grow_atlas();

  std::unique_ptr<Impl> impl_;
  std::unordered_map<int, Glyph> glyphs_;  // by glyph index: characters the font lacks share 0
  mutable std::vector<CharInfo> char_table_ = std::vector<CharInfo>(TABLE_CHARS);
  mutable std::unordered_map<uint32_t, CharInfo> chars_;  // the rest
  mutable std::unordered_map<uint64_t, int> kerning_;
  size_t rendered_ = 0;
  std::vector<uint8_t> atlas_;
  int atlas_w_ = 1024, atlas_h_ = 512;
  uint64_t version_ = 1;
};

}  // namespace eng
