/*
 * Walks a font's bytes once and gives back the first fault as text, or an empty string when there
 * is none. The directory yields the table spans, the metrics step then fixes the glyph count and
 * location format, the glyph offsets follow from those, and the outlines are cut by these offsets.
 * Each stage leans on values that earlier stages have set and bounded, so their order matters. A
 * check returns false on a fault and leaves its message in one shared field. The bytes are viewed
 * in place, so the buffer must stay unchanged during the walk.
 */
#include "engine/text/font_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace eng {
namespace {

// A bounded view of a span of the file: every read outside it is a fault, never a crash.
struct Span {
  const uint8_t* data = nullptr;
  size_t size = 0;

  // Subtracting from size, instead of adding at and n, keeps the test right for huge values: with
  // size 12, at 10 and n 0xFFFFFFFF it compares n with 2, where a sum could wrap round to a small
  // number.
  bool has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  // Big-endian, as TrueType stores its numbers: bytes 01 02 give 0x0102. Like the other readers
  // and sub, it checks nothing itself, so has() must have passed for these bytes first.
  uint16_t u16(size_t at) const { return uint16_t(data[at] << 8 | data[at + 1]); }
  int16_t s16(size_t at) const { return int16_t(u16(at)); }
  uint32_t u32(size_t at) const { return uint32_t(u16(at)) << 16 | u16(at + 2); }
  Span sub(size_t at, size_t n) const { return {data + at, n}; }
};

// found tells an absent table from one that is present with length 0, which glyf may be.
struct Table {
  Span span;
  bool found = false;
};

class FontChecker {
 public:
  FontChecker(const uint8_t* data, size_t size) : file_{data, size} {}

  // Good for one call per object, because dir_ and parts_ are appended to and not cleared. The ||
  // chain stops at the first step that fails, so later steps do not run on values that were
  // refused.
  std::string run() {
    if (!directory()) return fault_;
    if (!required() || !metrics() || !locations() || !glyphs() || !char_maps() || !kerning())
      return fault_;
    return {};
  }

 private:
  // Returns false so that a check can report and leave in one statement. A message already stored
  // is kept.
  bool fail(const std::string& what) {
    if (fault_.empty()) fault_ = what;
    return false;
  }

  // directory() has bounded each entry, so sub needs no check here. If a tag occurs twice, the
  // first entry wins.
  Table find(const char* tag) const {
    for (const Dir& d : dir_)
      if (std::memcmp(d.tag, tag, 4) == 0) return {file_.sub(d.offset, d.length), true};
    return {};
  }

  bool directory() {
    if (!file_.has(0, 12)) return fail("shorter than a font's header");
    uint32_t version = file_.u32(0);
    if (version != 0x00010000 && version != 0x74727565)  // 1.0 or "true": TrueType outlines
      return fail("not a TrueType font");
    size_t count = file_.u16(4);
    // One 16-byte record per table follows the 12-byte header: 10 tables need 12 + 160 = 172
    // bytes.
    if (count == 0 || !file_.has(12, count * 16))
      return fail("the table directory runs past the end of the file");
    for (size_t i = 0; i < count; ++i) {
      size_t rec = 12 + i * 16;
      Dir d;
      std::memcpy(d.tag, file_.data + rec, 4);
      d.offset = file_.u32(rec + 8);
      d.length = file_.u32(rec + 12);
      if (!file_.has(d.offset, d.length))
        return fail("table " + std::string(d.tag, 4) + " lies past the end of the file");
      dir_.push_back(d);
    }
    return true;
  }

  bool required() {
    struct Need {
      const char* tag;
      size_t min;
      Table* into;
    };
    // The minimum sizes cover the fixed fields read later without a check: metrics() goes up to
    // byte 52 of head, 36 of hhea and 6 of maxp, and char_maps() reads its record count from the
    // first 4 bytes of cmap. Lowering one needs a check added there.
    const Need needs[] = {{"head", 54, &head_}, {"hhea", 36, &hhea_}, {"maxp", 6, &maxp_},
                          {"hmtx", 4, &hmtx_},  {"loca", 4, &loca_},  {"glyf", 0, &glyf_},
                          {"cmap", 4, &cmap_}};
    for (const Need& n : needs) {
      *n.into = find(n.tag);
      if (!n.into->found) return fail(std::string("no ") + n.tag + " table");
      if (n.into->span.size < n.min) return fail(std::string("the ") + n.tag + " table is short");
    }
    // These two are optional: when one is absent, found stays false and its check passes.
    kern_ = find("kern");
    gpos_ = find("GPOS");
    return true;
  }

