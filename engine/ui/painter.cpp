/*
 * Turns shapes and lines of text into triangles in one vertex list, divided into batches by font
 * and clip rectangle. Drawing code calls batch_for first, to continue or open a batch, and then
 * emit, which transforms each point to window pixels, applies the opacity and counts the vertex in
 * the last batch. The transform also sets aa_, the local width of one output pixel, from which
 * soft edges get their size. A frame starts with begin, which empties the lists and resets that
 * state.
 */
#include "engine/ui/painter.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
const float NO_PARAMS[4] = {0, 0, 0, 0};

double cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Needs a, b, c in the winding that signed_area counts as positive. Points on an edge count as
// inside, so a vertex that merely touches a candidate ear also blocks it.
bool inside_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  double d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
  return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// The offset that moves a corner by one unit away from both of its edges (a miter, limited so
// that sharp corners do not shoot out).
Vec2 miter(Vec2 n0, Vec2 n1) {
  Vec2 m = (n0 + n1).normalized();
  // Opposite normals, from a path that doubles straight back, cancel out and leave no direction to
  // use.
  if (m.length_squared() == 0) return n0;
  // k is the cosine of half the turn, and the result is 1 / k long: about 1.41 at a right angle.
  // The floor of 0.25 stops it at 4 units.
  double k = std::max(m.dot(n0), 0.25);
  return m / k;
}

// Points out of a polygon with positive signed_area: the edge from (0, 0) to (1, 0) gives (0, -1),
// which is up on screen.
Vec2 edge_normal(Vec2 a, Vec2 b) {
  Vec2 e = (b - a).normalized();
  return {e.y, -e.x};
}
}  // namespace

// Shoelace sum. With y downwards, clockwise on screen is positive: (0, 0), (1, 0), (1, 1) gives
// 0.5. An empty list gives 0.
double signed_area(const std::vector<Vec2>& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) s += cross(p[i], p[(i + 1) % p.size()]);
  return s / 2;
}

// Each pass cuts off one convex corner that has no other remaining vertex in its triangle, then
// drops that corner from v. n points give n - 2 triples of indices into p, even when the fan takes
// over early; fewer than 3 points give none.
std::vector<int> triangulate(const std::vector<Vec2>& p) {
  std::vector<int> out;
  int n = int(p.size());
  if (n < 3) return out;
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  // The corner and inside tests below assume positive winding, so the index order is turned round
  // and p stays as it is.
  if (signed_area(p) < 0) std::reverse(v.begin(), v.end());
  while (v.size() > 3) {
    bool clipped = false;
    for (size_t i = 0; i < v.size() && !clipped; ++i) {
      int a = v[(i + v.size() - 1) % v.size()], b = v[i], c = v[(i + 1) % v.size()];
      if (cross(p[b] - p[a], p[c] - p[b]) <= 0) continue;  // a reflex corner is no ear
      bool empty = true;
      for (int k : v)
        if (k != a && k != b && k != c && inside_triangle(p[k], p[a], p[b], p[c])) {
          empty = false;
          break;
        }
      if (!empty) continue;
      out.insert(out.end(), {a, b, c});
      v.erase(v.begin() + long(i));
      clipped = true;
    }
    if (!clipped) break;  // degenerate (collinear or crossing): cover the rest as a fan
  }
  // Also emits the last triangle of the normal case, when exactly three vertices are left.
  for (size_t i = 1; i + 1 < v.size(); ++i) out.insert(out.end(), {v[0], v[i], v[i + 1]});
  return out;
}

void Painter::begin(double pixel_scale) {
  vertices_.clear();
  batches_.clear();
  clips_.clear();
  opacity_ = 1;
  pixel_scale_ = pixel_scale > 0 ? pixel_scale : 1;
  // Must come after pixel_scale_ is set, because set_transform computes aa_ from it.
  set_transform({});
}

