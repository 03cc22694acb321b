#include "engine/text/font.h"

#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/text/font_check.h"
#include "engine/text/utf8.h"

// The packer first: the rasteriser then uses it instead of its own stand-in. Both are private
// to this file, so the parts it does not use are left unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace eng {

namespace {
constexpr int MAX_ATLAS_HEIGHT = 4096;
constexpr int GLYPH_GAP = 1;  // texels between glyphs, so bilinear taps never bleed
}  // namespace

// One packing region per atlas growth: the packer covers rows [y0, y0 + height).
struct PackRegion {
  stbrp_context context;
  std::vector<stbrp_node> nodes;
  int y0 = 0;
};

struct Font::Impl {
  std::vector<uint8_t> bytes;
  stbtt_fontinfo info{};
  float base_scale = 1;  // font units to atlas pixels
  double em_scale = 1;   // font units to pixels at a size of 1
  int ascent = 0, descent = 0, line_gap = 0;
  std::vector<std::unique_ptr<PackRegion>> regions;
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::load(const std::string& path) {
  std::string why = "not a font it can read";
  auto data = read_file(path, MAX_FONT_BYTES, &why);
  auto font = data ? from_bytes(std::vector<uint8_t>(data->begin(), data->end()), &why) : nullptr;
  if (!font) log_error("font", "cannot load %s: %s", path.c_str(), why.c_str());
  return font;
}

std::shared_ptr<Font> Font::from_bytes(std::vector<uint8_t> bytes, std::string* why) {
  // The rasteriser reads wherever the file's offsets point: they are checked first.
  std::string fault = check_truetype_font(bytes.data(), bytes.size());
  if (!fault.empty()) {
    if (why) *why = fault;
    return nullptr;
  }
  int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
  if (offset < 0) return nullptr;
  std::shared_ptr<Font> font(new Font());
  Impl& im = *font->impl_;
  im.bytes = std::move(bytes);
  if (!stbtt_InitFont(&im.info, im.bytes.data(), offset)) return nullptr;
  im.base_scale = stbtt_ScaleForMappingEmToPixels(&im.info, SDF_BASE_SIZE);
  im.em_scale = stbtt_ScaleForMappingEmToPixels(&im.info, 1.0f);
  stbtt_GetFontVMetrics(&im.info, &im.ascent, &im.descent, &im.line_gap);
  font->atlas_.assign(size_t(font->atlas_w_) * font->atlas_h_, 0);
  auto region = std::make_unique<PackRegion>();
  region->nodes.resize(font->atlas_w_);
  stbrp_init_target(&region->context, font->atlas_w_, font->atlas_h_, region->nodes.data(),
                    int(region->nodes.size()));
  im.regions.push_back(std::move(region));
  return font;
}

FontMetrics Font::metrics(double size) const {
  const Impl& im = *impl_;
  double k = im.em_scale * size;
  return {im.ascent * k, -im.descent * k, (im.ascent - im.descent + im.line_gap) * k};
}

const Font::CharInfo& Font::char_info(uint32_t codepoint) const {
  CharInfo* slot = nullptr;
  if (codepoint < TABLE_CHARS) {
    slot = &char_table_[codepoint];
  } else {
    slot = &chars_[codepoint];
  }
  if (!slot->known) {
    slot->known = true;
    slot->index = stbtt_FindGlyphIndex(&impl_->info, int(codepoint));
    // A character map may name glyphs the font does not have: they show as the missing one.
    if (slot->index < 0 || slot->index >= impl_->info.numGlyphs) slot->index = 0;
    int lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, slot->index, &slot->advance, &lsb);
  }
  return *slot;
}

int Font::kerning(int left, int right) const {
  uint64_t key = (uint64_t(uint32_t(left)) << 32) | uint32_t(right);
  auto it = kerning_.find(key);
  if (it != kerning_.end()) return it->second;
  int k = stbtt_GetGlyphKernAdvance(&impl_->info, left, right);
  kerning_.emplace(key, k);
  return k;
}

bool Font::has_glyph(uint32_t codepoint) const {
  return char_info(codepoint).index != 0;
}

double Font::advance(uint32_t codepoint, uint32_t previous, double size) const {
  if (utf8::is_invisible(codepoint)) return 0;
  const CharInfo& c = char_info(codepoint);
  int adv = c.advance;
  if (previous) adv += kerning(char_info(previous).index, c.index);
  return adv * impl_->em_scale * size;
}

