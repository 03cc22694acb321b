// The model generator's mesh simplifier: round shapes stay round, colour borders and open edges
// stay put, the triangle budget is met, and no triangle flips or collapses.
#include "tools/modelgen/simplify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "tools/modelgen/sdf.h"

namespace {

using modelgen::Color;
using modelgen::Mesh;
using modelgen::SimplifyOptions;
using modelgen::Vec3;
using modelgen::Vertex;
namespace sdf = modelgen::sdf;

const Color RED{0.8, 0.05, 0.05}, WHITE{0.9, 0.9, 0.9}, BLACK{0.01, 0.01, 0.01};
constexpr double R = 0.1;

Mesh sphere_mesh(const sdf::Field& f) {
  return sdf::polygonise(f, {{-R, -R, -R}, {R, R, R}}, 0.006);
}

// Red above y = 0, white below, with a small black spot on the front.
sdf::Field painted_sphere() {
  sdf::Field f = sdf::sphere({0, 0, 0}, R, WHITE);
  f = sdf::recolor(
      f,
      [](Vec3 p) {
        return sdf::Sample{-p.y, {}};
      },
      RED, 0.002);
  return sdf::recolor(f, sdf::sphere({0, 0, R}, 0.02, BLACK), BLACK, 0.002);
}

Mesh simplified(const Mesh& m, size_t target, double color_weight = 0.0) {
  SimplifyOptions opt;
  opt.target_triangles = target;
  opt.color_weight = color_weight;
  return modelgen::simplify(m, opt);
}

Vec3 corner(const Mesh& m, size_t tri, int k) {
  return m.vertices[m.indices[tri * 3 + k]].pos;
}

Vec3 face_normal(const Mesh& m, size_t t) {
  return (corner(m, t, 1) - corner(m, t, 0)).cross(corner(m, t, 2) - corner(m, t, 0));
}

// Directed edges: a closed, consistently wound surface uses each one exactly once, and its
// reverse once.
std::map<std::pair<uint32_t, uint32_t>, int> directed_edges(const Mesh& m) {
  std::map<std::pair<uint32_t, uint32_t>, int> out;
  for (size_t i = 0; i < m.indices.size(); i += 3)
    for (int e = 0; e < 3; ++e) ++out[{m.indices[i + e], m.indices[i + (e + 1) % 3]}];
  return out;
}

void expect_closed_and_sound(const Mesh& m) {
  auto edges = directed_edges(m);
  for (const auto& [e, n] : edges) {
    ASSERT_EQ(n, 1) << "an edge used twice the same way (a fold)";
    ASSERT_EQ(edges.count({e.second, e.first}), 1u) << "a hole or a flipped neighbour";
  }
  // A sphere's Euler characteristic: V - E + F = 2.
  long v = static_cast<long>(m.vertices.size()), e = static_cast<long>(edges.size() / 2),
       f = static_cast<long>(m.triangle_count());
  EXPECT_EQ(v - e + f, 2);
  for (size_t t = 0; t < m.triangle_count(); ++t) {
    Vec3 n = face_normal(m, t);
    ASSERT_GT(n.length(), 1e-9) << "degenerate triangle " << t;
    Vec3 centroid = (corner(m, t, 0) + corner(m, t, 1) + corner(m, t, 2)) / 3.0;
    ASSERT_GT(n.dot(centroid), 0) << "triangle " << t << " faces inwards";
  }
}

TEST(Simplify, SphereStaysRoundClosedAndWithinBudget) {
  const Mesh fine = sphere_mesh(sdf::sphere({0, 0, 0}, R, WHITE));
  ASSERT_GT(fine.triangle_count(), 4000u);
  struct Case {
    size_t target;
    double tolerance;  // of the radius, at vertices and at face centres
  };
  for (Case c : {Case{1000, 0.0015}, Case{400, 0.003}, Case{120, 0.01}, Case{40, 0.03}}) {
    SCOPED_TRACE(c.target);
    Mesh m = simplified(fine, c.target);
    EXPECT_LE(m.triangle_count(), c.target);
    EXPECT_GE(m.triangle_count(), c.target - 2) << "collapses stop at the budget";
    expect_closed_and_sound(m);
    for (const Vertex& v : m.vertices) {
      ASSERT_NEAR(v.pos.length(), R, c.tolerance);
      ASSERT_NEAR(v.normal.length(), 1.0, 1e-9);
      ASSERT_GT(v.normal.dot(v.pos.normalized()), 0.97) << "normals stay smooth and outward";
    }
    for (size_t t = 0; t < m.triangle_count(); ++t) {
      Vec3 centroid = (corner(m, t, 0) + corner(m, t, 1) + corner(m, t, 2)) / 3.0;
      ASSERT_NEAR(centroid.length(), R, c.tolerance) << "no flat patches";
    }
  }
}

// The red-white border runs along y = 0: the triangles that straddle it must stay close to it,
// and the black spot must keep vertices of its own inside its outline.
struct BorderFigures {
  double straddle = 0;  // farthest vertex of a red-white triangle from y = 0
  int spot_vertices = 0;
  double spot_reach = 0;  // farthest black vertex from the spot's centre
};

BorderFigures border_figures(const Mesh& m) {
  auto is_red = [](const Vertex& v) { return v.color.r > 0.5 && v.color.g < 0.4; };
  auto is_white = [](const Vertex& v) { return v.color.g > 0.5; };
  BorderFigures f;
  for (size_t t = 0; t < m.triangle_count(); ++t) {
    bool red = false, white = false;
    for (int k = 0; k < 3; ++k) {
      const Vertex& v = m.vertices[m.indices[t * 3 + k]];
      red |= is_red(v);
      white |= is_white(v);
    }
    if (!red || !white) continue;
    for (int k = 0; k < 3; ++k) f.straddle = std::max(f.straddle, std::abs(corner(m, t, k).y));
  }
  for (const Vertex& v : m.vertices) {
    if (v.color.r > 0.1 || v.color.g > 0.1) continue;
    ++f.spot_vertices;
    f.spot_reach = std::max(f.spot_reach, (v.pos - Vec3{0, 0, R}).length());
  }
  return f;
}

TEST(Simplify, ColourBordersHold) {
  const Mesh fine = sphere_mesh(painted_sphere());
  BorderFigures before = border_figures(fine);
  ASSERT_LT(before.straddle, 0.007);
  ASSERT_GT(before.spot_vertices, 10);

  BorderFigures held = border_figures(simplified(fine, 300, 0.05));
  // Half an edge of a 300-triangle sphere either side: the border band stays one row wide.
  EXPECT_LT(held.straddle, 0.016) << "the border stays a clean line";
  EXPECT_GE(held.spot_vertices, 3) << "the spot keeps its shape";
  EXPECT_LT(held.spot_reach, 0.025) << "and its size";

  // Without the colour in the error the same budget smears the border: the weight matters.
  BorderFigures blind = border_figures(simplified(fine, 300, 0.0));
  EXPECT_GT(blind.straddle, held.straddle * 2);
}

// A bump on a square sheet: the sheet's open outline keeps its corners and straight sides
// while the inside loses most of its triangles.
TEST(Simplify, OpenOutlineStaysInPlace) {
  auto height = [](double x, double z) { return 0.3 * std::exp(-(x * x + z * z) / 0.2); };
  Mesh sheet;
  const int n = 40;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      double x = -1 + 2.0 * i / n, z = -1 + 2.0 * j / n;
      sheet.add({{x, height(x, z), z}, {0, 1, 0}, WHITE, {}});
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      sheet.quad(a, c, d, b);  // counter-clockwise seen from above
    }
  Mesh m = simplified(sheet, 300);
  EXPECT_LE(m.triangle_count(), 300u);
  auto edges = directed_edges(m);
  double outline = 0;
  int corners = 0;
  for (const auto& [e, count] : edges) {
    ASSERT_EQ(count, 1);
    if (edges.count({e.second, e.first})) continue;  // inside
    Vec3 a = m.vertices[e.first].pos, b = m.vertices[e.second].pos;
    bool on_x = std::abs(std::abs(a.x) - 1) < 1e-9 && std::abs(a.x - b.x) < 1e-9;
    bool on_z = std::abs(std::abs(a.z) - 1) < 1e-9 && std::abs(a.z - b.z) < 1e-9;
    ASSERT_TRUE(on_x || on_z) << "an open edge left the outline";
    outline += std::hypot(b.x - a.x, b.z - a.z);
  }
  for (const Vertex& v : m.vertices) {
    corners += std::abs(std::abs(v.pos.x) - 1) < 1e-9 && std::abs(std::abs(v.pos.z) - 1) < 1e-9;
    ASSERT_NEAR(v.pos.y, height(v.pos.x, v.pos.z), 0.01);
  }
  EXPECT_EQ(corners, 4);
  EXPECT_NEAR(outline, 8.0, 1e-6);
  for (size_t t = 0; t < m.triangle_count(); ++t) ASSERT_GT(face_normal(m, t).y, 1e-9);
}