// Stores the intersection with the clip below it, so the top entry alone is the whole current clip
// and popping restores the previous one.
void Painter::push_clip(const Rect2& r) {
  clips_.push_back(clips_.empty() ? r : clips_.back().intersection(r));
}

void Painter::pop_clip() {
  if (!clips_.empty()) clips_.pop_back();
}

bool Painter::may_show(const Rect2& r) const {
  if (clips_.empty()) return true;
  const Rect2& c = clips_.back();
  return r.position.x < c.end().x && r.position.y < c.end().y && r.end().x > c.position.x &&
         r.end().y > c.position.y;
}

void Painter::set_transform(const Affine2& t) {
  transform_ = t;
  // A transform that doubles sizes on a content scale of 2 spans 4 output pixels per local pixel,
  // so aa_ is 0.25. A collapsed transform, with scale near 0, falls back to 1 instead of dividing
  // by it.
  double scale = t.scale_factor() * pixel_scale_;
  aa_ = scale > 1e-9 ? 1.0 / scale : 1.0;
}

// Only the last batch may be extended, which keeps the painting order. Clips are compared by
// value, so popping a clip and pushing an equal one does not split the run.
PaintBatch& Painter::batch_for(const std::shared_ptr<Font>& font) {
  bool clipped = !clips_.empty();
  Rect2 clip = clipped ? clips_.back() : Rect2{};
  if (!batches_.empty()) {
    PaintBatch& last = batches_.back();
    bool same_clip =
        last.clipped == clipped &&
        (!clipped || (last.clip.position == clip.position && last.clip.size == clip.size));
    // A run without a font can take on the first one that arrives, so a box and the text over it
    // share a batch. A second font starts a new batch.
    bool font_ok = !font || !last.font || last.font == font;
    if (same_clip && font_ok) {
      if (font) last.font = font;
      return last;
    }
  }
  PaintBatch b;
  b.first = vertices_.size();
  b.font = font;
  b.clipped = clipped;
  b.clip = clip;
  batches_.push_back(b);
  return batches_.back();
}

// Needs an open batch, since it counts into batches_.back(). Opacity scales only the alphas,
// because the colours are not premultiplied.
void Painter::emit(Vec2 local, Vec2 uv, Color c, Color c2, const float params[4], PaintMode mode) {
  Vec2 p = transform_.apply(local);
  UiVertex v{};
  v.x = float(p.x);
  v.y = float(p.y);
  v.u = float(uv.x);
  v.v = float(uv.y);
  const double o = opacity_;
  v.color[0] = float(c.r), v.color[1] = float(c.g), v.color[2] = float(c.b);
  v.color[3] = float(c.a * o);
  v.color2[0] = float(c2.r), v.color2[1] = float(c2.g), v.color2[2] = float(c2.b);
  v.color2[3] = float(c2.a * o);
  for (int i = 0; i < 4; ++i) v.params[i] = params[i];
  v.mode = float(int(mode));
  v.aa = float(aa());
  vertices_.push_back(v);
  batches_.back().count++;
}

// Passes each corner's offset from the box's centre as uv, in local pixels, so the shader can
// measure its distance to the outline.
void Painter::box_quad(const Rect2& q, Vec2 center, Color c, Color c2, const float params[4],
                       PaintMode mode) {
  batch_for(nullptr);
  Vec2 a = q.position, b = q.end();
  Vec2 corners[6] = {a, {b.x, a.y}, b, a, b, {a.x, b.y}};
  for (Vec2 k : corners) emit(k, k - center, c, c2, params, mode);
}

