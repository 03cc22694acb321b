// The font loader: a TrueType file as it comes from the disk, checked and handed to the
// rasteriser, then used the way the interface uses a font (metrics, measuring, laying out a line
// of English and Russian, which rasterises its glyphs and looks up their kerning).
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/text/font.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto font = eng::Font::from_bytes(std::vector<uint8_t>(data, data + size));
  if (!font) return 0;
  eng::FontMetrics m = font->metrics(24);
  FUZZ_CHECK(std::isfinite(m.ascent) && std::isfinite(m.line_height), "metrics are numbers");
  const char* text = "Wave 5 · Волна 5! fi ¿Ж? \xF0\x9F\xA7\x80";
  double width = font->measure(text, 30);
  FUZZ_CHECK(std::isfinite(width), "a measured width is a number");
  std::vector<eng::GlyphQuad> quads;
  font->layout_text(text, 30, {0, 0}, quads);
  for (const eng::GlyphQuad& q : quads)
    FUZZ_CHECK(std::isfinite(q.p0.x) && std::isfinite(q.p1.y), "glyphs are placed at numbers");
  return 0;
}
