#include "engine/gfx/render_list.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/camera.h"
#include "engine/gfx/environment.h"
#include "engine/gfx/gpu_resources.h"
#include "engine/gfx/label_batch.h"
#include "engine/gfx/light.h"
#include "engine/gfx/mesh_instance.h"
#include "engine/gfx/overlay.h"
#include "engine/gfx/shader_cache.h"

namespace eng {

namespace {

Camera* find_camera_in(Node* n, bool want_current) {
  if (auto* c = dynamic_cast<Camera*>(n))
    if (!want_current || c->current) return c;
  for (size_t i = 0; i < n->child_count(); ++i)
    if (Camera* c = find_camera_in(n->child(i), want_current)) return c;
  return nullptr;
}

}  // namespace

Camera* find_camera(Node& root) {
  if (Camera* c = find_camera_in(&root, true)) return c;
  return find_camera_in(&root, false);
}

void RenderList::gather(Node& root) {
  struct Walk {
    RenderList& list;
    void operator()(Node* n) {
      if (auto* n3 = dynamic_cast<Node3D*>(n)) {
        if (!n3->visible()) return;
        if (auto* m = dynamic_cast<MeshInstance*>(n))
          list.meshes_.push_back(m);
        else if (auto* d = dynamic_cast<DirectionalLight*>(n))
          list.dir_lights.push_back(d);
        else if (auto* p = dynamic_cast<PointLight*>(n))
          list.point_lights.push_back(p);
        else if (auto* l = dynamic_cast<Label3D*>(n))
          list.labels_.push_back(l);
      } else if (auto* e = dynamic_cast<Environment*>(n)) {
        if (!list.environment) list.environment = e;
      } else if (auto* o = dynamic_cast<FullscreenOverlay*>(n)) {
        if (o->visible && o->material) list.overlays.push_back(o);
      }
      for (size_t i = 0; i < n->child_count(); ++i) (*this)(n->child(i));
    }
  };
  Walk{*this}(&root);
  // The shadowed light goes first.
  std::stable_sort(dir_lights.begin(), dir_lights.end(),
                   [](DirectionalLight* a, DirectionalLight* b) { return a->shadow > b->shadow; });
  std::stable_sort(overlays.begin(), overlays.end(),
                   [](FullscreenOverlay* a, FullscreenOverlay* b) { return a->layer < b->layer; });
}

namespace {

// How far along the view the farthest corner of the item's bounds lies.
double far_corner_depth(const DrawItem& it, Vec3 camera_pos, Vec3 forward) {
  const GpuMesh::Part& p = *it.part;
  double far = -1e300;
  for (int c = 0; c < 8; ++c) {
    Vec3 corner{c & 1 ? p.hi[0] : p.lo[0], c & 2 ? p.hi[1] : p.lo[1], c & 4 ? p.hi[2] : p.lo[2]};
    Vec4 h = it.model * Vec4{corner.x, corner.y, corner.z, 1.0};
    Vec3 w{h.x, h.y, h.z};
    far = std::max(far, (w - camera_pos).dot(forward));
  }
  return far;
}

}  // namespace

void RenderList::sort_opaque(Vec3 camera_pos, Vec3 camera_forward) {
  // Grouped by program, material and mesh so copies draw in one call...
  std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    if (a.program != b.program) return a.program < b.program;
    if (a.material != b.material) return a.material < b.material;
    return a.part < b.part;
  });
  // ...and the groups nearest first, so that what they hide fails the depth test before it is
  // shaded. A group's far corner orders it: a key on its origin cannot, as the table and its
  // cloth share one and the room's box holds the camera.
  struct Group {
    size_t first, count;
    int priority;
    double far;
  };
  std::vector<Group> groups;
  for (size_t i = 0; i < opaque.size();) {
    const DrawItem& a = opaque[i];
    Group g{i, 0, a.priority, -1e300};
    size_t j = i;
    for (; j < opaque.size(); ++j) {
      const DrawItem& b = opaque[j];
      if (b.priority != a.priority || b.program != a.program || b.material != a.material ||
          b.part != a.part)
        break;
      g.far = std::max(g.far, far_corner_depth(b, camera_pos, camera_forward));
    }
    g.count = j - i;
    groups.push_back(g);
    i = j;
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.far < b.far;
  });
  std::vector<DrawItem> sorted;
  sorted.reserve(opaque.size());
  for (const Group& g : groups)
    sorted.insert(sorted.end(), opaque.begin() + long(g.first),
                  opaque.begin() + long(g.first + g.count));
  opaque = std::move(sorted);
}

