#pragma once
// 2D rectangles and affine transforms for the interface (pixels, y downwards).
#include <algorithm>
#include <cmath>

#include "engine/math/vec.h"

namespace eng {

struct Rect2 {
  Vec2 position, size;
  Vec2 end() const { return position + size; }
  Vec2 center() const { return position + size * 0.5; }
  bool has_point(Vec2 p) const {
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
           p.y < position.y + size.y;
  }
  Rect2 grown(double by) const { return {position - Vec2{by, by}, size + Vec2{2 * by, 2 * by}}; }
  Rect2 intersection(const Rect2& o) const {
    Vec2 a{std::max(position.x, o.position.x), std::max(position.y, o.position.y)};
    Vec2 b{std::min(end().x, o.end().x), std::min(end().y, o.end().y)};
    return {a, {std::max(0.0, b.x - a.x), std::max(0.0, b.y - a.y)}};
  }
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Affine2 {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 operator*(const Affine2& o) const {  // o first, then this
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Affine2 inverse() const {
    double det = a * d - b * c;
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // How many target pixels one local pixel spans (the mean of the two axes' stretch).
  double scale_factor() const { return std::sqrt(std::abs(a * d - b * c)); }
  bool axis_aligned() const { return b == 0 && c == 0; }

  static Affine2 translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2 rotation(double r) {
    double cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }
};

}  // namespace eng
