/*
 * Builds primitive meshes and answers questions about their shape: bounds, triangle counts and
 * whether a surface is closed. The generators lay out a grid or a set of faces, each vertex with
 * its normal and uv, then index it so that triangles run anticlockwise seen from the side the
 * normals point to. Round shapes repeat their first column of vertices at the seam, so that uvs
 * can reach 1 there. Surface::closed joins such duplicates again by position before it looks at
 * edges.
 */
#include "engine/gfx/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

namespace eng {

// The first point becomes the whole box; otherwise the initial min and max would count as if they
// were points in it.
void Aabb::expand(Vec3 p) {
  if (empty) {
    min = max = p;
    empty = false;
    return;
  }
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

// Leftovers are dropped by the integer division: 8 indices make 2 triangles.
size_t Surface::triangle_count() const {
  return (indices.empty() ? positions.size() : indices.size()) / 3;
}

bool Surface::closed() const {
  size_t n = triangle_count();
  if (n == 0) return false;
  // Vertices joined by position, to a millionth of the surface's size (a seam's two ends,
  // computed as sin and cos of 0 and 2π, differ in the last bits): seams in normals, colours
  // or uvs split vertices, not the shape.
  Aabb box;
  for (const Vec3& p : positions) box.expand(p);
  // A surface with diagonal 2 is joined on a grid of 0.000002. The lower limit avoids dividing by
  // zero when all positions coincide.
  double step = std::max(1e-12, (box.max - box.min).length() * 1e-6);
  std::map<std::tuple<long long, long long, long long>, uint32_t> ids;
  std::vector<uint32_t> id(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    // Measured from the box corner, grid numbers stay within about a million however far the
    // surface lies from the origin.
    Vec3 q = (positions[i] - box.min) / step;
    std::tuple<long long, long long, long long> k{std::llround(q.x), std::llround(q.y),
                                                  std::llround(q.z)};
    // A new grid cell gets the next free number, a known one returns the number it had.
    id[i] = ids.try_emplace(k, uint32_t(ids.size())).first->second;
  }
  // Each directed edge once, and its reverse once.
  std::unordered_map<uint64_t, int> edges;
  // Direction matters: 1 to 2 and 2 to 1 are different keys, with the halves swapped.
  auto key = [](uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; };
  for (size_t t = 0; t < n; ++t) {
    uint32_t v[3];
    for (int j = 0; j < 3; ++j) {
      size_t k = indices.empty() ? t * 3 + size_t(j) : indices[t * 3 + size_t(j)];
      // Checked before the lookup, so a bad index makes the surface count as open rather than
      // reading past the array.
      if (k >= positions.size()) return false;
      v[j] = id[k];
    }
    if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) continue;  // a sliver with no area
    for (int j = 0; j < 3; ++j)
      if (++edges[key(v[j], v[(j + 1) % 3])] > 1) return false;
  }
  // Every triangle collapsed, so nothing encloses a volume.
  if (edges.empty()) return false;
  // No directed edge occurs twice by now, so finding the reverse proves exactly two triangles. A
  // lone triangle fails here: it has 0 to 1 but not 1 to 0.
  for (const auto& [k, count] : edges)
    if (!edges.count((k << 32) | (k >> 32))) return false;
  return true;
}

// Takes the arrays as they are, without checking lengths or indices.
std::shared_ptr<Mesh> Mesh::from_triangles(std::vector<Vec3> positions, std::vector<Vec3> normals,
                                           std::vector<Color> colors, std::vector<Vec2> uvs,
                                           std::vector<uint32_t> indices) {
  auto mesh = std::make_shared<Mesh>();
  Surface s;
  s.positions = std::move(positions);
  s.normals = std::move(normals);
  s.colors = std::move(colors);
  s.uvs = std::move(uvs);
  s.indices = std::move(indices);
  mesh->surfaces.push_back(std::move(s));
  return mesh;
}

// Too small counts are raised to 3 segments and 2 rings. With 4 segments and 2 rings there are 3
// rows of 5 vertices and 8 triangles.
std::shared_ptr<Mesh> Mesh::sphere(double radius, int segments, int rings) {
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  Surface s;
  for (int r = 0; r <= rings; ++r) {
    double v = double(r) / rings;
    double theta = v * PI;  // from the top pole down
    for (int i = 0; i <= segments; ++i) {
      double u = double(i) / segments;
      double phi = u * TAU;
      // The minus on z makes phi advance to the right as seen from outside, which the index order
      // below relies on to face outwards.
      Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), -std::sin(theta) * std::sin(phi)};
      s.positions.push_back(n * radius);
      s.normals.push_back(n);
      s.uvs.push_back({u, v});
    }
  }
  uint32_t row = segments + 1;
  for (int r = 0; r < rings; ++r) {
    for (int i = 0; i < segments; ++i) {
      uint32_t a = r * row + i, b = a + row;
      // In the first row a and a + 1 both lie on the top pole, and in the last b and b + 1 on the
      // bottom one; the triangle using both would have no area, so it is left out.
      if (r != 0) s.indices.insert(s.indices.end(), {a, b, a + 1});
      if (r != rings - 1) s.indices.insert(s.indices.end(), {a + 1, b, b + 1});
    }
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->surfaces.push_back(std::move(s));
  return mesh;
}

