#pragma once
// A model as the generator builds it: named nodes with a placement, each holding one
// primitive per material, and the named materials they use. glb_writer turns it into a file.
#include <string>
#include <vector>

#include "tools/modelgen/mesh.h"

namespace modelgen {

struct Material {
  std::string name;
  Color base{1, 1, 1, 1};  // linear; multiplied by the vertex colours
  double metallic = 0.0;
  double roughness = 0.6;
  Color emissive{0, 0, 0, 1};
  bool blend = false;  // drawn see-through by the vertex colours' alpha (soft shadows)
};

struct Primitive {
  Mesh mesh;
  int material = 0;
  bool with_uv = false;
};

struct Node {
  std::string name;
  int parent = -1;
  Vec3 translation;
  Vec3 pitch_yaw_roll;  // radians, applied yaw, then pitch, then roll
  Vec3 scale{1, 1, 1};
  std::vector<Primitive> primitives;
  // Coarser copies of the primitives, finest first (lod.h); empty for most nodes.
  std::vector<std::vector<Primitive>> lods;
  // The stand-in for shadows and silhouettes (engine Mesh::proxy); empty: the coarsest level.
  std::vector<Primitive> proxy;
};

struct Scene {
  std::vector<Material> materials;
  std::vector<Node> nodes;  // a parent always comes before its children

  int add_node(const std::string& name, int parent = -1, Vec3 translation = {},
               Vec3 pitch_yaw_roll = {});
  // The index of the material of that name, made with these settings on first use.
  int material(const std::string& name, Color base = {1, 1, 1, 1}, double roughness = 0.6,
               double metallic = 0.0);
  // Adds the mesh to the node's primitive of that material (one primitive per material).
  void add(int node, const Mesh& mesh, int material, bool with_uv = false);
  int find(const std::string& name) const;
  // Node-to-model placement of a node, through its parents.
  eng::Transform global_transform(int node) const;
  size_t triangle_count() const;
};

}  // namespace modelgen
