#include "engine/text/font.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/io/files.h"
#include "engine/text/font_check.h"
#include "engine/text/utf8.h"

namespace eng {
namespace {

std::shared_ptr<Font> rubik() {
  static auto font = Font::load(TARVOLINE_PROJECT_DIR "/assets/fonts/Rubik.ttf");
  return font;
}

TEST(Font, CoversLatinCyrillicAndTheGameSigns) {
  auto font = rubik();
  ASSERT_TRUE(font);
  std::string signs = "AzЖяЁё·—–…№%×";
  for (size_t i = 0; i < signs.size();) {
    uint32_t cp = utf8::next(signs, i);
    EXPECT_TRUE(font->has_glyph(cp)) << "U+" << std::hex << cp;
  }
  EXPECT_FALSE(font->has_glyph(0x4E2D));  // no CJK in this font
}

TEST(Font, MissingOrBrokenFileGivesNothing) {
  EXPECT_EQ(Font::load("/nonexistent/font.ttf"), nullptr);
  EXPECT_EQ(Font::from_bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), nullptr);
  EXPECT_EQ(Font::from_bytes({}), nullptr);
}

// A cut or damaged font is refused, with the reason, before the rasteriser reads a byte of it;
// under the sanitizers a read outside the buffer would fail the test.
TEST(Font, DamagedFontsAreRefusedWithTheirFault) {
  auto bytes = read_file(TARVOLINE_PROJECT_DIR "/assets/fonts/Rubik.ttf");
  ASSERT_TRUE(bytes);
  const std::vector<uint8_t> real(bytes->begin(), bytes->end());
  EXPECT_EQ(check_truetype_font(real.data(), real.size()), "");

  auto u16_at = [](const std::vector<uint8_t>& f, size_t at) { return f[at] << 8 | f[at + 1]; };
  // The directory entry of a table, found by its tag.
  auto entry = [&](const char* tag) {
    for (size_t rec = 12; rec + 16 <= real.size(); rec += 16)
      if (std::memcmp(&real[rec], tag, 4) == 0) return rec;
    return size_t(0);
  };
  auto table = [&](const char* tag) {
    size_t rec = entry(tag);
    return size_t(u16_at(real, rec + 8)) << 16 | u16_at(real, rec + 10);
  };
  struct Case {
    const char* what;
    size_t at;  // where two bytes are overwritten; 0: the file is cut to `keep` bytes
    uint16_t value;
    size_t keep;
  };
  const Case cases[] = {
      {"cut inside the header", 0, 0, 8},
      {"cut inside the directory", 0, 0, 100},
      {"cut inside the tables", 0, 0, real.size() / 2},
      {"one byte short", 0, 0, real.size() - 1},
      {"more tables than the directory holds", 4, 0xffff, 0},
      {"a table placed past the end", entry("glyf") + 8, 0x7fff, 0},
      {"a table longer than the file", entry("cmap") + 12, 0x7fff, 0},
      {"more glyphs than locations", table("maxp") + 4, 0xffff, 0},
      {"more metrics than glyphs", table("hhea") + 34, 0xffff, 0},
      {"no metrics at all", table("hhea") + 34, 0, 0},
      {"a glyph location past its table", table("loca") + 20, 0xffff, 0},
      {"character map search fields", table("cmap") + u16_at(real, table("cmap") + 10) + 8, 0xfffe,
       0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> font = real;
    if (c.at == 0) {
      font.resize(c.keep);
    } else {
      font[c.at] = uint8_t(c.value >> 8);
      font[c.at + 1] = uint8_t(c.value);
    }
    std::string why = check_truetype_font(font.data(), font.size());
    EXPECT_NE(why, "") << c.what;
    std::string from_bytes_why;
    EXPECT_EQ(Font::from_bytes(font, &from_bytes_why), nullptr) << c.what;
    EXPECT_EQ(from_bytes_why, why) << c.what;
  }
}

TEST(Font, MeasureScalesWithSizeAndMatchesLayout) {
  auto font = rubik();
  ASSERT_TRUE(font);
  double w26 = font->measure("Wave 12", 26);
  EXPECT_GT(w26, 26 * 2);
  EXPECT_NEAR(font->measure("Wave 12", 52), 2 * w26, 1e-6);
  EXPECT_EQ(font->measure("", 26), 0);
  std::vector<GlyphQuad> quads;
  double end = font->layout_text("Wave 12", 26, {10, 50}, quads);
  EXPECT_NEAR(end - 10, w26, 1e-6);
  EXPECT_EQ(quads.size(), 6u);  // the space draws nothing
  FontMetrics m = font->metrics(26);
  EXPECT_GT(m.ascent, 0);
  EXPECT_GT(m.descent, 0);
  EXPECT_GE(m.line_height, m.ascent + m.descent - 1e-9);
  for (const GlyphQuad& q : quads) {
    // Glyph boxes sit around the baseline at y = 50 and inside the atlas.
    EXPECT_LT(q.p0.y, 50);
    EXPECT_LT(q.p0.x, q.p1.x);
    EXPECT_GE(q.uv0.x, 0);
    EXPECT_LE(q.uv1.x, 1);
    EXPECT_LE(q.uv1.y, 1);
  }
}

TEST(Font, GlyphsRenderOnceOnDemandWithAFieldAroundThem) {
  auto font = Font::load(TARVOLINE_PROJECT_DIR "/assets/fonts/Rubik.ttf");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->glyph_count(), 0u);
  uint64_t v0 = font->atlas_version();
  std::vector<GlyphQuad> quads;
  font->layout_text("Ж", 96, {0, 0}, quads);
  ASSERT_EQ(quads.size(), 1u);
  uint64_t v1 = font->atlas_version();
  EXPECT_NE(v1, v0);
  font->layout_text("ЖЖ", 16, {0, 0}, quads);
  EXPECT_EQ(font->atlas_version(), v1);  // already there, at any size
  EXPECT_EQ(font->glyph_count(), 1u);

  // Inside the glyph the field is above the edge value, at the padding's rim it is near 0.
  const GlyphQuad& q = quads[0];
  int x0 = int(q.uv0.x * font->atlas_width()), y0 = int(q.uv0.y * font->atlas_height());
  int x1 = int(q.uv1.x * font->atlas_width()), y1 = int(q.uv1.y * font->atlas_height());
  auto texel = [&](int x, int y) {
    return font->atlas_pixels()[size_t(y) * font->atlas_width() + x];
  };
  EXPECT_LT(texel(x0, y0), 20);
  EXPECT_LT(texel(x1 - 1, y1 - 1), 20);
  int inside = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) inside += texel(x, y) > 128;
  EXPECT_GT(inside, 50);
  // Outlines of 22 px at 96 px fit in the field.
  EXPECT_GE(Font::max_outline(96), 22);
}