TEST(Simplify, SmallestShapesAndGenerousBudgetsAreLeftSound) {
  // An octahedron asked for nothing stops while it is still a closed solid.
  Mesh octa;
  const Vec3 dirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3 d : dirs) octa.add({d, d, WHITE, {}});
  const uint32_t faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  for (const auto& f : faces) octa.tri(f[0], f[1], f[2]);
  Mesh least = simplified(octa, 0);
  EXPECT_GE(least.triangle_count(), 4u);
  expect_closed_and_sound(least);

  Mesh same = simplified(octa, 100);
  EXPECT_EQ(same.indices, octa.indices) << "nothing to do within budget";
  EXPECT_TRUE(simplified(Mesh{}, 0).empty());
}

TEST(Simplify, SameMeshSameResult) {
  const Mesh fine = sphere_mesh(painted_sphere());
  Mesh a = simplified(fine, 250, 0.05), b = simplified(fine, 250, 0.05);
  ASSERT_EQ(a.indices, b.indices);
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    ASSERT_EQ(a.vertices[i].pos, b.vertices[i].pos);
    ASSERT_EQ(a.vertices[i].normal, b.vertices[i].normal);
    ASSERT_EQ(a.vertices[i].color, b.vertices[i].color);
  }
}

}  // namespace

