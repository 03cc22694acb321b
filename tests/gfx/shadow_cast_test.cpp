// How the sun's shadow map is drawn: closed casters with their front faces culled, every caster
// through its proxy or else its coarsest level, still casters only when the map moves. None of it
// may change the picture beyond a few pixels at shadow edges: contact shadows stay (no
// peter-panning), lit faces stay clean (no acne).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/mesh.h"
#include "gfx_scene.h"

namespace eng::test {
namespace {

class ShadowCast : public GfxScene {
 protected:
  // A floor with a box and a ball resting on it, lit from high on the +x side.
  void build(std::shared_ptr<Mesh> box, std::shared_ptr<Mesh> ball) {
    add_mesh(Mesh::plane({10, 10}), StandardMaterial::lit({0.9, 0.9, 0.9}), {0, 0, 0});
    box_ = add_mesh(std::move(box), StandardMaterial::lit({0.5, 0.4, 0.3}), {-0.6, 0.5, 0});
    add_mesh(std::move(ball), StandardMaterial::lit({0.3, 0.4, 0.6}), {1.2, 0.5, 0.6});
    add_sun({4, 6, 1}, true);
    camera_->look_at_from({0, 5, 5}, {0, 0, 0});
  }

  // Pixels differing by more than a tenth of the range in a channel between two frames.
  static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
      int d = 0;
      for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(a[i + c] - b[i + c]));
      n += d > 24;
    }
    return n;
  }

  MeshInstance* box_ = nullptr;
};

// The same box with one stray, hidden triangle inside: no longer closed, so it casts with both
// faces and the larger offset, as every caster did before culling.
std::shared_ptr<Mesh> open_box() {
  auto mesh = Mesh::box({1, 1, 1});
  Surface& s = mesh->surfaces[0];
  uint32_t n = uint32_t(s.positions.size());
  s.positions.insert(s.positions.end(), {{0, 0, 0}, {0.01, 0, 0}, {0, 0.01, 0}});
  s.normals.insert(s.normals.end(), 3, Vec3{0, 0, 1});
  s.uvs.insert(s.uvs.end(), 3, Vec2{});
  s.indices.insert(s.indices.end(), {n, n + 1, n + 2});
  return mesh;
}

TEST_F(ShadowCast, CullingFrontFacesKeepsThePictureAndTheContactShadow) {
  ASSERT_TRUE(Mesh::box({1, 1, 1})->surfaces[0].closed());
  ASSERT_FALSE(open_box()->surfaces[0].closed());
  build(Mesh::box({1, 1, 1}), Mesh::sphere(0.5, 32, 16));
  draw("culled");
  std::vector<uint8_t> culled = pixels_;
  // The shadow reaches the box's foot on its far side from the sun (nothing floats), and the
  // lit top is even (no acne: a striped top would spread its values).
  Rgb foot = seen({-1.15, 0, 0}), open_floor = seen({-0.6, 0, 2.5});
  EXPECT_LT(foot.luma(), open_floor.luma() - 30) << "no shadow where the box meets the floor";
  double lo = 1e9, hi = -1e9;
  for (double x : {-0.85, -0.7, -0.6, -0.5, -0.35})
    for (double z : {-0.3, 0.0, 0.3}) {
      double l = seen({x, 1.0, z}, 1).luma();
      lo = std::min(lo, l), hi = std::max(hi, l);
    }
  EXPECT_LT(hi - lo, 6) << "the box's sunlit top is uneven";

  clear_tree();
  SetUp();
  build(open_box(), Mesh::sphere(0.5, 32, 16));
  draw("both_faces");
  EXPECT_LT(differing(culled, pixels_), W * H / 200) << "pixels of " << W * H;
}

