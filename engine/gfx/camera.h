#pragma once
// The view into the scene: a Node3D looking down its -z axis with +y up. It knows the viewport
// size (logical window pixels), which the window keeps up to date, so screen-space questions work
// headless too.
#include "engine/core/node3d.h"
#include "engine/math/transform.h"

namespace eng {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
};

class Camera : public Node3D {
 public:
  explicit Camera(std::string name = {}) : Node3D(std::move(name)) {}

  double fov = 75;  // vertical field of view, degrees
  double near = 0.05;
  double far = 100;
  // The renderer uses the current camera (the first camera in the tree when none is current).
  bool current = false;

  void set_viewport_size(Vec2 size) { viewport_ = size; }
  Vec2 viewport_size() const { return viewport_; }

  // Stands at eye looking at target, with up as close to +y as possible.
  void look_at_from(Vec3 eye, Vec3 target, Vec3 up = {0, 1, 0});

  // The ray through a screen point (pixels from the top left).
  Ray project_ray(Vec2 screen) const;
  Vec3 project_ray_origin(Vec2 screen) const { return project_ray(screen).origin; }
  Vec3 project_ray_normal(Vec2 screen) const { return project_ray(screen).direction; }
  // Screen point of a world point (pixels from the top left).
  Vec2 unproject_position(Vec3 world) const;
  // Whether a point lies less than `near` in front of the camera along its view direction.
  bool is_position_behind(Vec3 world) const;

  Mat4 view_matrix() const;
  Mat4 projection_matrix() const;  // uses the viewport's aspect

 protected:
  Camera(const Camera&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new Camera(*this));
  }

 private:
  Vec2 viewport_{1280, 720};
};

}  // namespace eng
