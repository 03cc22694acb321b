// The built-in primitives: closed where they should be, wound and lit from the outside, and of
// the size asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "engine/gfx/mesh.h"

namespace eng {
namespace {

struct Tri {
  Vec3 a, b, c;
  uint32_t ia, ib, ic;                                  // vertex indices
  Vec3 normal() const { return (b - a).cross(c - a); }  // front side of a counter-clockwise face
  Vec3 centre() const { return (a + b + c) / 3.0; }
};

std::vector<Tri> triangles(const Surface& s) {
  std::vector<Tri> out;
  size_t n = s.indices.empty() ? s.positions.size() : s.indices.size();
  auto at = [&](size_t i) { return s.indices.empty() ? uint32_t(i) : s.indices[i]; };
  for (size_t i = 0; i + 2 < n; i += 3) {
    uint32_t a = at(i), b = at(i + 1), c = at(i + 2);
    out.push_back({s.positions[a], s.positions[b], s.positions[c], a, b, c});
  }
  return out;
}

// Whether every edge is shared by exactly two faces running along it in opposite directions
// (vertices at one place, like those on a seam, count as one).
::testing::AssertionResult closed_and_consistent(const std::vector<Tri>& tris) {
  auto key = [](Vec3 p) {
    return std::make_tuple(std::lround(p.x * 1e5), std::lround(p.y * 1e5), std::lround(p.z * 1e5));
  };
  using Key = decltype(key(Vec3{}));
  std::map<std::pair<Key, Key>, int> edges;
  for (const Tri& t : tris) {
    const Vec3 v[3] = {t.a, t.b, t.c};
    for (int i = 0; i < 3; ++i) ++edges[{key(v[i]), key(v[(i + 1) % 3])}];
  }
  for (const auto& [edge, count] : edges) {
    auto back = edges.find({edge.second, edge.first});
    if (count != 1 || back == edges.end() || back->second != 1)
      return ::testing::AssertionFailure()
             << "an edge used " << count << " times its way and "
             << (back == edges.end() ? 0 : back->second) << " times the other way";
  }
  return ::testing::AssertionSuccess();
}

// Volume enclosed, positive when the faces wind counter-clockwise seen from outside.
double signed_volume(const std::vector<Tri>& tris) {
  double v = 0;
  for (const Tri& t : tris) v += t.a.dot(t.b.cross(t.c)) / 6;
  return v;
}

double area(const std::vector<Tri>& tris) {
  double a = 0;
  for (const Tri& t : tris) a += t.normal().length() / 2;
  return a;
}

// Closed shapes are given with the volume of the true shape: fine enough tessellations come
// within half a percent of it.
struct Primitive {
  const char* what;
  std::shared_ptr<Mesh> mesh;
  bool closed;
  double size;  // volume when closed, else area
  double tolerance;
  Vec3 half_extent;
  // The outward direction at a point of the surface.
  std::function<Vec3(Vec3)> outward;
};

std::vector<Primitive> primitives() {
  const double tube_centre = 0.75;
  auto from_ring = [=](Vec3 p) {
    Vec3 flat{p.x, 0, p.z};
    return p - flat.normalized() * tube_centre;
  };
  auto up = [](Vec3) { return Vec3{0, 1, 0}; };
  auto front = [](Vec3) { return Vec3{0, 0, 1}; };
  auto from_centre = [](Vec3 p) { return p; };
  const double sphere = 4.0 / 3 * PI * 0.343, torus = 2 * PI * PI * 0.75 * 0.0625;
  return {
      {"sphere", Mesh::sphere(0.7, 128, 64), true, sphere, 0.005, {0.7, 0.7, 0.7}, from_centre},
      // The coarsest sphere is an octahedron, poles included.
      {"coarsest sphere", Mesh::sphere(1, 4, 2), true, 4.0 / 3, 1e-9, {1, 1, 1}, from_centre},
      {"box", Mesh::box({1, 2, 3}), true, 6, 1e-9, {0.5, 1, 1.5}, from_centre},
      {"torus", Mesh::torus(0.5, 1.0, 128, 48), true, torus, 0.005, {1, 0.25, 1}, from_ring},
      {"plane", Mesh::plane({4, 2}, 3), false, 8, 1e-9, {2, 0, 1}, up},
      {"quad", Mesh::quad({3, 1}), false, 3, 1e-9, {1.5, 0.5, 0}, front},
  };
}

TEST(Primitives, AreClosedWoundOutwardsAndOfTheSizeAsked) {
  for (const Primitive& p : primitives()) {
    SCOPED_TRACE(p.what);
    ASSERT_EQ(p.mesh->surfaces.size(), 1u);
    const Surface& s = p.mesh->surfaces[0];
    std::vector<Tri> tris = triangles(s);
    ASSERT_FALSE(tris.empty());
    EXPECT_EQ(tris.size(), p.mesh->triangle_count());
    for (uint32_t i : s.indices) ASSERT_LT(i, s.positions.size());
    int inward = 0, degenerate = 0;
    for (const Tri& t : tris) {
      if (t.normal().length() < 1e-12) ++degenerate;
      if (t.normal().dot(p.outward(t.centre())) <= 0) ++inward;
    }
    EXPECT_EQ(degenerate, 0);
    EXPECT_EQ(inward, 0) << "faces wound towards the inside";
    EXPECT_EQ(s.closed(), p.closed) << "the renderer's own test of closedness";
    if (p.closed) {
      EXPECT_TRUE(closed_and_consistent(tris));
      double v = signed_volume(tris);
      EXPECT_GT(v, 0);
      EXPECT_NEAR(v, p.size, p.size * p.tolerance + 1e-12);
    } else {
      EXPECT_NEAR(area(tris), p.size, p.size * p.tolerance + 1e-12);
    }
    Aabb b = p.mesh->bounds();
    Vec3 e = b.extent(), c = b.center();
    EXPECT_NEAR(e.x, p.half_extent.x, 1e-9);
    EXPECT_NEAR(e.y, p.half_extent.y, 1e-9);
    EXPECT_NEAR(e.z, p.half_extent.z, 1e-9);
    EXPECT_LT(c.length(), 1e-9) << "centred on the origin";
  }
}

TEST(Primitives, VertexNormalsAreUnitAndPointOutwards) {
  for (const Primitive& p : primitives()) {
    SCOPED_TRACE(p.what);
    const Surface& s = p.mesh->surfaces[0];
    ASSERT_EQ(s.normals.size(), s.positions.size());
    ASSERT_EQ(s.uvs.size(), s.positions.size());
    for (size_t i = 0; i < s.normals.size(); ++i) {
      Vec3 n = s.normals[i], out = p.outward(s.positions[i]).normalized();
      EXPECT_NEAR(n.length(), 1.0, 1e-9) << "vertex " << i;
      // Smooth shapes: along the true surface normal. Flat faces: that face's normal, which
      // still leans outwards from the centre.
      if (p.closed && std::string(p.what) != "box")
        EXPECT_GT(n.dot(out), 0.999) << "vertex " << i;
      else
        EXPECT_GT(n.dot(out), 0) << "vertex " << i;
    }
    // Each face agrees with the normals of its own corners.
    for (const Tri& t : triangles(s))
      EXPECT_GT(t.normal().normalized().dot(s.normals[t.ia] + s.normals[t.ib] + s.normals[t.ic]),
                0);
  }
}

TEST(Primitives, AQuadsUvsRunFromTheTopLeft) {
  auto quad = Mesh::quad({2, 1});
  const Surface& s = quad->surfaces[0];
  for (size_t i = 0; i < s.positions.size(); ++i) {
    Vec3 p = s.positions[i];
    EXPECT_DOUBLE_EQ(s.uvs[i].x, p.x < 0 ? 0 : 1);
    EXPECT_DOUBLE_EQ(s.uvs[i].y, p.y > 0 ? 0 : 1);
  }
}

// What decides whether a surface may cast its shadow with one side culled: a hole, a face
// wound the wrong way or a stray sheet make it open; split seams and unindexed copies do not.
TEST(Primitives, ClosednessSeesHolesFlipsAndStraySheets) {
  auto box = [] { return Mesh::box({1, 1, 1})->surfaces[0]; };
  Surface flipped = box();
  std::swap(flipped.indices[1], flipped.indices[2]);
  Surface holed = box();
  holed.indices.resize(holed.indices.size() - 3);
  Surface stray = box();
  stray.positions.insert(stray.positions.end(), {{0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}});
  uint32_t n = uint32_t(stray.positions.size());
  stray.indices.insert(stray.indices.end(), {n - 3, n - 2, n - 1});
  Surface unindexed;
  for (const Tri& t : triangles(box()))
    unindexed.positions.insert(unindexed.positions.end(), {t.a, t.b, t.c});
  const struct {
    const char* what;
    Surface surface;
    bool closed;
  } cases[] = {
      {"box", box(), true},
      {"unindexed box", unindexed, true},
      {"small sphere", Mesh::sphere(0.01, 12, 6)->surfaces[0], true},
      {"one face flipped", flipped, false},
      {"one face missing", holed, false},
      {"a stray sheet inside", stray, false},
      {"empty", Surface{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.surface.closed(), c.closed) << c.what;
}

}  // namespace
}  // namespace eng
