#pragma once
// Indexed triangle meshes with per-vertex normals, colours and texture coordinates, and the
// few operations the model builders need to put them together.
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/transform.h"
#include "engine/math/vec.h"

namespace modelgen {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

struct Vertex {
  Vec3 pos;
  Vec3 normal{0, 1, 0};
  Color color{1, 1, 1, 1};  // linear, as glTF stores vertex colours
  Vec2 uv;
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from outside

  uint32_t add(const Vertex& v) {
    vertices.push_back(v);
    return static_cast<uint32_t>(vertices.size() - 1);
  }
  void tri(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
  // A quad a-b-c-d in counter-clockwise order.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    tri(a, b, c);
    tri(a, c, d);
  }
  size_t triangle_count() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }

  void append(const Mesh& other);
  // Moves every vertex by t; normals follow the inverse transpose so non-uniform scales work.
  void transform(const eng::Transform& t);
  void translate(Vec3 d) { transform({eng::Basis{}, d}); }
  void paint(Color c);
  // Flips the winding and the normals (for surfaces seen from inside).
  void flip();
};

// An sRGB colour picked by eye, converted to the linear values a glb stores.
Color srgb(double r, double g, double b);
Color srgb_hex(uint32_t rgb);

eng::Transform trs(Vec3 pos, Vec3 pitch_yaw_roll = {}, Vec3 scale = {1, 1, 1});

}  // namespace modelgen