size_t pick_lod(const std::vector<size_t>& triangles, double pixels, double pixels_per_triangle) {
  if (pixels_per_triangle <= 0) return 0;
  double area = pixels <= LOD_SMOOTH_AREA ? pixels : std::sqrt(pixels * LOD_SMOOTH_AREA);
  double needed = area / pixels_per_triangle;
  for (size_t l = triangles.size(); l-- > 1;)
    if (double(triangles[l]) >= needed) return l;
  return 0;
}

double screen_pixels(const GpuMesh& gm, const Transform& t, const LodView& view) {
  Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  for (const auto& p : gm.parts) {
    if (!p.vao) continue;
    lo = {std::min(lo.x, double(p.lo[0])), std::min(lo.y, double(p.lo[1])),
          std::min(lo.z, double(p.lo[2]))};
    hi = {std::max(hi.x, double(p.hi[0])), std::max(hi.y, double(p.hi[1])),
          std::max(hi.z, double(p.hi[2]))};
  }
  if (lo.x > hi.x) return 0;
  double cap = view.screen_area > 0 ? view.screen_area : 1e300;
  Vec3 s = t.basis.scale();
  // An ellipse over the two largest half extents: what a rounded shape (or a flat one seen
  // face on) covers, at its largest.
  Vec3 e = (hi - lo) * 0.5;
  double h[3] = {e.x * std::abs(s.x), e.y * std::abs(s.y), e.z * std::abs(s.z)};
  std::sort(h, h + 3);
  double px_per_unit = view.focal_px;
  if (view.perspective) {
    double depth = (t * ((lo + hi) * 0.5) - view.camera_pos).dot(view.camera_forward);
    if (depth <= h[2]) return cap;  // the camera is at or inside it
    px_per_unit /= depth;
  }
  return std::min(cap, 3.14159265 * (h[2] * px_per_unit) * (h[1] * px_per_unit));
}

namespace {

// The level of mesh `m` to draw at `t` (0: the mesh itself).
size_t level_for(Mesh& m, const GpuMesh& full, const Transform& t, const LodView& view) {
  if (m.lods.empty() || view.pixels_per_triangle <= 0) return 0;
  std::vector<size_t> triangles{m.triangle_count()};
  for (const auto& l : m.lods) triangles.push_back(l->triangle_count());
  return pick_lod(triangles, screen_pixels(full, t, view), view.pixels_per_triangle);
}

// Level `level` of `m` uploaded, or the full mesh when that level cannot stand in for it.
GpuMesh* uploaded_level(Mesh& m, GpuMesh* full, size_t level, GLuint instance_buffer) {
  if (level == 0 || level > m.lods.size()) return full;
  GpuMesh* g = upload_mesh(*m.lods[level - 1], instance_buffer);
  return g && g->parts.size() == full->parts.size() ? g : full;
}

}  // namespace