  bool metrics() {
    uint16_t units_per_em = head_.span.u16(18);
    if (units_per_em < 16 || units_per_em > 16384) return fail("its em size is out of range");
    loca_long_ = head_.span.s16(50);
    if (loca_long_ != 0 && loca_long_ != 1) return fail("unknown glyph location format");
    glyph_count_ = maxp_.span.u16(4);
    if (glyph_count_ == 0) return fail("no glyphs");
    size_t long_metrics = hhea_.span.u16(34);
    if (long_metrics == 0 || long_metrics > glyph_count_) return fail("bad horizontal metrics");
    // The first long_metrics glyphs take 4 bytes each and the others 2: 100 glyphs with 98 long
    // ones need 392 + 4 = 396 bytes. The test above keeps the subtraction from wrapping.
    if (!hmtx_.span.has(0, long_metrics * 4 + (glyph_count_ - long_metrics) * 2))
      return fail("the hmtx table is short");
    return true;
  }

  bool locations() {
    size_t entry = loca_long_ ? 4 : 2;
    // There is one entry more than there are glyphs, because a glyph ends where the next entry
    // begins.
    if (!loca_.span.has(0, (glyph_count_ + 1) * entry)) return fail("the loca table is short");
    offsets_.resize(glyph_count_ + 1);
    for (size_t i = 0; i <= glyph_count_; ++i) {
      // The short form stores half the offset: an entry of 300 means byte 600.
      offsets_[i] = loca_long_ ? loca_.span.u32(i * 4) : size_t(loca_.span.u16(i * 2)) * 2;
      if (offsets_[i] > glyf_.span.size) return fail("a glyph lies past the glyf table");
      // Equal neighbours are allowed and mean an empty glyph. A smaller one would make the size
      // computed in glyph() wrap.
      if (i > 0 && offsets_[i] < offsets_[i - 1]) return fail("glyph locations run backwards");
    }
    return true;
  }

  Span glyph(size_t index) const {
    return glyf_.span.sub(offsets_[index], offsets_[index + 1] - offsets_[index]);
  }

  // Two passes, because a glyph may use a part with a higher index: the first bounds each outline
  // and fills parts_, and the second needs that list complete.
  bool glyphs() {
    for (size_t i = 0; i < glyph_count_; ++i)
      if (!outline(i)) return false;
    // Composite glyphs are drawn by recursion: their references must not loop.
    state_.assign(glyph_count_, 0);
    for (size_t i = 0; i < glyph_count_; ++i)
      if (!acyclic(i, 0)) return false;
    return true;
  }

  bool outline(size_t index) {
    Span g = glyph(index);
    if (g.size == 0) return true;  // no outline: a space
    if (!g.has(0, 10)) return fail("a glyph is shorter than its header");
    int contours = g.s16(0);
    if (contours >= 0) return simple_outline(g, size_t(contours));
    return composite_outline(g, index);
  }

