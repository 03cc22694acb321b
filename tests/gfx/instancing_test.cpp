// Copies of one mesh with one material draw in one instanced call, each at its own place.
#include "gfx_scene.h"

namespace eng::test {
namespace {

class Instancing : public GfxScene {
 protected:
  static constexpr int SIDE = 10;
  static constexpr double GAP = 0.8;

  void SetUp() override {
    GfxScene::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    env_->settings.background_color = {0, 0, 0, 1};
    camera_->look_at_from({0, 12, 0.01}, {0, 0, 0});
  }

  static Vec3 spot(int i) { return {(i % SIDE - 4.5) * GAP, 0, (i / SIDE - 4.5) * GAP}; }

  // A grid of `count` copies of one sphere under a fresh parent, materials taken in turn; the
  // previous grid is hidden.
  Node3D* grid(int count, const std::vector<std::shared_ptr<Material>>& mats) {
    if (grid_) grid_->set_visible(false);
    grid_ = root().add<Node3D>("grid");
    for (int i = 0; i < count; ++i) add_mesh(sphere_, mats[i % mats.size()], spot(i), grid_);
    return grid_;
  }
  RenderStats drawn(const std::string& shot = {}) {
    draw(shot);
    return renderer().stats();
  }

  std::shared_ptr<Mesh> sphere_ = Mesh::sphere(0.15, 16, 8);
  Node3D* grid_ = nullptr;
};

std::shared_ptr<StandardMaterial> white() {
  auto m = std::make_shared<StandardMaterial>();
  m->unshaded = true;
  return m;
}

TEST_F(Instancing, AHundredCopiesCostNoMoreCallsThanOne) {
  auto mat = white();
  for (bool shadow : {false, true}) {
    SCOPED_TRACE(shadow ? "with the sun's shadow pass" : "without shadows");
    if (shadow) add_sun({2, 6, 1}, true);
    grid(1, {mat});
    RenderStats one = drawn();
    grid(SIDE * SIDE, {mat});
    RenderStats hundred = drawn(shadow ? "shadow" : "plain");
    EXPECT_EQ(hundred.objects, SIDE * SIDE);
    EXPECT_EQ(hundred.draw_calls, one.draw_calls);
    EXPECT_EQ(hundred.instanced_batches, shadow ? 2 : 1);
    EXPECT_EQ(hundred.triangles, one.triangles * SIDE * SIDE);
  }
}

TEST_F(Instancing, EveryCopyIsDrawnAtItsOwnPlace) {
  grid(SIDE * SIDE, {white()});
  draw();
  for (int i : {0, 9, 45, 90, 99, 57}) {
    EXPECT_GT(seen(spot(i), 1).luma(), 200) << "copy " << i;
    // Between this copy and the next one diagonally: empty.
    Vec3 between = spot(i) + Vec3{GAP / 2, 0, GAP / 2};
    EXPECT_LT(seen(between, 1).luma(), 10) << "beside copy " << i;
  }
}

TEST_F(Instancing, CopiesAreGroupedByMaterialWhateverTheirOrder) {
  // Materials alternate in the tree: two batches, not a hundred runs of one.
  auto a = white(), b = white();
  b->albedo = {1, 0, 0};
  grid(SIDE * SIDE, {a, b});
  RenderStats s = drawn();
  EXPECT_EQ(s.objects, SIDE * SIDE);
  EXPECT_EQ(s.instanced_batches, 2);
  grid(1, {a});
  RenderStats one = drawn();
  EXPECT_EQ(s.draw_calls, one.draw_calls + 1);
  // Each copy kept its own material through the grouping.
  grid(SIDE * SIDE, {a, b});
  draw();
  EXPECT_TRUE(near_rgb(seen(spot(0), 0), {255, 255, 255}, 25));
  EXPECT_TRUE(near_rgb(seen(spot(1), 0), {255, 0, 0}, 25));
}

}  // namespace
}  // namespace eng::test
