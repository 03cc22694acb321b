#pragma once
// A node with a placement in 3D: position, rotation (yaw about y, then pitch about the own x
// axis, then roll about the own z axis), scale, visibility, and its world transform. The
// placement is relative to the nearest Node3D ancestor.
#include "engine/core/node.h"
#include "engine/math/transform.h"

namespace eng {

class Node3D : public Node {
 public:
  explicit Node3D(std::string name = {}) : Node(std::move(name)) {}

  Vec3 position() const { return position_; }
  void set_position(Vec3 p) {
    position_ = p;
    dirty();
  }
  // (pitch, yaw, roll) in radians.
  Vec3 rotation() const { return rotation_; }
  void set_rotation(Vec3 r) {
    rotation_ = r;
    dirty();
  }
  double yaw() const { return rotation_.y; }
  void set_yaw(double h) {
    rotation_.y = h;
    dirty();
  }
  double pitch() const { return rotation_.x; }
  void set_pitch(double p) {
    rotation_.x = p;
    dirty();
  }
  double roll() const { return rotation_.z; }
  void set_roll(double r) {
    rotation_.z = r;
    dirty();
  }
  Vec3 scale() const { return scale_; }
  void set_scale(Vec3 s) {
    scale_ = s;
    dirty();
  }
  void set_uniform_scale(double s) { set_scale({s, s, s}); }

  // Hidden nodes and their children are not drawn.
  bool visible() const { return visible_; }
  void set_visible(bool v) { visible_ = v; }
  bool visible_in_tree() const;

  Transform local_transform() const;
  void set_local_transform(const Transform& t);
  const Transform& world_transform() const;
  void set_world_transform(const Transform& t);
  Vec3 world_position() const { return world_transform().origin; }
  void set_world_position(Vec3 p);

  // The facing direction for a heading h: (-sin h, 0, -cos h).
  static Vec3 facing(double heading);
  Vec3 forward() const { return facing(rotation_.y); }
  // Turns so that -z points at target, with +y up.
  void look_at(Vec3 target, Vec3 up = {0, 1, 0});

  Node3D* parent3d() const;

 protected:
  Node3D(const Node3D&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new Node3D(*this));
  }
  void remember_world_placement() override { kept_world_ = world_transform(); }
  void restore_world_placement() override { set_world_transform(kept_world_); }
  void parent_changed() override { dirty(); }

 private:
  void dirty();

  Vec3 position_, rotation_, scale_{1, 1, 1};
  bool visible_ = true;
  mutable Transform world_;
  mutable bool world_dirty_ = true;
  Transform kept_world_;
};

}  // namespace eng