void Painter::draw_style_box(const StyleBox& s, const Rect2& r) {
  if (r.size.x <= 0 || r.size.y <= 0) return;
  // Quads reach two output pixels past the shape, leaving room for the soft edge outside it.
  const double edge = 2 * aa();
  const float hw = float(r.size.x / 2), hh = float(r.size.y / 2);
  // A 100 by 20 box asking for radius 50 gets 10, half its shorter side.
  const float radius = float(std::min(s.corner_radius, std::min(r.size.x, r.size.y) / 2));
  // Painted before the box so that the box covers it. An offset alone is enough for a shadow,
  // which then fades over one output pixel.
  if (s.shadow_color.a > 0 && (s.shadow_size > 0 || s.shadow_offset.length_squared() > 0)) {
    Rect2 sr{r.position + s.shadow_offset, r.size};
    float soft = float(std::max(s.shadow_size, aa()));
    const float params[4] = {hw, hh, radius, soft};
    box_quad(sr.grown(soft + edge), sr.center(), s.shadow_color, {}, params, PaintMode::SHADOW);
  }
  bool border = s.border_width > 0 && s.border_color.a > 0;
  if (s.bg_color.a <= 0 && !border) return;
  const float params[4] = {hw, hh, radius, border ? float(s.border_width) : 0.0f};
  box_quad(r.grown(edge), r.center(), s.bg_color, s.border_color, params, PaintMode::BOX);
}

void Painter::fill_rect(const Rect2& r, Color c) {
  StyleBox s;
  s.bg_color = c;
  draw_style_box(s, r);
}

void Painter::fill_rect_gradient(const Rect2& r, Color top, Color bottom) {
  batch_for(nullptr);
  Vec2 a = r.position, b = r.end();
  Vec2 corners[6] = {a, {b.x, a.y}, b, a, b, {a.x, b.y}};
  // The exact comparison works because the corners copy a.y unchanged. Blending between the top
  // and bottom vertices makes the gradient.
  for (Vec2 k : corners) emit(k, {}, k.y == a.y ? top : bottom, {}, NO_PARAMS, PaintMode::SOLID);
}

void Painter::fill_circle(Vec2 center, double radius, Color c) {
  if (radius <= 0) return;
  StyleBox s;
  s.bg_color = c;
  s.corner_radius = radius;
  draw_style_box(s, {center - Vec2{radius, radius}, {2 * radius, 2 * radius}});
}

void Painter::fill_polygon(const std::vector<Vec2>& pts, Color c) {
  if (pts.size() < 3) return;
  batch_for(nullptr);
  for (int i : triangulate(pts)) emit(pts[size_t(i)], {}, c, {}, NO_PARAMS, PaintMode::SOLID);
  // The fringe lies outside the outline, so the fill keeps its full size.
  emit_fringe(pts, c);
}

// A band one output pixel wide around the polygon that fades to transparent: the smooth edge.
void Painter::emit_fringe(const std::vector<Vec2>& pts, Color c) {
  size_t n = pts.size();
  // Turns the normals outwards for either winding.
  double sign = signed_area(pts) >= 0 ? 1 : -1;
  std::vector<Vec2> offsets(n);
  for (size_t i = 0; i < n; ++i) {
    Vec2 prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
    // One offset per vertex is shared by the two bands that meet there, so they join without a
    // gap.
    offsets[i] = miter(edge_normal(prev, cur) * sign, edge_normal(cur, next) * sign) * aa();
  }
  Color clear = c.with_alpha(0);
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    Vec2 a = pts[i], b = pts[j], ao = pts[i] + offsets[i], bo = pts[j] + offsets[j];
    emit(a, {}, c, {}, NO_PARAMS, PaintMode::SOLID);
    emit(b, {}, c, {}, NO_PARAMS, PaintMode::SOLID);
    emit(bo, {}, clear, {}, NO_PARAMS, PaintMode::SOLID);
    emit(a, {}, c, {}, NO_PARAMS, PaintMode::SOLID);
    emit(bo, {}, clear, {}, NO_PARAMS, PaintMode::SOLID);
    emit(ao, {}, clear, {}, NO_PARAMS, PaintMode::SOLID);
  }
}

