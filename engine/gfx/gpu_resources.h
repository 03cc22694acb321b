#pragma once
// GPU copies of meshes and textures, owned through the CPU objects' `gpu` pointers and made in
// the engine's GL layer (engine/gl). A copy from another context is never used (see
// gl_context.h): a fresh one is made.
#include <epoxy/gl.h>

#include "engine/gl/gl_mesh.h"
#include "engine/gl/gl_texture.h"

namespace eng {

class Mesh;
class Texture;

// Uploads when missing, stale or from another context. Null when the mesh is empty.
GpuMesh* upload_mesh(Mesh& mesh, GLuint instance_buffer);
GLuint upload_texture(Texture& tex);

}  // namespace eng
