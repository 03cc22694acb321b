#include "engine/gfx/mesh_merge.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_instance.h"

namespace eng {

namespace {

// What makes two surfaces draw alike. Flat-shaded surfaces (no normals) stay apart from
// smooth ones: the upload treats a surface as one or the other.
using LookKey = std::tuple<Material*, Material*, bool, bool>;

struct Group {
  std::shared_ptr<Material> material, extra_pass;
  bool cast_shadow = true;
  Surface merged;
  bool any_colors = false, any_uvs = false;
};

bool still_drawable(const MeshInstance& mi) {
  if (!mi.mesh() || mi.mesh()->surfaces.empty()) return false;
  for (size_t i = 0; i < mi.surface_count(); ++i) {
    auto* st = dynamic_cast<StandardMaterial*>(mi.active_material(i).get());
    if (!st || st->transparent() || st->only_where_hidden) return false;
  }
  if (mi.extra_pass && mi.extra_pass->transparent()) return false;
  return true;
}

// Appends a surface placed by `t` (mesh space to root space). Triangles naming a vertex that
// does not exist are dropped (the upload would refuse the whole merged surface for one).
void append(Group& g, const Surface& s, const Transform& t, bool flat) {
  Surface& out = g.merged;
  uint32_t base = uint32_t(out.positions.size());
  Basis normal_basis = t.basis.inverse().transposed();
  for (size_t i = 0; i < s.positions.size(); ++i) {
    out.positions.push_back(t * s.positions[i]);
    if (!flat) out.normals.push_back((normal_basis * s.normals[i]).normalized());
    out.colors.push_back(i < s.colors.size() ? s.colors[i] : Color(1, 1, 1, 1));
    out.uvs.push_back(i < s.uvs.size() ? s.uvs[i] : Vec2{});
  }
  g.any_colors = g.any_colors || !s.colors.empty();
  g.any_uvs = g.any_uvs || !s.uvs.empty();
  // A mirroring placement turns the triangles inside out: wind them back.
  bool mirrored = t.basis.determinant() < 0;
  size_t n = s.positions.size();
  size_t count = s.indices.empty() ? n - n % 3 : s.indices.size() - s.indices.size() % 3;
  for (size_t k = 0; k < count; k += 3) {
    uint32_t v[3];
    for (int j = 0; j < 3; ++j) v[j] = s.indices.empty() ? uint32_t(k + j) : s.indices[k + j];
    if (v[0] >= n || v[1] >= n || v[2] >= n) continue;
    if (mirrored) std::swap(v[1], v[2]);
    out.indices.insert(out.indices.end(), {base + v[0], base + v[1], base + v[2]});
  }
}

void collect(Node* n, const Transform& to_root, bool is_root,
             std::vector<std::pair<MeshInstance*, Transform>>& out) {
  auto* n3 = dynamic_cast<Node3D*>(n);
  if (!n3 || !n3->visible()) return;
  Transform t = is_root ? Transform{} : to_root * n3->local_transform();
  if (auto* mi = dynamic_cast<MeshInstance*>(n3))
    if (still_drawable(*mi)) out.emplace_back(mi, t);
  for (size_t i = 0; i < n->child_count(); ++i) collect(n->child(i), t, false, out);
}

}  // namespace

size_t merge_still_meshes(Node3D& root) {
  std::vector<std::pair<MeshInstance*, Transform>> pieces;
  collect(&root, Transform{}, true, pieces);
  std::map<LookKey, Group> groups;
  std::vector<LookKey> order;  // first-seen order, so the result does not depend on addresses
  for (auto& [mi, t] : pieces) {
    for (size_t i = 0; i < mi->surface_count(); ++i) {
      const Surface& s = mi->mesh()->surfaces[i];
      bool flat = s.normals.size() != s.positions.size();
      std::shared_ptr<Material> mat = mi->active_material(i);
      LookKey key{mat.get(), mi->extra_pass.get(), mi->cast_shadow, flat};
      auto [it, fresh] = groups.try_emplace(key);
      if (fresh) {
        it->second.material = mat;
        it->second.extra_pass = mi->extra_pass;
        it->second.cast_shadow = mi->cast_shadow;
        it->second.merged.material = mat;
        it->second.merged.material_name = s.material_name;
        order.push_back(key);
      }
      append(it->second, s, t, flat);
    }
  }
  for (auto& [mi, t] : pieces) mi->set_mesh(nullptr);
  for (const LookKey& key : order) {
    Group& g = groups[key];
    if (!g.any_colors) g.merged.colors.clear();
    if (!g.any_uvs) g.merged.uvs.clear();
    auto mesh = std::make_shared<Mesh>();
    mesh->name = root.name() + "_merged";
    mesh->surfaces.push_back(std::move(g.merged));
    auto* merged = root.add<MeshInstance>(mesh->name, mesh);
    merged->extra_pass = g.extra_pass;
    merged->cast_shadow = g.cast_shadow;
    merged->still = true;
  }
  return pieces.size();
}

}  // namespace eng
