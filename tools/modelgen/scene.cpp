/*
 * Builds the node tree and the material list of a model and answers questions about them. Nodes
 * and materials refer to one another by vector index, so entries are appended and keep their
 * place.
 */
#include "tools/modelgen/scene.h"

namespace modelgen {

int Scene::add_node(const std::string& name, int parent, Vec3 translation, Vec3 pitch_yaw_roll) {
  Node n;
  n.name = name;
  n.parent = parent;
  n.translation = translation;
  n.pitch_yaw_roll = pitch_yaw_roll;
  nodes.push_back(n);
  return static_cast<int>(nodes.size() - 1);
}

int Scene::material(const std::string& name, Color base, double roughness, double metallic) {
  for (size_t i = 0; i < materials.size(); ++i) {
    // The name alone decides: other settings passed with a known name are ignored.
    if (materials[i].name == name) return static_cast<int>(i);
  }
  Material m;
  m.name = name;
  m.base = base;
  m.roughness = roughness;
  m.metallic = metallic;
  materials.push_back(m);
  return static_cast<int>(materials.size() - 1);
}

void Scene::add(int node, const Mesh& mesh, int material, bool with_uv) {
  for (Primitive& p : nodes[node].primitives) {
    // The UV flag is part of the match, so one material can still own two primitives in a node.
    if (p.material == material && p.with_uv == with_uv) {
      p.mesh.append(mesh);
      return;
    }
  }
  nodes[node].primitives.push_back({mesh, material, with_uv});
}

int Scene::find(const std::string& name) const {
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

eng::Transform Scene::global_transform(int node) const {
  eng::Transform t;
  for (int i = node; i >= 0; i = nodes[i].parent) {
    const Node& n = nodes[i];
    // Parents multiply from the left while the loop climbs to the root, so the node's own
    // placement acts first.
    t = trs(n.translation, n.pitch_yaw_roll, n.scale) * t;
  }
  return t;
}

size_t Scene::triangle_count() const {
  size_t n = 0;
  for (const Node& node : nodes) {
    for (const Primitive& p : node.primitives) n += p.mesh.triangle_count();
  }
  return n;
}

}  // namespace modelgen