void Painter::draw_polyline(const std::vector<Vec2>& pts, Color c, double width, bool closed) {
  size_t n = pts.size();
  if (n < 2 || width <= 0) return;
  // Closing two points would draw the same segment twice.
  if (n == 2) closed = false;
  batch_for(nullptr);
  std::vector<Vec2> normals(n);  // one per vertex: the miter of the segments meeting there
  for (size_t i = 0; i < n; ++i) {
    bool first = i == 0 && !closed, last = i == n - 1 && !closed;
    Vec2 prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
    if (first)
      normals[i] = edge_normal(cur, next);
    else if (last)
      normals[i] = edge_normal(prev, cur);
    else
      normals[i] = miter(edge_normal(prev, cur), edge_normal(cur, next));
  }
  const double hw = width / 2, fade = aa();
  Color clear = c.with_alpha(0);
  // Emits a quad along one segment between two signed distances from its centre line, coloured ca
  // at the first and cb at the second.
  auto band = [&](Vec2 a, Vec2 b, Vec2 na, Vec2 nb, double from, double to, Color ca, Color cb) {
    Vec2 a0 = a + na * from, b0 = b + nb * from, a1 = a + na * to, b1 = b + nb * to;
    emit(a0, {}, ca, {}, NO_PARAMS, PaintMode::SOLID);
    emit(b0, {}, ca, {}, NO_PARAMS, PaintMode::SOLID);
    emit(b1, {}, cb, {}, NO_PARAMS, PaintMode::SOLID);
    emit(a0, {}, ca, {}, NO_PARAMS, PaintMode::SOLID);
    emit(b1, {}, cb, {}, NO_PARAMS, PaintMode::SOLID);
    emit(a1, {}, cb, {}, NO_PARAMS, PaintMode::SOLID);
  };
  size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    size_t j = (i + 1) % n;
    // A width of 4 with aa() of 1 gives a solid core from -2 to 2 and fades reaching -3 and 3.
    band(pts[i], pts[j], normals[i], normals[j], -hw, hw, c, c);
    band(pts[i], pts[j], normals[i], normals[j], hw, hw + fade, c, clear);
    band(pts[i], pts[j], normals[i], normals[j], -hw, -hw - fade, c, clear);
  }
}

void Painter::draw_text(const std::shared_ptr<Font>& font, Vec2 origin, std::string_view text,
                        double size, Color color, double outline, Color outline_color) {
  if (!font || text.empty() || size <= 0) return;
  glyphs_.clear();
  font->layout_text(text, size, origin, glyphs_);
  // Leaves before batch_for, so text that lays out to no glyphs opens no batch.
  if (glyphs_.empty()) return;
  batch_for(font);
  // The outline is centred on the glyph edge, so half of it lies outside. The cap leaves one
  // output pixel of the font's outline range for the soft edge; it can fall below 0, hence the max
  // in params.
  double half_outline = std::min(outline / 2, Font::max_outline(size) / 2 - aa());
  const float params[4] = {float(Font::distance_range(size)), float(std::max(0.0, half_outline)), 0,
                           0};
  auto quads = [&](Color c, PaintMode mode) {
    for (const GlyphQuad& q : glyphs_) {
      Vec2 a = q.p0, b = q.p1;
      Vec2 corners[6] = {a, {b.x, a.y}, b, a, b, {a.x, b.y}};
      Vec2 uvs[6] = {q.uv0, {q.uv1.x, q.uv0.y}, q.uv1, q.uv0, q.uv1, {q.uv0.x, q.uv1.y}};
      for (int k = 0; k < 6; ++k) emit(corners[k], uvs[k], c, {}, params, mode);
    }
  };
  // A separate pass for the whole line keeps one glyph's outline from covering its neighbour's
  // fill.
  if (outline > 0 && outline_color.a > 0) quads(outline_color, PaintMode::TEXT_OUTLINE);
  quads(color, PaintMode::TEXT);
}

}  // namespace eng