std::shared_ptr<Mesh> Mesh::box(Vec3 size) {
  Surface s;
  Vec3 h = size * 0.5;
  // Each face: normal, and two axes spanning it (u × v = normal, so the winding faces out).
  const Vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& f : faces) {
    Vec3 n = f[0], u = f[1], v = f[2];
    // Faces share no vertices, as each corner needs three different normals: 24 vertices in all.
    uint32_t base = s.positions.size();
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      Vec3 p = n + u * c[0] + v * c[1];
      // p has coordinates of -1 or 1, scaled per axis: for size (2, 4, 6) the first corner (1, -1,
      // 1) lands on (1, -2, 3).
      s.positions.push_back(p * h);
      s.normals.push_back(n);
      // v is flipped so that it is 0 at the top of the side faces.
      s.uvs.push_back({(c[0] + 1) * 0.5, (1 - c[1]) * 0.5});
    }
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->surfaces.push_back(std::move(s));
  return mesh;
}

std::shared_ptr<Mesh> Mesh::torus(double inner_radius, double outer_radius, int ring_segments,
                                  int tube_segments) {
  ring_segments = std::max(3, ring_segments);
  tube_segments = std::max(3, tube_segments);
  double centre = (inner_radius + outer_radius) * 0.5;
  // The radii may come in either order: 0.5 and 1 give a tube of radius 0.25 around a circle of
  // radius 0.75.
  double tube = std::abs(outer_radius - inner_radius) * 0.5;
  Surface s;
  for (int i = 0; i <= ring_segments; ++i) {
    double a = TAU * i / ring_segments;
    Vec3 out{std::cos(a), 0, -std::sin(a)};
    for (int j = 0; j <= tube_segments; ++j) {
      double b = TAU * j / tube_segments;
      Vec3 n = out * std::cos(b) + Vec3{0, std::sin(b), 0};
      s.positions.push_back(out * centre + n * tube);
      s.normals.push_back(n);
      s.uvs.push_back({double(i) / ring_segments, double(j) / tube_segments});
    }
  }
  uint32_t row = tube_segments + 1;
  for (int i = 0; i < ring_segments; ++i) {
    for (int j = 0; j < tube_segments; ++j) {
      uint32_t a = i * row + j, b = a + row;
      s.indices.insert(s.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->surfaces.push_back(std::move(s));
  return mesh;
}

std::shared_ptr<Mesh> Mesh::plane(Vec2 size, int subdivisions) {
  // Counts cells per side: no subdivisions give 1 cell and 2 triangles, 3 give 4 cells per side,
  // 25 vertices and 32 triangles. Negative values count as 0.
  int n = std::max(0, subdivisions) + 1;
  Surface s;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      double u = double(i) / n, v = double(j) / n;
      s.positions.push_back({(u - 0.5) * size.x, 0, (v - 0.5) * size.y});
      s.normals.push_back({0, 1, 0});
      s.uvs.push_back({u, v});
    }
  }
  uint32_t row = n + 1;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      uint32_t a = j * row + i, b = a + row;
      s.indices.insert(s.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->surfaces.push_back(std::move(s));
  return mesh;
}

std::shared_ptr<Mesh> Mesh::quad(Vec2 size) {
  Surface s;
  double hx = size.x * 0.5, hy = size.y * 0.5;
  s.positions = {{-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}};
  s.normals.assign(4, Vec3{0, 0, 1});
  s.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  s.indices = {0, 1, 2, 0, 2, 3};
  auto mesh = std::make_shared<Mesh>();
  mesh->surfaces.push_back(std::move(s));
  return mesh;
}

// Walks all positions on each call, including those no index uses. Without any, the box keeps
// empty set, which callers should test before using min and max.
Aabb Mesh::bounds() const {
  Aabb box;
  for (const auto& s : surfaces)
    for (const auto& p : s.positions) box.expand(p);
  return box;
}

size_t Mesh::triangle_count() const {
  size_t n = 0;
  for (const auto& s : surfaces) n += s.triangle_count();
  return n;
}

}  // namespace eng
