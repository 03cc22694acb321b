/*
 * Builds, combines and inverts rotations, placements and 4x4 projection matrices. Basis and
 * Transform work in doubles with column vectors, so in a product the right-hand factor acts first.
 * Mat4::from_transform narrows a placement to floats, ready to be multiplied with a perspective or
 * orthographic matrix. The view convention throughout is that -z points forward.
 */
#include "engine/math/transform.h"

#include <cmath>

namespace eng {

Basis Basis::inverse() const {
  double det = determinant();
  // A flattened basis has no inverse; the identity is returned instead of dividing by zero.
  if (det == 0) return {};
  // Rows of the inverse are the cross products of the columns.
  Vec3 r0 = y.cross(z) / det, r1 = z.cross(x) / det, r2 = x.cross(y) / det;
  return Basis{r0, r1, r2}.transposed();
}

// Gram-Schmidt: x keeps its direction, y loses its part along x, and z is rebuilt from both. The
// old z is ignored, so scale is dropped and a mirrored basis comes out right-handed.
Basis Basis::orthonormalized() const {
  Vec3 nx = x.normalized();
  Vec3 ny = (y - nx * nx.dot(y)).normalized();
  Vec3 nz = nx.cross(ny);
  return {nx, ny, nz};
}

// Each inner brace is a column, so the matrix reads transposed here. Positive angles turn y
// towards z.
Basis Basis::rotation_x(double a) {
  double c = std::cos(a), s = std::sin(a);
  return {{1, 0, 0}, {0, c, s}, {0, -s, c}};
}
Basis Basis::rotation_y(double a) {
  double c = std::cos(a), s = std::sin(a);
  return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}
Basis Basis::rotation_z(double a) {
  double c = std::cos(a), s = std::sin(a);
  return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}

Basis Basis::from_euler(Vec3 e) {
  // The rightmost factor reaches a vector first: roll, then pitch, then yaw about the fixed axes,
  // which equals yaw, pitch, roll about the object's own axes.
  return rotation_y(e.y) * rotation_x(e.x) * rotation_z(e.z);
}

Vec3 Basis::to_euler() const {
  // For R = Ry(yaw) Rx(pitch) Rz(roll): row 1 of R is (cos p sin r, cos p cos r, -sin p).
  double m12 = z.y;  // row 1, column 2
  // Rounding can push the entry just past 1, where asin would return NaN.
  double pitch = std::asin(clamp(-m12, -1.0, 1.0));
  double yaw, roll;
  if (std::abs(m12) < 0.999999) {
    yaw = std::atan2(z.x, z.z);
    roll = std::atan2(x.y, y.y);
  } else {  // gimbal lock: fold roll into yaw
    // With cos p near 0 both atan2 arguments above vanish, and yaw and roll turn about the same
    // line. Taking roll as 0 leaves x = (cos yaw, 0, -sin yaw), from which yaw is read.
    yaw = std::atan2(-x.z, x.x);
    roll = 0;
  }
  return {pitch, yaw, roll};
}

Basis Basis::looking_at(Vec3 dir, Vec3 up) {
  Vec3 back = (-dir).normalized();
  Vec3 right = up.cross(back);
  // With up parallel to dir the cross product vanishes, so the x axis steps in: looking down (0,
  // -1, 0) with the default up gives back (0, 1, 0) and right (0, 0, 1).
  if (right.length_squared() < 1e-12) right = Vec3{1, 0, 0}.cross(back);
  right = right.normalized();
  return {right, back.cross(right), back};
}

Transform Transform::inverse() const {
  Basis inv = basis.inverse();
  // Solving p = B * q + o for q gives inv * p - inv * o, hence the rotated, negated origin.
  return {inv, inv * (-origin)};
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
  double in[4] = {v.x, v.y, v.z, v.w}, out[4];
  for (int row = 0; row < 4; ++row) {
    out[row] = 0;
    for (int k = 0; k < 4; ++k) out[row] += at(row, k) * in[k];
  }
  return {out[0], out[1], out[2], out[3]};
}

Mat4 Mat4::from_transform(const Transform& t) {
  Mat4 r;
  const Vec3 cols[4] = {t.basis.x, t.basis.y, t.basis.z, t.origin};
  for (int c = 0; c < 4; ++c) {
    r.at(0, c) = float(cols[c].x);
    r.at(1, c) = float(cols[c].y);
    r.at(2, c) = float(cols[c].z);
    r.at(3, c) = c == 3 ? 1.f : 0.f;
  }
  return r;
}

Mat4 Mat4::perspective(double fov_y, double aspect, double n, double f) {
  Mat4 r;
  double t = 1.0 / std::tan(fov_y / 2);
  // Clears the identity that a new Mat4 starts with; w must come from -z alone, so the last
  // diagonal entry has to be 0.
  r.m = {};
  r.at(0, 0) = float(t / aspect);
  r.at(1, 1) = float(t);
  // Maps z = -n to depth -1 and z = -f to 1 after the divide by w. With n = 1, f = 3 the two
  // entries are -2 and -3: z = -3 gives 6 - 3 = 3 over w = 3.
  r.at(2, 2) = float((f + n) / (n - f));
  r.at(2, 3) = float(2 * f * n / (n - f));
  r.at(3, 2) = -1;
  return r;
}

Mat4 Mat4::orthographic(double l, double r_, double b, double t, double n, double f) {
  // Keeps the identity's last row, so w stays 1 and no perspective divide takes effect.
  Mat4 r;
  r.at(0, 0) = float(2 / (r_ - l));
  r.at(1, 1) = float(2 / (t - b));
  r.at(2, 2) = float(-2 / (f - n));
  r.at(0, 3) = float(-(r_ + l) / (r_ - l));
  r.at(1, 3) = float(-(t + b) / (t - b));
  r.at(2, 3) = float(-(f + n) / (f - n));
  return r;
}

Mat4 Mat4::inverse() const {
  // Gauss-Jordan on doubles; a singular matrix gives the identity.
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? at(r, c) : (c - 4 == r ? 1 : 0);
  for (int c = 0; c < 4; ++c) {
    int piv = c;
    // Picking the largest remaining entry as pivot limits rounding error and copes with a zero on
    // the diagonal.
    for (int r = c + 1; r < 4; ++r)
      if (std::abs(a[r][c]) > std::abs(a[piv][c])) piv = r;
    if (std::abs(a[piv][c]) < 1e-20) return {};
    for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[piv][k]);
    double d = a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] /= d;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      // Copied first because the loop below overwrites a[r][c] with 0.
      double f = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  Mat4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.at(r, c) = float(a[r][c + 4]);
  return out;
}

}  // namespace eng