void RenderList::build_items(ShaderCache& shaders, LabelBatch& labels, GLuint instance_buffer,
                             const LodView& view) {
  const Vec3 camera_pos = view.camera_pos, camera_forward = view.camera_forward;
  bool shadows = !dir_lights.empty() && dir_lights[0]->shadow;
  for (MeshInstance* mi : meshes_) {
    if (!mi->mesh()) continue;
    GpuMesh* full = upload_mesh(*mi->mesh(), instance_buffer);
    if (!full) continue;
    const Transform& world = mi->world_transform();
    Mesh& mesh = *mi->mesh();
    size_t level = level_for(mesh, *full, world, view);
    GpuMesh* gm = uploaded_level(mesh, full, level, instance_buffer);
    // The shadow and the flat extra pass (a silhouette, an outline) show no surface detail:
    // both draw the mesh's proxy, else its coarsest level. The shadow map holds the faces
    // turned away from the sun (closed meshes cast with their front faces culled), so a proxy
    // never shades the lit surface it stands in for.
    GpuMesh* coarse = uploaded_level(mesh, full, mesh.lods.size(), instance_buffer);
    GpuMesh* proxy = mesh.proxy ? upload_mesh(*mesh.proxy, instance_buffer) : nullptr;
    bool by_proxy = proxy && proxy->parts.size() == full->parts.size();
    if (by_proxy) coarse = proxy;
    Mat4 model = Mat4::from_transform(world);
    MeshDraw tally;
    tally.instance = mi;
    tally.level = gm == full ? 0 : level;
    tally.cast_level = by_proxy ? mesh.lods.size() + 1 : coarse == full ? 0 : mesh.lods.size();
    double depth = (mi->world_position() - camera_pos).dot(camera_forward);
    for (size_t i = 0; i < gm->parts.size(); ++i) {
      if (!gm->parts[i].vao) continue;
      auto add = [&](Material* mat, GpuMesh* from) {
        DrawItem it;
        it.part = from->parts[i].vao ? &from->parts[i] : &gm->parts[i];
        it.material = mat;
        it.model = model;
        it.depth = depth;
        it.priority = mat->render_priority;
        if (auto* sh = dynamic_cast<ShaderMaterial*>(mat))
          it.program = shaders.surface_program(*sh);
        bool late = mat->transparent() && !mat->only_where_hidden;
        (late ? transparent : opaque).push_back(it);
      };
      Material* mat = mi->active_material(i).get();
      add(mat, gm);
      tally.triangles += gm->parts[i].count / 3;
      if (mi->extra_pass) {
        add(mi->extra_pass.get(), coarse);
        tally.extra_triangles += (coarse->parts[i].vao ? coarse : gm)->parts[i].count / 3;
        // An extra pass among the opaque ones must come after the surface it covers.
        bool late = mi->extra_pass->transparent() && !mi->extra_pass->only_where_hidden;
        if (!late) opaque.back().priority = 1 << 20;
      }
      if (!shadows || !mi->cast_shadow || mat->transparent()) continue;
      // Standard materials cast plain depth; game shaders run their surface to cut holes.
      DrawItem caster;
      caster.part = coarse->parts[i].vao ? &coarse->parts[i] : &gm->parts[i];
      caster.model = model;
      // A mirroring placement turns the faces inside out: such a copy casts with both.
      caster.cast_culled = caster.part->closed && world.basis.determinant() > 0;
      if (auto* sh = dynamic_cast<ShaderMaterial*>(mat)) {
        GpuProgram* gp = shaders.surface_program(*sh);
        if (!gp->failed && shaders.depth_program(*gp)) {
          caster.material = sh;
          caster.program = gp;
        }
      }
      (mi->still ? still_casters : shadow_casters).push_back(caster);
      (mi->still ? tally.still_cast_triangles : tally.cast_triangles) += caster.part->count / 3;
    }
    mesh_draws.push_back(tally);
  }
  for (Label3D* l : labels_) {
    double depth = (l->world_position() - camera_pos).dot(camera_forward);
    for (const LabelDraw* d : labels.prepare(*l, camera_pos)) {
      DrawItem it;
      it.label = d;
      it.depth = depth;
      it.priority = d->priority;
      transparent.push_back(it);
    }
  }
  sort_opaque(camera_pos, camera_forward);
  // Transparent: by priority, then back to front.
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const DrawItem& a, const DrawItem& b) {
                     if (a.priority != b.priority) return a.priority < b.priority;
                     return a.depth > b.depth;
                   });
  // Casters grouped so that copies of a mesh cast in one instanced call.
  auto by_look = [](const DrawItem& a, const DrawItem& b) {
    if (a.program != b.program) return a.program < b.program;
    if (a.material != b.material) return a.material < b.material;
    if (a.part != b.part) return a.part < b.part;
    return a.cast_culled < b.cast_culled;
  };
  std::sort(shadow_casters.begin(), shadow_casters.end(), by_look);
  std::sort(still_casters.begin(), still_casters.end(), by_look);
}

}  // namespace eng
