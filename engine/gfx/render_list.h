#pragma once
// What one frame draws, gathered from the scene tree: the only code that looks at node types.
// The passes consume the list: lights, environment and overlays as found, and the draw items of
// the scene (opaque grouped so copies draw in one call, transparent back to front) and of the
// shadow map.
#include <vector>

#include "engine/gl/gl_mesh.h"
#include "engine/math/transform.h"

namespace eng {

class Node;
class Camera;
class Environment;
class DirectionalLight;
class PointLight;
class Label3D;
class FullscreenOverlay;
class MeshInstance;
class Material;
class LabelBatch;
class ShaderCache;
struct GpuProgram;
struct LabelDraw;

// One mesh surface to draw with one material at one placement, or one text label.
struct DrawItem {
  GpuMesh::Part* part = nullptr;
  Material* material = nullptr;
  GpuProgram* program = nullptr;  // for shader materials
  Mat4 model;
  double depth = 0;  // distance from the camera along its view
  int priority = 0;
  const LabelDraw* label = nullptr;  // set for text labels instead of a mesh
};

struct RenderList {
  Environment* environment = nullptr;         // the first found
  std::vector<DirectionalLight*> dir_lights;  // the shadowed one first
  std::vector<PointLight*> point_lights;
  std::vector<FullscreenOverlay*> overlays;  // by layer
  std::vector<DrawItem> opaque, transparent, shadow_casters;

  // Finds the visible nodes under root (a hidden 3D node hides its subtree).
  void gather(Node& root);
  // Uploads what is missing and makes the draw items seen from the camera; shadow casters only
  // when the first directional light casts shadows.
  void build_items(ShaderCache& shaders, LabelBatch& labels, GLuint instance_buffer,
                   Vec3 camera_pos, Vec3 camera_forward);

 private:
  void sort_opaque(Vec3 camera_pos, Vec3 camera_forward);

  std::vector<MeshInstance*> meshes_;
  std::vector<Label3D*> labels_;
};

// The camera the tree is seen through: the current one first, else the first found.
Camera* find_camera(Node& root);

}  // namespace eng