TEST_F(ShadowCast, TheCoarsestLevelCastsAlmostTheSameShadow) {
  auto fine = Mesh::sphere(0.5, 48, 24);
  build(Mesh::box({1, 1, 1}), fine);
  camera_->look_at_from({1.2, 2.4, 3.0}, {0.6, 0.3, 0.4});
  draw("fine");
  std::vector<uint8_t> before = pixels_;
  int scene_triangles = renderer().stats().triangles;
  // The ball drawn as before (it covers too much of the picture for 48 triangles) but casting
  // through that proxy: only the shadow's rim may move, by a pixel here and there.
  fine->lods = {Mesh::sphere(0.5, 8, 4)};
  draw("proxy");
  EXPECT_EQ(renderer().stats().triangles, scene_triangles) << "the ball itself changed level";
  EXPECT_LT(differing(before, pixels_), W * H / 100) << "pixels of " << W * H;
  int level_cast = renderer().stats().shadow_triangles;
  EXPECT_LT(level_cast, int(fine->triangle_count()));
  // A proxy of its own, coarser still, casts in the level's place; the ball still draws itself
  // as before.
  fine->proxy = Mesh::sphere(0.5, 8, 3);
  draw("own_proxy");
  EXPECT_EQ(renderer().stats().triangles, scene_triangles) << "the ball itself changed level";
  EXPECT_EQ(renderer().stats().shadow_triangles,
            level_cast - int(fine->lods[0]->triangle_count() - fine->proxy->triangle_count()));
  EXPECT_LT(differing(before, pixels_), W * H / 100) << "pixels of " << W * H;
}

TEST_F(ShadowCast, StillCastersAreDrawnOnlyWhenTheMapMoves) {
  build(Mesh::box({1, 1, 1}), Mesh::sphere(0.5, 32, 16));
  box_->still = true;
  const int box_triangles = int(box_->mesh()->triangle_count());
  draw("first");
  int first = renderer().stats().shadow_triangles;
  draw("again");
  EXPECT_EQ(renderer().stats().shadow_triangles, first - box_triangles)
      << "the kept map was drawn again";
  // A camera move smaller than a texel of the map leaves its snapped square where it was.
  camera_->look_at_from({0.0005, 5, 5}, {0.0005, 0, 0});
  draw("nudged");
  EXPECT_EQ(renderer().stats().shadow_triangles, first - box_triangles);
  camera_->look_at_from({1.5, 5, 5}, {1.5, 0, 0});
  draw("moved");
  EXPECT_EQ(renderer().stats().shadow_triangles, first) << "the map moved but was not redrawn";
}

// The soft shadow of "high" (three filtered taps round each point) against the single tap of
// "low", across the side edge of a box's shadow: the same darkness inside and light outside (the
// taps are weighed, not summed), and a ramp between them that only rises (no bands).
TEST_F(ShadowCast, SoftShadowsKeepTheirDarknessAndRampEvenly) {
  build(Mesh::box({1, 1, 1}), Mesh::sphere(0.5, 32, 16));
  struct Edge {
    double dark = 0, light = 0;
    int between = 0;  // samples part-way between the two
    bool rising = true;
  };
  auto edge_at = [&](QualityLevel level) {
    renderer().quality().force(level);
    draw(quality_name(level));
    // From inside the box's shadow (beyond its -x side) out through its edge along z.
    Edge e;
    std::vector<double> line;
    for (double z = 0.1; z <= 1.2; z += 0.01) line.push_back(seen({-1.4, 0, z}, 0).luma());
    e.dark = line.front(), e.light = line.back();
    for (size_t i = 0; i < line.size(); ++i) {
      e.between += line[i] > e.dark + 6 && line[i] < e.light - 6;
      if (i > 0 && line[i] < line[i - 1] - 3) e.rising = false;
    }
    return e;
  };
  Edge high = edge_at(QualityLevel::HIGH), low = edge_at(QualityLevel::LOW);
  renderer().quality().force(QualityLevel::HIGH);
  EXPECT_LT(high.dark, high.light - 30) << "no shadow at the edge's inner end";
  EXPECT_NEAR(high.dark, low.dark, 4);
  EXPECT_NEAR(high.light, low.light, 4);
  EXPECT_TRUE(high.rising);
  EXPECT_TRUE(low.rising);
  EXPECT_GE(high.between, 6) << "a hard edge at high";
}

}  // namespace
}  // namespace eng::test
