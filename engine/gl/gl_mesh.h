#pragma once
// Vertex and index buffers of one mesh on the GPU, in the engine's mesh vertex layout
// (vertex_layout.h), drawn instanced with model matrices taken from a shared instance buffer.
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace eng {

// One interleaved mesh vertex: position, normal, linear colour, uv.
struct MeshVertex {
  float p[3], n[3], c[4], uv[2];
};

struct GpuMesh {
  struct Part {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;                           // indices
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};  // bounds of its vertices, model space
    bool closed = false;  // a watertight, consistently wound surface (see Surface::closed)
  };
  std::vector<Part> parts;  // one per surface
  uint64_t version = 0;
  uint64_t generation = 0;
  ~GpuMesh();
};

// Uploads one part; its instance attributes read `instance_buffer` from offset 0.
GpuMesh::Part upload_mesh_part(const std::vector<MeshVertex>& vertices,
                               const std::vector<uint32_t>& indices, GLuint instance_buffer);

// Points the bound vertex array's instance attributes at the matrix of instance `first` in
// `instance_buffer` (16 floats each).
void bind_instances(GLuint instance_buffer, size_t first);

}  // namespace eng
