#include "engine/gfx/mesh_merge.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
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

bool flat_shaded(const Surface& s) {
  return s.normals.size() != s.positions.size();
}

// The mesh a piece gives at level `level` (0: its own): its coarsest when it has fewer levels,
// its own when a level does not line up with its surfaces.
const Mesh& piece_level(const MeshInstance& mi, size_t level) {
  const Mesh& m = *mi.mesh();
  if (level == 0 || m.lods.empty()) return m;
  const Mesh& l = *m.lods[std::min(level, m.lods.size()) - 1];
  if (l.surfaces.size() != m.surfaces.size()) return m;
  for (size_t i = 0; i < m.surfaces.size(); ++i)
    if (flat_shaded(l.surfaces[i]) != flat_shaded(m.surfaces[i])) return m;
  return l;
}

// The pieces' surfaces at `level`, one group per look, in first-seen order.
std::vector<Group> merge_level(const std::vector<std::pair<MeshInstance*, Transform>>& pieces,
                               size_t level) {
  std::map<LookKey, size_t> index;
  std::vector<Group> groups;
  for (auto& [mi, t] : pieces) {
    const Mesh& mesh = piece_level(*mi, level);
    for (size_t i = 0; i < mi->surface_count(); ++i) {
      const Surface& s = mesh.surfaces[i];
      // The look is the full surface's, so every level of a group keeps its material.
      const Surface& own = mi->mesh()->surfaces[i];
      bool flat = flat_shaded(own);
      std::shared_ptr<Material> mat = mi->active_material(i);
      LookKey key{mat.get(), mi->extra_pass.get(), mi->cast_shadow, flat};
      auto [it, fresh] = index.try_emplace(key, groups.size());
      if (fresh) {
        Group g;
        g.material = mat;
        g.extra_pass = mi->extra_pass;
        g.cast_shadow = mi->cast_shadow;
        g.merged.material = mat;
        g.merged.material_name = own.material_name;
        groups.push_back(std::move(g));
      }
      append(groups[it->second], s, t, flat);
    }
  }
  for (Group& g : groups) {
    if (!g.any_colors) g.merged.colors.clear();
    if (!g.any_uvs) g.merged.uvs.clear();
  }
  return groups;
}

}  // namespace

size_t merge_still_meshes(Node3D& root) {
  std::vector<std::pair<MeshInstance*, Transform>> pieces;
  collect(&root, Transform{}, true, pieces);
  // As many levels as the piece with the most; a piece with fewer gives its coarsest.
  size_t levels = 0;
  for (auto& [mi, t] : pieces) levels = std::max(levels, mi->mesh()->lods.size());
  std::vector<Group> groups = merge_level(pieces, 0);
  std::vector<std::vector<Group>> coarser;
  for (size_t l = 1; l <= levels; ++l) coarser.push_back(merge_level(pieces, l));
  for (auto& [mi, t] : pieces) mi->set_mesh(nullptr);
  for (size_t k = 0; k < groups.size(); ++k) {
    Group& g = groups[k];
    auto mesh = std::make_shared<Mesh>();
    mesh->name = root.name() + "_merged";
    mesh->surfaces.push_back(std::move(g.merged));
    size_t previous = mesh->triangle_count();
    for (auto& level : coarser) {
      auto coarse = std::make_shared<Mesh>();
      coarse->name = mesh->name + ".lod" + std::to_string(mesh->lods.size() + 1);
      coarse->surfaces.push_back(std::move(level[k].merged));
      size_t n = coarse->triangle_count();
      if (n == 0 || n >= previous) continue;  // no piece of this look got coarser
      mesh->lods.push_back(std::move(coarse));
      previous = n;
    }
    auto* merged = root.add<MeshInstance>(mesh->name, mesh);
    merged->extra_pass = g.extra_pass;
    merged->cast_shadow = g.cast_shadow;
    merged->still = true;
  }
  return pieces.size();
}

}  // namespace eng