  bool simple_outline(Span g, size_t contours) {
    if (contours == 0) return true;
    size_t at = 10;
    if (!g.has(at, contours * 2 + 2)) return fail("a glyph's contours run past it");
    int last = -1;
    for (size_t c = 0; c < contours; ++c) {
      // Each entry is the index of a contour's last point. Starting last at -1 lets the first
      // contour end at point 0, and the final entry plus one is the number of points.
      int end = g.u16(at + c * 2);
      if (end <= last) return fail("a glyph's contours run backwards");
      last = end;
    }
    size_t points = size_t(last) + 1;
    at += contours * 2;
    size_t instructions = g.u16(at);
    at += 2 + instructions;
    // Asking for 0 bytes tests only that at has not gone past the end.
    if (!g.has(at, 0)) return fail("a glyph's instructions run past it");
    // Flags, each maybe repeated, then the x and y coordinates whose sizes they give.
    size_t x_bytes = 0, y_bytes = 0;
    for (size_t p = 0; p < points;) {
      if (!g.has(at, 1)) return fail("a glyph's points run past it");
      uint8_t flag = g.data[at++];
      size_t repeat = 1;
      if (flag & 8) {
        if (!g.has(at, 1)) return fail("a glyph's points run past it");
        repeat += g.data[at++];
      }
      // A repeat count may reach beyond the last point, so only the points still left are counted.
      size_t n = std::min(repeat, points - p);
      // Flag value 2 means a one-byte x. Without it, 16 means that x takes no bytes, and otherwise
      // it takes two; y uses 4 and 32 in the same way. A flag of 10 (2 + 8) with a repeat byte of
      // 3 stands for 4 points, with 4 bytes of x and 8 of y.
      x_bytes += n * ((flag & 2) ? 1 : (flag & 16) ? 0 : 2);
      y_bytes += n * ((flag & 4) ? 1 : (flag & 32) ? 0 : 2);
      p += n;
    }
    if (!g.has(at, x_bytes + y_bytes)) return fail("a glyph's coordinates run past it");
    return true;
  }

  bool composite_outline(Span g, size_t index) {
    size_t at = 10;
    // Each round moves at on by at least 6 bytes within the glyph's bounds, so the loop ends even
    // if every part announces another.
    for (bool more = true; more;) {
      if (!g.has(at, 4)) return fail("a composite glyph runs past its end");
      uint16_t flags = g.u16(at);
      uint16_t part = g.u16(at + 2);
      at += 4;
      if (!(flags & 2)) return fail("a composite glyph places a part by points");
      // Two placement offsets come first, as words or bytes, then an optional scale of one, two or
      // four 2-byte numbers. Flags 0x0B make a part of 4 + 4 + 2 = 10 bytes.
      at += (flags & 1) ? 4 : 2;
      at += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
      if (!g.has(at, 0)) return fail("a composite glyph runs past its end");
      if (part >= glyph_count_) return fail("a composite glyph uses a glyph that is not there");
      parts_.push_back({index, part});
      more = flags & 32;
    }
    return true;
  }

  // Depth-first over the parts: 1 while a glyph is being followed, 2 once it is known sound.
  bool acyclic(size_t index, int depth) {
    // A part shared by many glyphs is walked only once. If glyph 5 uses 7 and 7 uses 5, the walk
    // comes back to 5 while its state is still 1 and fails.
    if (state_[index] == 2) return true;
    if (state_[index] == 1 || depth > MAX_COMPOSITE_DEPTH)
      return fail("composite glyphs refer to each other in a loop");
    state_[index] = 1;
    // The comparison looks at the glyph alone, so Part{index, 0} finds the first of this glyph's
    // entries whatever their parts are. The search needs parts_ sorted by glyph, which the
    // ascending loop in glyphs() provides.
    for (auto it = std::lower_bound(parts_.begin(), parts_.end(), Part{index, 0});
         it != parts_.end() && it->glyph == index; ++it)
      if (!acyclic(it->part, depth + 1)) return false;
    state_[index] = 2;
    return true;
  }

  bool char_maps() {
    Span cmap = cmap_.span;
    size_t count = cmap.u16(2);
    if (!cmap.has(4, count * 8)) return fail("the cmap table is short");
    bool usable = false;
    for (size_t i = 0; i < count; ++i) {
      size_t rec = 4 + i * 8;
      uint16_t platform = cmap.u16(rec), encoding = cmap.u16(rec + 2);
      // The maps the rasteriser may pick: Unicode, or Windows Unicode (BMP or full).
      if (!(platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))) continue;
      // One broken map among these refuses the font, even when another is sound.
      if (!char_map(cmap.u32(rec + 4))) return false;
      usable = true;
    }
    return usable || fail("no Unicode character map");
  }

