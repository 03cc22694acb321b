// The final pass's edge smoothing and the scale-up of a scene drawn smaller than the window,
// on a bright square turned a little over a dark ground: at every quality level the square's
// edge gets in-between shades where plain sampling would step, its flat inside and the ground
// keep their colours, nothing overshoots either (no halos, no dark rims), and the square covers
// the same part of the window as at full size (the scale-up fills the window, unshifted).
#include <epoxy/gl.h>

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
  // The square's coverage of the window (each pixel's share between ground and inside) and the
  // centre of that coverage, in pixels.
  auto coverage = [&](double& area, Vec2& centre) {
    area = 0, centre = {0, 0};
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        double c = std::clamp((pixel(x, y).g - ground) / (inside - ground), 0.0, 1.0);
        area += c, centre.x += c * (x + 0.5), centre.y += c * (y + 0.5);
      }
    centre = {centre.x / area, centre.y / area};
  };
  double full_area = 0;
  Vec2 full_centre;
  for (QualityLevel level : {QualityLevel::HIGH, QualityLevel::MEDIUM, QualityLevel::LOW}) {
    renderer().quality().force(level);
    // The window starts magenta: whatever the frame leaves uncovered shows.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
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
    double area = 0;
    Vec2 centre;
    coverage(area, centre);
    if (level == QualityLevel::HIGH) {
      full_area = area, full_centre = centre;
      continue;
    }
    EXPECT_NEAR(area, full_area, full_area * 0.03) << name << ": the square is scaled wrongly";
    EXPECT_NEAR(centre.x, full_centre.x, 0.25) << name << ": the picture is shifted";
    EXPECT_NEAR(centre.y, full_centre.y, 0.25) << name;
  }
  renderer().quality().force(QualityLevel::HIGH);
}

}  // namespace
}  // namespace eng::test
