/*
 * Turns position, Euler rotation and scale into transforms and caches the world transform. Setters
 * mark the node and its Node3D descendants dirty; the next read of world_transform rebuilds the
 * cache from the nearest Node3D ancestor down. World setters convert into that ancestor's space
 * and store local values.
 */
#include "engine/core/node3d.h"

#include <cmath>

namespace eng {

Node3D* Node3D::parent3d() const {
  for (Node* p = parent(); p; p = p->parent())
    if (auto* n = dynamic_cast<Node3D*>(p)) return n;
  return nullptr;
}

bool Node3D::visible_in_tree() const {
  for (const Node3D* n = this; n; n = n->parent3d())
    if (!n->visible_) return false;
  return true;
}

Transform Node3D::local_transform() const {
  // Scaling applies first, along the node's own axes, then rotation.
  Basis b = Basis::from_euler(rotation_) * Basis::scaling(scale_);
  return {b, position_};
}

void Node3D::set_local_transform(const Transform& t) {
  position_ = t.origin;
  scale_ = t.basis.scale();
  Basis r = t.basis;
  // Dividing out the scale leaves the rotation for to_euler; a zero axis is left as it is to avoid
  // dividing by zero.
  if (scale_.x != 0) r.x = r.x / scale_.x;
  if (scale_.y != 0) r.y = r.y / scale_.y;
  if (scale_.z != 0) r.z = r.z / scale_.z;
  rotation_ = r.to_euler();
  dirty();
}

const Transform& Node3D::world_transform() const {
  if (world_dirty_) {
    Node3D* p = parent3d();
    world_ = p ? p->world_transform() * local_transform() : local_transform();
    world_dirty_ = false;
  }
  return world_;
}

void Node3D::set_world_transform(const Transform& t) {
  Node3D* p = parent3d();
  set_local_transform(p ? p->world_transform().inverse() * t : t);
}

void Node3D::set_world_position(Vec3 p) {
  Node3D* par = parent3d();
  set_position(par ? par->world_transform().inverse() * p : p);
}

// Heading 0 faces -z, and a quarter turn (pi/2) faces -x.
Vec3 Node3D::facing(double h) {
  return {-std::sin(h), 0.0, -std::cos(h)};
}

void Node3D::look_at(Vec3 target, Vec3 up) {
  Vec3 from = world_position();
  Vec3 dir = target - from;
  // Closer than 1e-9 there is no usable direction, so the rotation stays.
  if (dir.length_squared() < 1e-18) return;
  Transform t{Basis::looking_at(dir, up) * Basis::scaling(scale_), from};
  set_world_transform(t);
}

void Node3D::dirty() {
  // This relies on a dirty node having dirty descendants, which world_transform respects by
  // refreshing ancestors before the node itself.
  if (world_dirty_) return;  // descendants were marked when this one was
  world_dirty_ = true;
  // Descendants' world transforms depend on this one, through plain nodes too.
  struct Walk {
    static void mark(Node* n) {
      for (size_t i = 0; i < n->child_count(); ++i) {
        Node* c = n->child(i);
        if (auto* c3 = dynamic_cast<Node3D*>(c)) {
          if (!c3->world_dirty_) {
            c3->world_dirty_ = true;
            mark(c3);
          }
        } else {
          mark(c);
        }
      }
    }
  };
  Walk::mark(this);
}

}  // namespace eng