  bool char_map(size_t at) {
    Span cmap = cmap_.span;
    if (!cmap.has(at, 4)) return fail("a character map lies past the cmap table");
    switch (cmap.u16(at)) {
      case 0:
        return cmap.has(at, std::max<size_t>(cmap.u16(at + 2), 6)) ||
               fail("a character map runs past the cmap table");
      case 4:
        return segment_map(at);
      case 6:
        // The header is bounded before the count inside it is read, so the two tests must keep
        // this order.
        return (cmap.has(at, 10) && cmap.has(at, 10 + size_t(cmap.u16(at + 8)) * 2)) ||
               fail("a character map runs past the cmap table");
      case 12:
      case 13:
        return (cmap.has(at, 16) && cmap.has(at, 16 + size_t(cmap.u32(at + 12)) * 12)) ||
               fail("a character map runs past the cmap table");
      default:
        return fail("a character map of an unknown format");
    }
  }

  // Format 4: segments searched by the header's own search fields, so those must be exact.
  bool segment_map(size_t at) {
    Span cmap = cmap_.span;
    if (!cmap.has(at, 14)) return fail("a character map runs past the cmap table");
    size_t segments = cmap.u16(at + 6) / 2;
    // A 14-byte header, four arrays of 2 bytes per segment and 2 bytes of padding after the first
    // array make 16 + 8 per segment.
    if (segments == 0 || !cmap.has(at, 16 + segments * 8))
      return fail("a character map runs past the cmap table");
    size_t power = 1, log = 0;
    while (power * 2 <= segments) power *= 2, ++log;
    // power is the largest power of two not above segments. For 39 segments it is 32 with log 5,
    // so the fields must be 64, 5 and (39 - 32) * 2 = 14.
    if (cmap.u16(at + 8) != power * 2 || cmap.u16(at + 10) != log ||
        cmap.u16(at + 12) != (segments - power) * 2)
      return fail("a character map's search fields are wrong");
    size_t ends = at + 14, starts = ends + segments * 2 + 2;
    size_t range_offsets = starts + segments * 4;
    for (size_t s = 0; s < segments; ++s) {
      size_t start = cmap.u16(starts + s * 2), end = cmap.u16(ends + s * 2);
      size_t offset = cmap.u16(range_offsets + s * 2);
      // With offset 0 the segment has no glyph list to bound. Skipping start > end also keeps the
      // length below from wrapping.
      if (offset == 0 || start > end) continue;
      // The glyph ids of this segment are read from beside its range offset.
      if (!cmap.has(range_offsets + s * 2 + offset, (end - start + 1) * 2))
        return fail("a character map's glyph list runs past the cmap table");
    }
    return true;
  }

  bool kerning() { return kern_table() && gpos_pairs(); }

  bool kern_table() {
    if (!kern_.found) return true;
    Span k = kern_.span;
    if (!k.has(0, 12)) return fail("the kern table is short");
    if (k.u16(2) < 1 || k.u16(8) != 1) return true;  // a form the rasteriser does not read
    return k.has(18, size_t(k.u16(10)) * 6) || fail("the kern table is short");
  }

  // What the rasteriser reads of GPOS: the lookup list and the pair adjustments in it.
  bool gpos_pairs() {
    if (!gpos_.found) return true;
    Span t = gpos_.span;
    if (!t.has(0, 10)) return fail("the GPOS table is short");
    if (t.u16(0) != 1 || t.u16(2) != 0) return true;  // a version it ignores
    size_t list = t.u16(8);
    if (!t.has(list, 2) || !t.has(list + 2, size_t(t.u16(list)) * 2)) return bad_gpos();
    for (size_t i = 0, n = t.u16(list); i < n; ++i) {
      // Offsets nest: a lookup counts from the lookup list, and a subtable from its lookup.
      size_t lookup = list + t.u16(list + 2 + i * 2);
      if (!t.has(lookup, 6)) return bad_gpos();
      size_t subtables = t.u16(lookup + 4);
      if (!t.has(lookup + 6, subtables * 2)) return bad_gpos();
      if (t.u16(lookup) != 2) continue;  // only pair adjustments are read
      for (size_t s = 0; s < subtables; ++s)
        if (!pair_adjustment(lookup + t.u16(lookup + 6 + s * 2))) return false;
    }
    return true;
  }

  bool bad_gpos() { return fail("the GPOS table's lookups run past it"); }