namespace {

// The box of a mesh as its two corners.
std::pair<Vec3, Vec3> box_of(const Mesh& m) {
  Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
  for (const Vertex& v : m.vertices) {
    lo = {std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y), std::min(lo.z, v.pos.z)};
    hi = {std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y), std::max(hi.z, v.pos.z)};
  }
  return {lo, hi};
}

}  // namespace

// A thin leg with a long foot, brought down to a handful of triangles: without keep_box the toe
// and the heel are the cheapest to lose and the leg comes out shorter; with it the box stays
// exactly, and the budget is still met.
TEST(Simplify, KeepBoxHoldsTheExtremesOfAThinShape) {
  sdf::Field leg =
      sdf::blend(sdf::capsule({0, 0, 0}, {0, -0.08, 0}, 0.03, 0.024, WHITE),
                 sdf::ellipsoid({0, -0.092, -0.025}, {0.032, 0.016, 0.05}, RED), 0.015);
  Mesh full = sdf::polygonise(leg, {{-0.06, -0.14, -0.1}, {0.06, 0.05, 0.06}}, 0.008);
  auto [lo, hi] = box_of(full);
  SimplifyOptions opt;
  opt.target_triangles = 14;
  Mesh loose = modelgen::simplify(full, opt);
  opt.keep_box = true;
  Mesh kept = modelgen::simplify(full, opt);
  EXPECT_LE(kept.triangle_count(), 24u);
  auto [klo, khi] = box_of(kept);
  EXPECT_LT((klo - lo).length() + (khi - hi).length(), 1e-9) << "the box moved";
  auto [llo, lhi] = box_of(loose);
  EXPECT_GT((llo - lo).length() + (lhi - hi).length(), 0.005) << "the fixture shows no fault";
}
