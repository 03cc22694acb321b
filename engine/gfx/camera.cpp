/*
 * Places a perspective camera and converts between world space and its viewport's pixels.
 * project_ray and unproject_position share one mapping, run in opposite directions, so a change to
 * either belongs in both.
 */
#include "engine/gfx/camera.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Camera::look_at_from(Vec3 eye, Vec3 target, Vec3 up) {
  Transform t;
  t.origin = eye;
  Vec3 dir = target - eye;
  // With eye equal to target there is no direction to look along, so the camera gets the identity
  // basis.
  t.basis = dir.length_squared() > 0 ? Basis::looking_at(dir, up) : Basis{};
  set_world_transform(t);
}

Mat4 Camera::view_matrix() const {
  return Mat4::from_transform(world_transform().inverse());
}

Mat4 Camera::projection_matrix() const {
  double aspect = viewport_.x / std::max(1.0, viewport_.y);
  return Mat4::perspective(deg_to_rad(fov), aspect, near, far);
}

Ray Camera::project_ray(Vec2 screen) const {
  // Normalised device coordinates of the point, then a direction on the near plane.
  double w = std::max(1.0, viewport_.x), h = std::max(1.0, viewport_.y);
  double nx = 2 * screen.x / w - 1, ny = 1 - 2 * screen.y / h;
  double ty = std::tan(deg_to_rad(fov) * 0.5);
  // The centre of a 1280 by 720 viewport, (640, 360), gives (0, 0, -1), straight ahead.
  Vec3 local{nx * ty * (w / h), ny * ty, -1};
  const Transform& t = world_transform();
  Vec3 dir = t.basis.orthonormalized() * local;
  return {t.origin, dir.normalized()};
}

Vec2 Camera::unproject_position(Vec3 world) const {
  Vec3 local = world_transform().inverse() * world;
  double w = std::max(1.0, viewport_.x), h = std::max(1.0, viewport_.y);
  double ty = std::tan(deg_to_rad(fov) * 0.5);
  double depth = -local.z;
  // Keeps the division finite in the camera's own plane.
  if (std::abs(depth) < 1e-12) depth = depth < 0 ? -1e-12 : 1e-12;
  double nx = local.x / (depth * ty * (w / h)), ny = local.y / (depth * ty);
  return {(nx + 1) * 0.5 * w, (1 - ny) * 0.5 * h};
}

bool Camera::is_position_behind(Vec3 world) const {
  const Transform& t = world_transform();
  Vec3 forward = -(t.basis.z.normalized());
  return (world - t.origin).dot(forward) < near;
}

}  // namespace eng