  bool pair_adjustment(size_t at) {
    Span t = gpos_.span;
    if (!t.has(at, 4)) return bad_gpos();
    size_t coverage_max = 0;
    if (!coverage(at + t.u16(at + 2), coverage_max)) return false;
    uint16_t format = t.u16(at);
    if (format != 1 && format != 2) return true;
    if (!t.has(at, 8)) return bad_gpos();
    if (t.u16(at + 4) != 4 || t.u16(at + 6) != 0) return true;  // value formats it ignores
    if (format == 1) {
      if (!t.has(at, 10)) return bad_gpos();
      size_t sets = t.u16(at + 8);
      // The set of a covered glyph is looked up before its index is checked against the count.
      if (coverage_max != NOTHING_COVERED && coverage_max >= sets) return bad_gpos();
      if (!t.has(at + 10, sets * 2)) return bad_gpos();
      for (size_t i = 0; i < sets; ++i) {
        size_t set = at + t.u16(at + 10 + i * 2);
        // A set is a count followed by 4-byte pairs, a second glyph and one 2-byte value. That
        // size holds only because other value formats were turned away above.
        if (!t.has(set, 2) || !t.has(set + 2, size_t(t.u16(set)) * 4)) return bad_gpos();
      }
      return true;
    }
    if (!t.has(at, 16)) return bad_gpos();
    if (!class_def(at + t.u16(at + 8)) || !class_def(at + t.u16(at + 10))) return false;
    // One 2-byte value for each pair of classes: 10 first classes by 12 second ones take 240
    // bytes.
    size_t records = size_t(t.u16(at + 12)) * t.u16(at + 14) * 2;
    return t.has(at + 16, records) || bad_gpos();
  }

  static constexpr size_t NOTHING_COVERED = size_t(-1);

  // A coverage table, and the largest index it gives a glyph.
  bool coverage(size_t at, size_t& max_index) {
    Span t = gpos_.span;
    max_index = NOTHING_COVERED;
    if (!t.has(at, 2)) return bad_gpos();
    uint16_t format = t.u16(at);
    if (format != 1 && format != 2) return true;  // never matches
    if (!t.has(at, 4)) return bad_gpos();
    size_t count = t.u16(at + 2);
    if (format == 1) {
      if (!t.has(at + 4, count * 2)) return bad_gpos();
      if (count) max_index = count - 1;
      return true;
    }
    if (!t.has(at + 4, count * 6)) return bad_gpos();
    for (size_t i = 0; i < count; ++i) {
      size_t rec = at + 4 + i * 6;
      size_t start = t.u16(rec), end = t.u16(rec + 2), first = t.u16(rec + 4);
      if (end < start) continue;
      // Indices run on through a range: glyphs 20 to 29 with first 5 get 5 to 14, so the caller
      // needs at least 15 sets.
      size_t last = first + (end - start);
      if (max_index == NOTHING_COVERED || last > max_index) max_index = last;
    }
    return true;
  }

  bool class_def(size_t at) {
    Span t = gpos_.span;
    if (!t.has(at, 2)) return bad_gpos();
    switch (t.u16(at)) {
      case 1:
        return (t.has(at, 6) && t.has(at + 6, size_t(t.u16(at + 4)) * 2)) || bad_gpos();
      case 2:
        return (t.has(at, 4) && t.has(at + 4, size_t(t.u16(at + 2)) * 6)) || bad_gpos();
      default:
        return true;
    }
  }

  static constexpr int MAX_COMPOSITE_DEPTH = 16;

  struct Dir {
    // Four bytes without a closing zero, so it is compared and printed with an explicit length.
    char tag[4];
    size_t offset, length;
  };
  struct Part {
    size_t glyph, part;
    bool operator<(const Part& o) const { return glyph < o.glyph; }
  };

  Span file_;
  std::vector<Dir> dir_;
  Table head_, hhea_, maxp_, hmtx_, loca_, glyf_, cmap_, kern_, gpos_;
  int loca_long_ = 0;
  size_t glyph_count_ = 0;
  std::vector<size_t> offsets_;
  std::vector<Part> parts_;  // in glyph order, as outline() walks them
  std::vector<uint8_t> state_;
  std::string fault_;
};

}  // namespace

std::string check_truetype_font(const uint8_t* data, size_t size) {
  return FontChecker(data, size).run();
}

}  // namespace eng
