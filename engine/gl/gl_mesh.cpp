/*
 * Uploads mesh surfaces as vertex array objects and frees them again. Each part records its own
 * vertex and index buffers plus a shared instance buffer that it does not own. Before a batch is
 * drawn, its vertex array is bound and bind_instances() moves the matrix attributes to the batch's
 * first instance.
 */
#include "engine/gl/gl_mesh.h"

#include <algorithm>
#include <cstddef>

#include "engine/gl/gl_context.h"
#include "engine/gl/vertex_layout.h"

namespace eng {

GpuMesh::~GpuMesh() {
  // Names from another context may by now belong to other objects in the current one, so they are
  // left alone; 0 means no context was recorded.
  if (generation == 0 || generation != gl_generation()) return;
  for (auto& p : parts) {
    glDeleteVertexArrays(1, &p.vao);
    glDeleteBuffers(1, &p.vbo);
    glDeleteBuffers(1, &p.ibo);
  }
}

GpuMesh::Part upload_mesh_part(const std::vector<MeshVertex>& vertices,
                               const std::vector<uint32_t>& indices, GLuint instance_buffer) {
  GpuMesh::Part part;
  glGenVertexArrays(1, &part.vao);
  glBindVertexArray(part.vao);
  glGenBuffers(1, &part.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, part.vbo);
  glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(MeshVertex), vertices.data(),
               GL_STATIC_DRAW);
  auto attr = [](int slot, int n, size_t offset) {
    glEnableVertexAttribArray(slot);
    // The attribute remembers the buffer bound to GL_ARRAY_BUFFER at this call, so the vertex
    // buffer must still be bound here.
    glVertexAttribPointer(slot, n, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offset);
  };
  attr(attrib::POSITION, 3, offsetof(MeshVertex, p));
  attr(attrib::NORMAL, 3, offsetof(MeshVertex, n));
  attr(attrib::COLOR, 4, offsetof(MeshVertex, c));
  attr(attrib::UV, 2, offsetof(MeshVertex, uv));
  glGenBuffers(1, &part.ibo);
  // The index buffer binding is part of the vertex array's state, so it has to happen while the
  // array is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 4, indices.data(), GL_STATIC_DRAW);
  // Per-instance model matrices come from the shared instance buffer; the offset is set for
  // each batch.
  glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
  for (int k = 0; k < 4; ++k) {
    glEnableVertexAttribArray(attrib::MODEL0 + k);
    glVertexAttribPointer(attrib::MODEL0 + k, 4, GL_FLOAT, GL_FALSE, 64,
                          (void*)(uintptr_t)(k * 16));
    // A divisor of 1 advances the matrix once per instance instead of once per vertex.
    glVertexAttribDivisor(attrib::MODEL0 + k, 1);
  }
  glBindVertexArray(0);
  part.count = GLsizei(indices.size());
  for (size_t i = 0; i < vertices.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      float v = vertices[i].p[k];
      // The first vertex seeds both bounds, so a mesh away from the origin does not include it;
      // without vertices they stay zero.
      part.lo[k] = i == 0 ? v : std::min(part.lo[k], v);
      part.hi[k] = i == 0 ? v : std::max(part.hi[k], v);
    }
  return part;
}

// Changes the vertex array bound at the time. A matrix takes 64 bytes, so first = 3 puts the four
// columns at bytes 192, 208, 224 and 240.
void bind_instances(GLuint instance_buffer, size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
  for (int k = 0; k < 4; ++k)
    glVertexAttribPointer(attrib::MODEL0 + k, 4, GL_FLOAT, GL_FALSE, 64,
                          (void*)(uintptr_t)(first * 64 + k * 16));
}

}  // namespace eng
