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
  // Shadow casters: drawn with front faces culled (a closed mesh, placed without mirroring);
  // otherwise both faces cast.
  bool cast_culled = false;
};

// What the level of detail is chosen by: how large things look from the camera.
struct LodView {
  Vec3 camera_pos, camera_forward;
  // Pixels one unit at one unit's distance covers (perspective), or one unit at any distance.
  double focal_px = 0;
  bool perspective = true;
  // The screen area each drawn triangle should have at least (0: always the full mesh).
  double pixels_per_triangle = 0;
  // The pixels of the view: nothing covers more of them (0: no limit).
  double screen_area = 0;
};

// The level of detail to draw (0: the mesh itself, k: its k-th coarser level) when it covers
// `pixels` of screen: the coarsest with at least one triangle per `pixels_per_triangle` of
// them (the full mesh when even it has fewer). Beyond LOD_SMOOTH_AREA pixels the need grows
// with the square root of the area (the thing's size across) instead: what a rounded surface
// needs to keep its outline within a pixel, so that large things near the camera keep their
// shape without a triangle for every few pixels of their flat stretches. `triangles` lists the
// levels' counts, finest first.
inline constexpr double LOD_SMOOTH_AREA = 16384;
size_t pick_lod(const std::vector<size_t>& triangles, double pixels, double pixels_per_triangle);

// The triangles one mesh instance put into a frame's draw items, and the levels they came from
// (0: the mesh itself), for measuring where a frame's triangles go.
struct MeshDraw {
  const MeshInstance* instance = nullptr;
  // Drawn and cast (and extra pass) levels; cast_level is one past the coarsest for the
  // mesh's proxy.
  size_t level = 0, cast_level = 0;
  int triangles = 0;             // its surfaces in the scene pass
  int extra_triangles = 0;       // its extra pass (silhouette, outline)
  int cast_triangles = 0;        // into the shadow map, every frame (moving casters)
  int still_cast_triangles = 0;  // into the kept map of still casters (when redrawn)
};

struct RenderList {
  Environment* environment = nullptr;         // the first found
  std::vector<DirectionalLight*> dir_lights;  // the shadowed one first
  std::vector<PointLight*> point_lights;
  std::vector<FullscreenOverlay*> overlays;  // by layer
  std::vector<DrawItem> opaque, transparent;
  // Shadow casters: those that move, and the still ones (drawn into a map kept between frames).
  std::vector<DrawItem> shadow_casters, still_casters;
  // One entry per mesh instance drawn, in the order found.
  std::vector<MeshDraw> mesh_draws;

  // Finds the visible nodes under root (a hidden 3D node hides its subtree).
  void gather(Node& root);
  // Uploads what is missing and makes the draw items seen from the camera; shadow casters only
  // when the first directional light casts shadows.
  void build_items(ShaderCache& shaders, LabelBatch& labels, GLuint instance_buffer,
                   const LodView& view);

 private:
  void sort_opaque(Vec3 camera_pos, Vec3 camera_forward);

  std::vector<MeshInstance*> meshes_;
  std::vector<Label3D*> labels_;
};

// About the screen area (pixels) the parts of `gm` placed by `t` cover, at most the view's.
double screen_pixels(const GpuMesh& gm, const Transform& t, const LodView& view);

// The camera the tree is seen through: the current one first, else the first found.
Camera* find_camera(Node& root);

}  // namespace eng
