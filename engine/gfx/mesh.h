#pragma once
// Triangle meshes kept on the CPU; the renderer uploads each one on its first draw, so meshes can
// be built and inspected without any GL context (headless tests). A mesh has one or more
// surfaces, each with its own vertex arrays and default material.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace eng {

class Material;
struct GpuMesh;

struct Aabb {
  Vec3 min, max;
  bool empty = true;
  void expand(Vec3 p);
  Vec3 center() const { return (min + max) * 0.5; }
  Vec3 extent() const { return (max - min) * 0.5; }
};

struct Surface {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;           // empty: flat normals are computed at upload
  std::vector<Color> colors;           // vertex colours in sRGB; empty: white
  std::vector<Vec2> uvs;               // empty: zero
  std::vector<uint32_t> indices;       // triangles; empty: every three vertices form one
  std::shared_ptr<Material> material;  // the surface's own material (may be null)
  std::string material_name;           // name of the material it came with (glb), kept for look-ups

  size_t triangle_count() const;
  // Watertight and consistently wound: every edge (vertices joined by position) borders
  // exactly two triangles that run along it in opposite directions. Such a surface can be
  // drawn with one side culled and still hides all that it hides with both.
  bool closed() const;
};

class Mesh {
 public:
  std::string name;
  std::vector<Surface> surfaces;

  // Mesh with one surface from triangles. Normals, colours and uvs may be empty.
  static std::shared_ptr<Mesh> from_triangles(std::vector<Vec3> positions,
                                              std::vector<Vec3> normals = {},
                                              std::vector<Color> colors = {},
                                              std::vector<Vec2> uvs = {},
                                              std::vector<uint32_t> indices = {});
  // Primitives, centred on the origin.
  static std::shared_ptr<Mesh> sphere(double radius, int segments = 32, int rings = 16);
  static std::shared_ptr<Mesh> box(Vec3 size);
  // A ring in the x-z plane around the y axis: the tube runs between the two radii.
  static std::shared_ptr<Mesh> torus(double inner_radius, double outer_radius,
                                     int ring_segments = 32, int tube_segments = 12);
  // Horizontal plane (normal +y) of size.x by size.y, optionally subdivided.
  static std::shared_ptr<Mesh> plane(Vec2 size, int subdivisions = 0);
  // Vertical quad in the x-y plane facing +z, uvs (0,0) top left to (1,1) bottom right.
  static std::shared_ptr<Mesh> quad(Vec2 size);

  Aabb bounds() const;
  size_t triangle_count() const;
  // Bumped whenever the arrays change after a draw, so the GPU copy is refreshed.
  void mark_changed() { ++version; }

  // Coarser versions of this mesh, finest first, each with the same surfaces in the same order
  // (levels of detail: the renderer draws, and casts shadows with, the coarsest that still
  // gives the pixels it covers enough triangles).
  std::vector<std::shared_ptr<Mesh>> lods;
  // A stand-in for the passes that show no surface (the shadow map, the flat extra pass of a
  // silhouette), coarser than any level, with the same surfaces; null: the coarsest level
  // stands in.
  std::shared_ptr<Mesh> proxy;

  // Renderer-owned GPU copy, created on the first draw.
  uint64_t version = 0;
  std::shared_ptr<GpuMesh> gpu;
};

}  // namespace eng
