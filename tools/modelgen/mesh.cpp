/*
 * Joins, moves and recolours meshes in place, keeping triangle winding and normals in agreement,
 * and makes the colours and transforms that model builders pass in.
 */
#include "tools/modelgen/mesh.h"

namespace modelgen {

void Mesh::append(const Mesh& other) {
  // Taken before the insert: with 4 vertices already here, the other mesh's index 0 becomes 4.
  uint32_t base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  for (uint32_t i : other.indices) indices.push_back(base + i);
}

void Mesh::transform(const eng::Transform& t) {
  eng::Basis normal_basis = t.basis.inverse().transposed();
  bool mirrored = t.basis.determinant() < 0;
  for (Vertex& v : vertices) {
    v.pos = t * v.pos;
    v.normal = (normal_basis * v.normal).normalized();
  }
  // A mirroring transform reverses the winding, so swapping two corners of each triangle keeps it
  // counter-clockwise from outside.
  if (mirrored) {
    for (size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
  }
}

void Mesh::paint(Color c) {
  for (Vertex& v : vertices) v.color = c;
}

void Mesh::flip() {
  for (Vertex& v : vertices) v.normal = -v.normal;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
}

Color srgb(double r, double g, double b) {
  return Color(r, g, b).to_linear();
}

Color srgb_hex(uint32_t rgb) {
  return Color::hex(rgb).to_linear();
}

eng::Transform trs(Vec3 pos, Vec3 pitch_yaw_roll, Vec3 scale) {
  // Scales first, then rotates, then moves.
  return {eng::Basis::from_euler(pitch_yaw_roll) * eng::Basis::scaling(scale), pos};
}

}  // namespace modelgen
