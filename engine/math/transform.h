#pragma once
// Rotation/scale (Basis) and placement (Transform) in 3D, plus a 4x4 matrix for projection.
#include <array>

#include "engine/math/vec.h"

namespace eng {

// 3x3 matrix stored as three columns: the images of the x, y and z axes.
struct Basis {
  Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};

  constexpr Vec3 operator*(Vec3 v) const { return x * v.x + y * v.y + z * v.z; }
  constexpr Basis operator*(const Basis& o) const {
    return {*this * o.x, *this * o.y, *this * o.z};
  }
  Basis transposed() const { return {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}}; }
  double determinant() const { return x.dot(y.cross(z)); }
  Basis inverse() const;
  Vec3 scale() const { return {x.length(), y.length(), z.length()}; }
  Basis orthonormalized() const;

  static Basis rotation_x(double a);
  static Basis rotation_y(double a);
  static Basis rotation_z(double a);
  static Basis scaling(Vec3 s) { return {{s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}}; }
  // Yaw about y, then pitch about the own x axis, then roll about the own z axis.
  static Basis from_euler(Vec3 pitch_yaw_roll);
  // Inverse of from_euler for a pure rotation: (pitch, yaw, roll).
  Vec3 to_euler() const;
  // Basis whose -z points along dir, with up as close to +y as possible.
  static Basis looking_at(Vec3 dir, Vec3 up = {0, 1, 0});
};

struct Transform {
  Basis basis;
  Vec3 origin;

  constexpr Vec3 operator*(Vec3 p) const { return basis * p + origin; }
  Transform operator*(const Transform& o) const {
    return {basis * o.basis, basis * o.origin + origin};
  }
  Transform inverse() const;
  Vec3 apply_direction(Vec3 d) const { return basis * d; }
};

// Column-major 4x4 float matrix, as OpenGL takes it.
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const;
  Vec4 operator*(Vec4 v) const;

  static Mat4 from_transform(const Transform& t);
  static Mat4 perspective(double fov_y_rad, double aspect, double near, double far);
  static Mat4 orthographic(double left, double right, double bottom, double top, double near,
                           double far);
  Mat4 inverse() const;
};

}  // namespace eng
