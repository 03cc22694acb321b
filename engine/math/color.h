/*
 * Holds a colour as four doubles and offers blending, shading and conversion between sRGB and
 * linear light. Results are computed from the components as stored and are not clamped, so sums
 * and scaling can leave the 0 to 1 range. A value does not record its encoding, so callers must
 * keep track of it between to_linear and to_srgb.
 */
#pragma once
// RGBA colour with components from 0 to 1, given in sRGB unless a function says linear.
#include <cmath>
#include <cstdint>

namespace eng {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(double r_, double g_, double b_, double a_ = 1.0) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;

  // 0xRRGGBB or 0xRRGGBBAA (has_alpha).
  static constexpr Color hex(uint32_t v, bool has_alpha = false) {
    // Shifts the RGB bytes up and fills in opaque alpha so that one decoding serves both forms:
    // 0xff8000 becomes 0xff8000ff, giving r 1, g 128/255, b 0, a 1.
    if (!has_alpha) v = (v << 8) | 0xff;
    return {((v >> 24) & 0xff) / 255.0, ((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0,
            (v & 0xff) / 255.0};
  }
  constexpr Color with_alpha(double alpha) const { return {r, g, b, alpha}; }
  // Darker by f (0..1), keeping alpha: the pressed look of a button.
  constexpr Color darkened(double f) const { return {r * (1 - f), g * (1 - f), b * (1 - f), a}; }
  // Moves each channel the fraction f of its way to 1: 0.2 with f 0.5 gives 0.6.
  constexpr Color lightened(double f) const {
    return {r + (1 - r) * f, g + (1 - g) * f, b + (1 - b) * f, a};
  }
  // Scales alpha too, unlike darkened, which keeps it.
  constexpr Color operator*(double s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }

  // The straight segment near zero also keeps negative input away from pow, which would give NaN
  // for it.
  static double srgb_to_linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  static double linear_to_srgb(double c) {
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
  }
  Color to_linear() const { return {srgb_to_linear(r), srgb_to_linear(g), srgb_to_linear(b), a}; }
  Color to_srgb() const { return {linear_to_srgb(r), linear_to_srgb(g), linear_to_srgb(b), a}; }
};

inline Color lerp(Color a, Color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace eng
