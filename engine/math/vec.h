/*
 * Supplies the angle constants, scalar helpers and vector types that the easing and transform code
 * compute with. Operators return new values, except the compound assignments, which change the
 * left side and return it. Equality is exact, component by component, so computed results are
 * better compared through a distance. The lerp overloads share one formula and do not clamp t.
 */
#pragma once
// Small value types for 2D/3D math. Plain structs, no hidden state.
#include <cmath>

namespace eng {

constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2.0 * PI;

inline double deg_to_rad(double d) {
  return d * PI / 180.0;
}
inline double rad_to_deg(double r) {
  return r * 180.0 / PI;
}
// Expects lo <= hi. NaN fails both comparisons and is passed through.
inline double clamp(double v, double lo, double hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
// A t outside 0 to 1 extrapolates: from 10 to 20, t = 1.5 gives 25.
inline double lerp(double a, double b, double t) {
  return a + (b - a) * t;
}

struct Vec2 {
  double x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(double s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vec2& operator*=(double s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  constexpr double dot(Vec2 o) const { return x * o.x + y * o.y; }
  double length() const { return std::sqrt(x * x + y * y); }
  // Avoids the square root, which is enough for comparing lengths as long as the limit is squared
  // too.
  constexpr double length_squared() const { return x * x + y * y; }
  // A zero vector has no direction and comes back as zero, since dividing by its length would give
  // NaN. Callers that need a unit vector must handle that case.
  Vec2 normalized() const {
    double l = length();
    return l > 0 ? Vec2{x / l, y / l} : Vec2{};
  }
  double distance_to(Vec2 o) const { return (*this - o).length(); }
};

struct Vec3 {
  double x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  // Multiplies component by component, as for a scale per axis; dot and cross are the other
  // products.
  constexpr Vec3 operator*(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  constexpr Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr double dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
  // Right-handed: x cross y is z. Swapping the operands flips the sign, so the order matters to
  // callers that build axes from it.
  constexpr Vec3 cross(Vec3 o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr double length_squared() const { return x * x + y * y + z * z; }
  Vec3 normalized() const {
    double l = length();
    return l > 0 ? Vec3{x / l, y / l, z / l} : Vec3{};
  }
  double distance_to(Vec3 o) const { return (*this - o).length(); }
  // The point on the table seen from above.
  constexpr Vec2 xz() const { return {x, z}; }
};

// Lets the scalar stand on the left as well, which a member operator cannot do.
inline constexpr Vec3 operator*(double s, Vec3 v) {
  return v * s;
}
inline constexpr Vec2 operator*(double s, Vec2 v) {
  return v * s;
}

struct Vec4 {
  double x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Under Mat4::from_transform, w = 1 makes v a point that the origin moves, while w = 0 makes it
  // a direction that only the basis turns.
  constexpr Vec4(Vec3 v, double w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
  // Drops w without dividing by it; a projected point needs the divide done separately.
  constexpr Vec3 xyz() const { return {x, y, z}; }
  constexpr bool operator==(const Vec4&) const = default;
};

inline Vec2 lerp(Vec2 a, Vec2 b, double t) {
  return a + (b - a) * t;
}
inline Vec3 lerp(Vec3 a, Vec3 b, double t) {
  return a + (b - a) * t;
}
inline Vec4 lerp(Vec4 a, Vec4 b, double t) {
  // Vec4 has no arithmetic operators, so each component goes through the scalar overload.
  return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), lerp(a.w, b.w, t)};
}

}  // namespace eng