TEST(Font, AtlasGrowsWhenFull) {
  auto font = Font::load(TARVOLINE_PROJECT_DIR "/assets/fonts/Rubik.ttf");
  ASSERT_TRUE(font);
  int h0 = font->atlas_height();
  std::string all;
  for (uint32_t cp = 0x21; cp < 0x7F; ++cp) utf8::append(all, cp);
  for (uint32_t cp = 0x410; cp < 0x450; ++cp) utf8::append(all, cp);
  for (uint32_t cp = 0xC0; cp < 0x100; ++cp) utf8::append(all, cp);
  std::vector<GlyphQuad> quads;
  font->layout_text(all, 26, {0, 0}, quads);
  EXPECT_GT(font->atlas_height(), h0);
  EXPECT_EQ(font->atlas_pixels().size(), size_t(font->atlas_width()) * font->atlas_height());
  // No two glyphs overlap in the atlas.
  for (size_t i = 0; i < quads.size(); ++i)
    for (size_t j = i + 1; j < quads.size(); ++j) {
      const GlyphQuad &a = quads[i], &b = quads[j];
      bool apart =
          a.uv1.x <= b.uv0.x || b.uv1.x <= a.uv0.x || a.uv1.y <= b.uv0.y || b.uv1.y <= a.uv0.y;
      EXPECT_TRUE(apart) << a.codepoint << " " << b.codepoint;
    }
}

TEST(Font, CharactersTheFontLacksDrawAsOneSharedBox) {
  auto font = Font::load(TARVOLINE_PROJECT_DIR "/assets/fonts/Rubik.ttf");
  ASSERT_TRUE(font);
  // A name from the leaderboard in a script the font does not cover.
  const std::string name = "李小龍 王 👾";
  std::vector<GlyphQuad> quads;
  font->layout_text(" ", 26, {0, 0}, quads);
  const size_t before = font->glyph_count();
  double end = font->layout_text(name, 26, {0, 0}, quads);
  ASSERT_EQ(quads.size(), 5u) << "every unknown character shows";
  EXPECT_EQ(font->glyph_count(), before + 1) << "one atlas entry for all of them";
  for (const GlyphQuad& q : quads) {
    EXPECT_EQ(q.uv0, quads[0].uv0);
    EXPECT_GT(q.p1.x - q.p0.x, 8);  // a box of real size, not a sliver
    EXPECT_GT(q.p1.y - q.p0.y, 12);
  }
  EXPECT_NEAR(end, font->measure(name, 26), 1e-6) << "layout and measurement agree";
  EXPECT_GT(quads[1].p0.x - quads[0].p0.x, 10) << "boxes advance, never stack";
}

TEST(Font, InvisibleCharactersTakeNoRoomAndDrawNothing) {
  auto font = rubik();
  ASSERT_TRUE(font);
  // Zero-width space and joiner, direction marks and overrides, BOM, soft hyphen, controls.
  const std::string hidden = "\u200B\u200D\u200E\u202E\u2066\uFEFF\u00AD\x01\x1B\u007F";
  const std::string plain = "AV Wave";
  std::string mixed;
  for (char c : plain) mixed += std::string(1, c) + hidden;
  EXPECT_NEAR(font->measure(mixed, 26), font->measure(plain, 26), 1e-6);
  std::vector<GlyphQuad> quads;
  font->layout_text(mixed, 26, {0, 0}, quads);
  EXPECT_EQ(quads.size(), 6u);  // A V W a v e
  std::vector<GlyphQuad> plain_quads;
  font->layout_text(plain, 26, {0, 0}, plain_quads);
  ASSERT_EQ(plain_quads.size(), quads.size());
  for (size_t i = 0; i < quads.size(); ++i)
    EXPECT_NEAR(quads[i].p0.x, plain_quads[i].p0.x, 1e-6) << "kerning goes on across them";
}

TEST(Utf8, DecodesEncodesAndSurvivesBrokenBytes) {
  std::string s;
  for (uint32_t cp : {0x41u, 0x416u, 0x2026u, 0x1F600u}) utf8::append(s, cp);
  EXPECT_EQ(s, "AЖ…😀");
  EXPECT_EQ(utf8::length(s), 4u);
  EXPECT_EQ(utf8::offset_of(s, 2), 3u);
  EXPECT_EQ(utf8::offset_of(s, 9), s.size());
  std::string broken = "a\xD0";  // a lead byte with nothing after it
  size_t i = 1;
  EXPECT_EQ(utf8::next(broken, i), 0xFFFDu);
  EXPECT_EQ(i, 2u);
  EXPECT_EQ(utf8::length("\xFF\xFE"), 2u);
}

}  // namespace
}  // namespace eng