double Font::measure(std::string_view s, double size) const {
  double w = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = utf8::next(s, i);
    if (utf8::is_invisible(cp)) continue;
    w += advance(cp, prev, size);
    prev = cp;
  }
  return w;
}

double Font::distance_range(double size) {
  // A sample moves by 128/SDF_PADDING (out of 255) per atlas pixel of distance.
  return 255.0 * SDF_PADDING / 128.0 * size / SDF_BASE_SIZE;
}

double Font::max_outline(double size) {
  return 2.0 * SDF_PADDING * size / SDF_BASE_SIZE;
}

bool Font::pack(int w, int h, int& x, int& y) {
  for (auto& region : impl_->regions) {
    stbrp_rect r{};
    r.w = w + GLYPH_GAP;
    r.h = h + GLYPH_GAP;
    if (stbrp_pack_rects(&region->context, &r, 1) && r.was_packed) {
      x = r.x;
      y = r.y + region->y0;
      return true;
    }
  }
  return false;
}

void Font::grow_atlas() {
  int old_h = atlas_h_;
  atlas_h_ *= 2;
  atlas_.resize(size_t(atlas_w_) * atlas_h_, 0);
  auto region = std::make_unique<PackRegion>();
  region->y0 = old_h;
  region->nodes.resize(atlas_w_);
  stbrp_init_target(&region->context, atlas_w_, atlas_h_ - old_h, region->nodes.data(),
                    int(region->nodes.size()));
  impl_->regions.push_back(std::move(region));
}

// Every character the font lacks has glyph 0, the font's missing-glyph box: one atlas entry for
// them all, however many unknown characters a text brings.
const Font::Glyph& Font::glyph(int index) {
  auto it = glyphs_.find(index);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  ++rendered_;
  unsigned char* sdf = stbtt_GetGlyphSDF(&impl_->info, impl_->base_scale, index, SDF_PADDING, 128,
                                         128.0f / SDF_PADDING, &w, &h, &xoff, &yoff);
  if (sdf && w > 0 && h > 0) {
    int x = 0, y = 0;
    bool placed = pack(w, h, x, y);
    while (!placed && atlas_h_ < MAX_ATLAS_HEIGHT) {
      grow_atlas();
      placed = pack(w, h, x, y);
    }
    if (placed) {
      for (int row = 0; row < h; ++row)
        std::memcpy(&atlas_[size_t(y + row) * atlas_w_ + x], sdf + size_t(row) * w, size_t(w));
      g = {true, x, y, w, h, double(xoff), double(yoff)};
      ++version_;
    }
  }
  if (sdf) stbtt_FreeSDF(sdf, nullptr);
  return glyphs_.emplace(index, g).first->second;
}

double Font::layout_text(std::string_view s, double size, Vec2 origin,
                         std::vector<GlyphQuad>& out) {
  // Render missing glyphs first: the atlas may grow, which changes every glyph's v.
  for (size_t i = 0; i < s.size();)
    if (uint32_t cp = utf8::next(s, i); !utf8::is_invisible(cp)) glyph(char_info(cp).index);
  const double k = size / SDF_BASE_SIZE, units = impl_->em_scale * size;
  double pen = origin.x;
  int prev = -1;  // glyph index of the previous visible character
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = utf8::next(s, i);
    if (utf8::is_invisible(cp)) continue;  // no width, and kerning joins its neighbours
    const CharInfo& c = char_info(cp);
    if (prev >= 0) pen += kerning(prev, c.index) * units;
    const Glyph& g = glyph(c.index);
    if (g.has_bitmap) {
      GlyphQuad q;
      q.p0 = {pen + g.x_off * k, origin.y + g.y_off * k};
      q.p1 = {q.p0.x + g.w * k, q.p0.y + g.h * k};
      q.uv0 = {double(g.atlas_x) / atlas_w_, double(g.atlas_y) / atlas_h_};
      q.uv1 = {double(g.atlas_x + g.w) / atlas_w_, double(g.atlas_y + g.h) / atlas_h_};
      q.codepoint = cp;
      out.push_back(q);
    }
    pen += c.advance * units;
    prev = c.index;
  }
  return pen;
}

}  // namespace eng
