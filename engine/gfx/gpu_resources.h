#pragma once
// GPU copies of meshes, textures and shader programs, owned through the CPU objects' `gpu`
// pointers. A copy remembers the GL context it was made in: when that context is gone it is
// neither used nor deleted (the driver freed it with the context), and a fresh copy is made.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/gl_program.h"

namespace eng {

class Mesh;
class Texture;

// The context generation: bumped each time a renderer starts on a new context, zeroed when it
// ends.
uint64_t gl_generation();
void set_gl_generation(uint64_t g);
uint64_t next_gl_generation();

struct GpuMesh {
  struct Part {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
  };
  std::vector<Part> parts;  // one per surface
  uint64_t version = 0;
  uint64_t generation = 0;
  ~GpuMesh();
};

struct GpuTexture {
  GLuint id = 0;
  uint64_t version = 0;
  uint64_t generation = 0;
  ~GpuTexture();
};

// A game shader built into the lit template (or the overlay template): its main and depth-only
// programs (the latter made when first needed, from the kept body), the uniforms its file
// declares and their defaults.
struct GpuProgram {
  std::unique_ptr<GlProgram> main, depth;
  std::string body;  // the source with its uniform defaults cut out
  std::vector<UniformDecl> decls;
  bool failed = false;
  uint64_t generation = 0;
};

// Uploads when missing, stale or from another context. Null when the mesh is empty.
GpuMesh* upload_mesh(Mesh& mesh, GLuint instance_buffer);
GLuint upload_texture(Texture& tex);

}  // namespace eng
