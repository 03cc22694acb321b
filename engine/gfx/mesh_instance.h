#pragma once
// A mesh placed in the scene. Each surface draws with, in order of preference: the instance's
// material override, its per-surface override, the mesh surface's own material, a default white
// lit material. An extra pass material draws over every surface again (outlines, silhouettes).
#include <memory>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"

namespace eng {

class MeshInstance : public Node3D {
 public:
  explicit MeshInstance(std::string name = {}, std::shared_ptr<Mesh> mesh = nullptr)
      : Node3D(std::move(name)), mesh_(std::move(mesh)) {}

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void set_mesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }
  size_t surface_count() const { return mesh_ ? mesh_->surfaces.size() : 0; }

  // Per-surface overrides (null clears one).
  void set_surface_material(size_t surface, std::shared_ptr<Material> m);
  std::shared_ptr<Material> surface_material(size_t surface) const;
  // The surface's own material in the mesh (may be null).
  std::shared_ptr<Material> mesh_material(size_t surface) const;
  // What a surface is drawn with (never null).
  std::shared_ptr<Material> active_material(size_t surface) const;

  // Replaces every surface's material (null clears).
  std::shared_ptr<Material> material_override;
  // Drawn over every surface after its own material.
  std::shared_ptr<Material> extra_pass;
  bool cast_shadow = true;
  // Never moves nor changes: its shadow is kept between frames while the light's view holds.
  bool still = false;

  Aabb world_bounds() const;

 protected:
  MeshInstance(const MeshInstance&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new MeshInstance(*this));
  }

 private:
  std::shared_ptr<Mesh> mesh_;
  std::vector<std::shared_ptr<Material>> surface_overrides_;
};

// Marks every mesh instance under root (root included) still: for models that never move.
void mark_still(Node& root);

// The lit white material used where nothing else is set.
const std::shared_ptr<Material>& default_material();

}  // namespace eng
