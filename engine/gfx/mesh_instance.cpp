/*
 * Picks the material each surface draws with, through lookups that return null when they have
 * nothing so the next can be tried, and derives world bounds from the mesh's own box.
 */
#include "engine/gfx/mesh_instance.h"

namespace eng {

const std::shared_ptr<Material>& default_material() {
  // One instance is shared by every caller, so editing it changes all surfaces that fall back to
  // it.
  static const std::shared_ptr<Material> m = std::make_shared<StandardMaterial>();
  return m;
}

void MeshInstance::set_surface_material(size_t surface, std::shared_ptr<Material> m) {
  // Slots skipped by growing hold null, which reads as no override.
  if (surface >= surface_overrides_.size()) surface_overrides_.resize(surface + 1);
  surface_overrides_[surface] = std::move(m);
}

std::shared_ptr<Material> MeshInstance::surface_material(size_t surface) const {
  return surface < surface_overrides_.size() ? surface_overrides_[surface] : nullptr;
}

std::shared_ptr<Material> MeshInstance::mesh_material(size_t surface) const {
  if (!mesh_ || surface >= mesh_->surfaces.size()) return nullptr;
  return mesh_->surfaces[surface].material;
}

std::shared_ptr<Material> MeshInstance::active_material(size_t surface) const {
  if (material_override) return material_override;
  if (auto m = surface_material(surface)) return m;
  if (auto m = mesh_material(surface)) return m;
  return default_material();
}

Aabb MeshInstance::world_bounds() const {
  Aabb out;
  if (!mesh_) return out;
  Aabb local = mesh_->bounds();
  if (local.empty) return out;
  const Transform& t = world_transform();
  // The bits of i pick a corner: 5 (binary 101) is max x, min y, max z. Rotation can make any of
  // the eight outermost.
  for (int i = 0; i < 8; ++i) {
    Vec3 c{i & 1 ? local.max.x : local.min.x, i & 2 ? local.max.y : local.min.y,
           i & 4 ? local.max.z : local.min.z};
    out.expand(t * c);
  }
  return out;
}

void mark_still(Node& root) {
  if (auto* mi = dynamic_cast<MeshInstance*>(&root)) mi->still = true;
  for (size_t i = 0; i < root.child_count(); ++i) mark_still(*root.child(i));
}

}  // namespace eng
