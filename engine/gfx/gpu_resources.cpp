#include "engine/gfx/gpu_resources.h"

#include <algorithm>

#include "engine/gfx/mesh.h"
#include "engine/gfx/texture.h"

namespace eng {

namespace {
uint64_t current_generation = 0;
uint64_t last_generation = 0;
}  // namespace

uint64_t gl_generation() { return current_generation; }
void set_gl_generation(uint64_t g) { current_generation = g; }
uint64_t next_gl_generation() { return ++last_generation; }

GpuMesh::~GpuMesh() {
  if (generation == 0 || generation != current_generation) return;
  for (auto& p : parts) {
    glDeleteVertexArrays(1, &p.vao);
    glDeleteBuffers(1, &p.vbo);
    glDeleteBuffers(1, &p.ibo);
  }
}

GpuTexture::~GpuTexture() {
  if (generation == 0 || generation != current_generation) return;
  glDeleteTextures(1, &id);
}

namespace {

// Interleaved vertex: position, normal, linear colour, uv.
struct Vertex {
  float p[3], n[3], c[4], uv[2];
};

std::vector<Vertex> build_vertices(const Surface& s, std::vector<uint32_t>& indices) {
  size_t count = s.positions.size();
  indices = s.indices;
  if (indices.empty()) {
    indices.resize(count - count % 3);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint32_t(i);
  }
  bool flat = s.normals.size() != count;
  std::vector<Vertex> v;
  auto fill = [&](Vertex& out, size_t i) {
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
    Vec3 n = (b - a).cross(c - a).normalized();
    for (int k = 0; k < 3; ++k) {
      fill(v[t + k], indices[t + k]);
      v[t + k].n[0] = float(n.x), v[t + k].n[1] = float(n.y), v[t + k].n[2] = float(n.z);
    }
  }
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
      gpu->parts.push_back(part);
      continue;
    }
    std::vector<uint32_t> indices;
    std::vector<Vertex> verts = build_vertices(s, indices);
    glGenVertexArrays(1, &part.vao);
    glBindVertexArray(part.vao);
    glGenBuffers(1, &part.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, part.vbo);
    glBufferData(GL_ARRAY_BUFFER, verts.size() * sizeof(Vertex), verts.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, p));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, n));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, c));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
    glGenBuffers(1, &part.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 4, indices.data(), GL_STATIC_DRAW);
    // Per-instance model matrices come from the shared instance buffer; the offset is set for
    // each batch.
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    for (int k = 0; k < 4; ++k) {
      glEnableVertexAttribArray(4 + k);
      glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, 64, (void*)(uintptr_t)(k * 16));
      glVertexAttribDivisor(4 + k, 1);
    }
    glBindVertexArray(0);
    part.count = GLsizei(indices.size());
    gpu->parts.push_back(part);
  }
  mesh.gpu = gpu;
  return gpu.get();
}

GLuint upload_texture(Texture& tex) {
  if (tex.gpu && tex.gpu->version == tex.version && tex.gpu->generation == gl_generation())
    return tex.gpu->id;
  if (tex.width <= 0 || tex.height <= 0 ||
      tex.pixels.size() < size_t(tex.width) * tex.height * 4)
    return 0;
  auto gpu = std::make_shared<GpuTexture>();
  gpu->version = tex.version;
  gpu->generation = gl_generation();
  glGenTextures(1, &gpu->id);
  glBindTexture(GL_TEXTURE_2D, gpu->id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, tex.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, tex.width, tex.height, 0,
               GL_RGBA, GL_UNSIGNED_BYTE, tex.pixels.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  GLint wrap = tex.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  tex.gpu = gpu;
  return gpu->id;
}

}  // namespace eng
