// The final pass's edge smoothing and the sharpening of a scene drawn smaller than the window,
// on a bright square turned a little over a dark ground: at every quality level the square's
// edge gets in-between shades where plain sampling would step, its flat inside and the ground
// keep their colours, and nothing overshoots either (no halos, no dark rims).
#include "gfx_scene.h"

namespace eng::test {
namespace {

using FinalPass = GfxScene;

TEST_F(FinalPass, EdgesAreSmoothedAndNothingOvershootsAtEveryLevel) {
  env_->settings.glow = false;
  auto bright = StandardMaterial::lit({0.8, 0.8, 0.8});
  bright->unshaded = true;
  add_mesh(Mesh::plane({2, 2}), bright, {0, 0, 0})->set_yaw(0.3);
  camera_->look_at_from({0, 5, 0.001}, {0, 0, 0});
  const double inside = 0.8 * 255, ground = 0.05 * 255;
  for (QualityLevel level : {QualityLevel::HIGH, QualityLevel::MEDIUM, QualityLevel::LOW}) {
    renderer().quality().force(level);
    draw(quality_name(level));
    const char* name = quality_name(level);
    EXPECT_TRUE(near_rgb(seen({0, 0, 0}), {inside, inside, inside}, 2)) << name;
    EXPECT_TRUE(near_rgb(mean({5, 5}), {ground, ground, ground}, 2)) << name;
    int over = count_pixels([&](Rgb p) { return p.g > inside + 2 || p.g < ground - 2; });
    EXPECT_EQ(over, 0) << name << ": pixels beyond the colours drawn (a halo or a dark rim)";
    // The square is about 64 pixels a side: its outline is some 250 pixels long, and a smoothed
    // edge is shaded part-way along most of it.
    int between = count_pixels([&](Rgb p) { return p.g > ground + 30 && p.g < inside - 30; });
    EXPECT_GT(between, 150) << name << ": the edge is not smoothed";
    EXPECT_LT(between, 1500) << name << ": more than the edge is blurred";
  }
  renderer().quality().force(QualityLevel::HIGH);
}

}  // namespace
}  // namespace eng::test
