/*
 * Keeps the GPU copy of a mesh or texture in step with its CPU object. Both uploads reuse the copy
 * held in the object's gpu pointer while its version and context generation still match, and
 * otherwise build a new one and store it there. For meshes, each surface is checked, flattened
 * into interleaved vertices by build_vertices and handed to the GL layer. A GL context must be
 * current whenever a copy has to be made.
 */
#include "engine/gfx/gpu_resources.h"

#include <algorithm>

#include "engine/gfx/mesh.h"
#include "engine/gfx/texture.h"
#include "engine/gl/gl_context.h"

namespace eng {

namespace {

// Reads positions through the indices unchecked, so the caller must have ruled out bad ones.
// Writes the index list to draw with into indices.
std::vector<MeshVertex> build_vertices(const Surface& s, std::vector<uint32_t>& indices) {
  size_t count = s.positions.size();
  indices = s.indices;
  if (indices.empty()) {
    // Leftover vertices that form no whole triangle are dropped: 7 positions give 6 indices.
    indices.resize(count - count % 3);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint32_t(i);
  }
  // A normal array of the wrong length counts as missing.
  bool flat = s.normals.size() != count;
  std::vector<MeshVertex> v;
  auto fill = [&](MeshVertex& out, size_t i) {
    Vec3 p = s.positions[i];
    out.p[0] = float(p.x), out.p[1] = float(p.y), out.p[2] = float(p.z);
    if (!flat) {
      Vec3 n = s.normals[i];
      out.n[0] = float(n.x), out.n[1] = float(n.y), out.n[2] = float(n.z);
    }
    Color c = i < s.colors.size() ? s.colors[i].to_linear() : Color(1, 1, 1, 1);
    out.c[0] = float(c.r), out.c[1] = float(c.g), out.c[2] = float(c.b), out.c[3] = float(c.a);
    Vec2 uv = i < s.uvs.size() ? s.uvs[i] : Vec2{};
    out.uv[0] = float(uv.x), out.uv[1] = float(uv.y);
  };
  if (!flat) {
    v.resize(count);
    for (size_t i = 0; i < count; ++i) fill(v[i], i);
    return v;
  }
  // No normals: every triangle gets its own three vertices with the face's normal.
  v.resize(indices.size());
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    Vec3 a = s.positions[indices[t]], b = s.positions[indices[t + 1]],
         c = s.positions[indices[t + 2]];
    // Points to the side from which a, b, c run anticlockwise: (0,0,0), (1,0,0), (0,1,0) give
    // (0,0,1).
    Vec3 n = (b - a).cross(c - a).normalized();
    for (int k = 0; k < 3; ++k) {
      fill(v[t + k], indices[t + k]);
      v[t + k].n[0] = float(n.x), v[t + k].n[1] = float(n.y), v[t + k].n[2] = float(n.z);
    }
  }
  // Vertices are now unshared, so the old indices no longer apply: a quad of 4 vertices and 6
  // indices has become 6 vertices numbered 0 to 5.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint32_t(i);
  return v;
}

}  // namespace

GpuMesh* upload_mesh(Mesh& mesh, GLuint instance_buffer) {
  if (mesh.gpu && mesh.gpu->version == mesh.version && mesh.gpu->generation == gl_generation())
    return mesh.gpu.get();
  auto gpu = std::make_shared<GpuMesh>();
  gpu->version = mesh.version;
  gpu->generation = gl_generation();
  for (const auto& s : mesh.surfaces) {
    GpuMesh::Part part;
    bool bad = false;
    for (uint32_t i : s.indices) bad = bad || i >= s.positions.size();
    if (s.positions.size() < 3 || bad) {
      // An empty part holds the place, so parts[i] still belongs to surfaces[i].
      gpu->parts.push_back(part);
      continue;
    }
    std::vector<uint32_t> indices;
    std::vector<MeshVertex> verts = build_vertices(s, indices);
    part = upload_mesh_part(verts, indices, instance_buffer);
    part.closed = s.closed();
    gpu->parts.push_back(part);
  }
  mesh.gpu = gpu;
  return gpu.get();
}

GLuint upload_texture(Texture& tex) {
  if (tex.gpu && tex.gpu->version == tex.version && tex.gpu->generation == gl_generation())
    return tex.gpu->id;
  // Widening to size_t before multiplying keeps large sizes from overflowing int.
  if (tex.width <= 0 || tex.height <= 0 || tex.pixels.size() < size_t(tex.width) * tex.height * 4)
    return 0;
  auto gpu = std::make_shared<GpuTexture>();
  gpu->version = tex.version;
  gpu->generation = gl_generation();
  gpu->id = create_rgba8_texture(tex.width, tex.height, tex.pixels.data(), tex.srgb, tex.repeat);
  tex.gpu = gpu;
  return gpu->id;
}

}  // namespace eng
