// Light, shadow, glow and colour encoding, drawn and checked by regions of pixels.
#include <cmath>

#include "gfx_scene.h"

namespace eng::test {
namespace {

using Lighting = GfxScene;

TEST_F(Lighting, ASphereIsBrighterOnTheSideFacingTheSun) {
  add_mesh(Mesh::sphere(1, 48, 24), StandardMaterial::lit({0.8, 0.8, 0.8}), {0, 0, 0});
  camera_->look_at_from({0, 0, 4}, {0, 0, 0});
  const Vec3 right{0.75, 0, 0.66}, left{-0.75, 0, 0.66};
  // The sun from either side: the brighter half must follow it.
  for (double side : {1.0, -1.0}) {
    auto* sun = add_sun({5 * side, 1, 2});
    draw(side > 0 ? "sun_right" : "sun_left");
    Rgb sunny = seen(side > 0 ? right : left), far = seen(side > 0 ? left : right);
    EXPECT_GT(sunny.luma(), far.luma() + 40) << "sun on the " << (side > 0 ? "right" : "left");
    // The far side still gets the ambient light, never the background's black.
    EXPECT_GT(far.luma(), 20);
    sun->set_visible(false);
  }
}

TEST_F(Lighting, ABoxCastsItsShadowAwayFromTheSun) {
  add_mesh(Mesh::plane({10, 10}), StandardMaterial::lit({0.9, 0.9, 0.9}), {0, 0, 0});
  add_mesh(Mesh::box({1.6, 1.6, 1.6}), StandardMaterial::lit({0.5, 0.4, 0.3}), {0, 0.8, 0});
  // High from +x: the shadow lies on the -x side, out to about x = -1.9.
  auto* sun = add_sun({4, 6, 0}, true);
  camera_->look_at_from({0, 6, 5}, {0, 0, 0});
  const Vec3 in_shadow{-1.3, 0, 0}, beside_shadow{-1.3, 0, 1.8}, sun_side{1.3, 0, 0};

  draw("shadow_on");
  Rgb shadowed = seen(in_shadow), beside = seen(beside_shadow), sunny = seen(sun_side);
  EXPECT_LT(shadowed.luma(), beside.luma() - 30);
  EXPECT_LT(shadowed.luma(), sunny.luma() - 30);
  EXPECT_NEAR(beside.luma(), sunny.luma(), 20) << "the lit plane is even on both sides";

  // The same spot without shadows is as bright as its lit neighbour: the darkening was the
  // shadow, not the light's angle.
  sun->shadow = false;
  draw("shadow_off");
  EXPECT_NEAR(seen(in_shadow).luma(), seen(beside_shadow).luma(), 10);
}

// A still caster's shadow is kept between frames, but never past a change: moved, hidden or
// shown again, the shadow follows, and a moving caster's shadow joins it every frame.
TEST_F(Lighting, KeptShadowsOfStillCastersFollowWhatChanges) {
  add_mesh(Mesh::plane({10, 10}), StandardMaterial::lit({0.9, 0.9, 0.9}), {0, 0, 0});
  auto* still =
      add_mesh(Mesh::box({1.6, 1.6, 1.6}), StandardMaterial::lit({0.5, 0.4, 0.3}), {0, 0.8, 0});
  still->still = true;
  auto* mover =
      add_mesh(Mesh::box({0.8, 0.8, 0.8}), StandardMaterial::lit({0.3, 0.4, 0.5}), {0, 0.4, 2.4});
  add_sun({4, 6, 0}, true);
  camera_->look_at_from({0, 6, 5}, {0, 0, 0});
  const Vec3 still_shadow{-1.3, 0, 0}, moved_shadow{-1.3, 0, -2.2}, mover_shadow{-0.9, 0, 2.4};
  auto dark = [&](Vec3 p) { return seen(p).luma() < seen({1.3, 0, 0}).luma() - 30; };

  draw("first");
  EXPECT_TRUE(dark(still_shadow));
  EXPECT_FALSE(dark(moved_shadow));
  EXPECT_TRUE(dark(mover_shadow));
  draw("kept");
  EXPECT_TRUE(dark(still_shadow)) << "the kept map still holds the shadow";
  EXPECT_TRUE(dark(mover_shadow)) << "what moves is drawn over the kept map";

  still->set_position({0, 0.8, -2.2});
  mover->set_position({0, 0.4, 3.4});
  draw("moved");
  EXPECT_FALSE(dark(still_shadow)) << "the old shadow stayed behind";
  EXPECT_TRUE(dark(moved_shadow));
  EXPECT_FALSE(dark(mover_shadow));

  still->set_visible(false);
  draw("hidden");
  EXPECT_FALSE(dark(moved_shadow));
  still->set_visible(true);
  draw("shown");
  EXPECT_TRUE(dark(moved_shadow));
}

// The quality levels draw the scene smaller and scale it up to the whole window: the picture
// keeps its place and colours, only softer.
TEST_F(Lighting, LowerQualityDrawsASmallerSceneScaledToTheWindow) {
  add_mesh(Mesh::plane({10, 10}), StandardMaterial::lit({0.9, 0.9, 0.9}), {0, 0, 0});
  add_mesh(Mesh::box({1.6, 1.6, 1.6}), StandardMaterial::lit({0.8, 0.2, 0.1}), {0, 0.8, 0});
  add_sun({4, 6, 0}, true);
  camera_->look_at_from({0, 6, 5}, {0, 0, 0});
  const Vec3 box_top{0, 1.6, 0}, floor{3, 0, 2};
  struct Case {
    QualityLevel level;
    double scale;
  };
  for (const Case& c : {Case{QualityLevel::HIGH, 1.0}, Case{QualityLevel::MEDIUM, 0.75},
                        Case{QualityLevel::LOW, 0.6}}) {
    renderer().quality().force(c.level);
    draw(quality_name(c.level));
    int w = 0, h = 0;
    std::vector<float> hdr;
    EXPECT_TRUE(renderer().read_scene_hdr(w, h, hdr));
    EXPECT_NEAR(w, W * c.scale, 1) << quality_name(c.level);
    EXPECT_NEAR(h, H * c.scale, 1) << quality_name(c.level);
    EXPECT_EQ(w_, W) << "the window is filled at every level";
    Rgb box = seen(box_top);
    EXPECT_GT(box.r, box.g + 60) << quality_name(c.level) << ": the box is where it was";
    EXPECT_GT(seen(floor).luma(), 150) << quality_name(c.level);
  }
  renderer().quality().force(QualityLevel::HIGH);
}

// The cheap lighting of the lower levels keeps the sun as the full lighting has it: the side
// facing it as bright, and its highlight on a glossy surface.
TEST_F(Lighting, TheCheapLightingKeepsTheSunAndItsHighlight) {
  auto glossy = StandardMaterial::lit({0.7, 0.3, 0.2}, 0.3);
  add_mesh(Mesh::sphere(1, 64, 32), glossy, {0, 0, 0});
  camera_->look_at_from({0, 0, 4}, {0, 0, 0});
  const Vec3 to_sun = Vec3{4, 1, 2}.normalized();
  add_sun(to_sun * 10);
  const Vec3 highlight = (to_sun + Vec3{0, 0, 1}).normalized(), facing = to_sun;
  Rgb seen_at[2][2];  // [lite][highlight, facing]
  for (bool lite : {false, true}) {
    QualitySettings s = quality_settings(QualityLevel::LOW);
    s.lite_lighting = lite;
    renderer().quality().force(QualityLevel::LOW, s);
    draw(lite ? "lite" : "full");
    seen_at[lite][0] = seen(highlight, 1);
    seen_at[lite][1] = seen(facing, 1);
    EXPECT_GT(seen_at[lite][0].luma(), seen_at[lite][1].luma() + 30)
        << (lite ? "lite" : "full") << ": the sun's highlight shows";
  }
  renderer().quality().force(QualityLevel::HIGH);
  for (int k = 0; k < 2; ++k)
    EXPECT_TRUE(near_rgb(seen_at[1][k], seen_at[0][k], 8)) << (k == 0 ? "highlight" : "facing");
}

TEST_F(Lighting, AnEmissiveObjectGlowsBeyondItsEdgeOnlyWithGlowOn) {
  env_->settings.background_color = {0, 0, 0, 1};
  env_->settings.ambient_energy = 0;
  auto hot = StandardMaterial::lit({0, 0, 0});
  hot->emission = {1, 0.7, 0.3};
  hot->emission_energy = 8;
  add_mesh(Mesh::sphere(0.5, 48, 24), hot, {0, 0, 0});
  camera_->look_at_from({0, 0, 4}, {0, 0, 0});

  // Mean brightness of a ring around the sphere's outline, from `from` to `to` pixels out.
  auto ring = [&](double from, double to) {
    Vec2 c = camera_->unproject_position({0, 0, 0});
    double edge = camera_->unproject_position({0.5, 0, 0}).x - c.x;
    double sum = 0;
    int n = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        double d = std::hypot(x + 0.5 - c.x, y + 0.5 - c.y) - edge;
        if (d < from || d > to) continue;
        sum += pixel(x, y).luma();
        ++n;
      }
    return n ? sum / n : -1;
  };

  env_->settings.glow = false;
  draw("glow_off");
  double off_ring = ring(4, 10);
  EXPECT_GT(seen({0, 0, 0.5}).luma(), 200) << "the sphere itself is bright";
  EXPECT_LT(off_ring, 4) << "no glow: dark right outside the sphere";

  env_->settings.glow = true;
  env_->settings.glow_intensity = 0.8;
  env_->settings.glow_hdr_threshold = 1.0;
  draw("glow_on");
  EXPECT_GT(ring(4, 10), off_ring + 10) << "the glow spills over the edge";
  EXPECT_LT(mean({4, 4}).luma(), 6) << "and fades before the window's corner";

  // Only what is brighter than the threshold glows (plus the bloom's share of everything), and
  // what passed it spreads through the coarser levels, far past the edge.
  struct Case {
    double energy, threshold, bloom;
    bool glows;
  };
  const Case cases[] = {
      {8, 1.0, 0, true}, {0.8, 1.0, 0, false}, {4, 8.0, 0, false}, {4, 8.0, 0.5, true}};
  // At every quality level: each has its own depth of chain, whose last step up is taken by the
  // final pass.
  for (QualityLevel q : {QualityLevel::HIGH, QualityLevel::MEDIUM, QualityLevel::LOW})
    for (const Case& c : cases) {
      renderer().quality().force(q);
      hot->emission_energy = c.energy;
      env_->settings.glow_hdr_threshold = c.threshold;
      env_->settings.glow_bloom = c.bloom;
      draw("glow_case");
      const std::string what = std::string(quality_name(q)) + ": energy " +
                               std::to_string(c.energy) + ", threshold " +
                               std::to_string(c.threshold) + ", bloom " + std::to_string(c.bloom);
      if (c.glows) {
        EXPECT_GT(ring(4, 10), off_ring + 3) << what;
        EXPECT_GT(ring(14, 24), off_ring + 0.5) << what << ": the coarse levels carry it far";
      } else {
        EXPECT_LT(ring(4, 10), off_ring + 1.5) << what;
      }
      EXPECT_LT(mean({4, 4}).luma(), 6) << what << ": the corner stays dark";
    }
  renderer().quality().force(QualityLevel::HIGH);
}

TEST_F(Lighting, UnshadedColoursComeBackAsGiven) {
  // sRGB in, linear in the HDR target, sRGB out: a colour that is converted once too often (or
  // not at all) reads back far off.
  auto mat = std::make_shared<StandardMaterial>();
  mat->unshaded = true;
  add_mesh(Mesh::quad({4, 4}), mat, {0, 0, 0});
  camera_->look_at_from({0, 0, 3}, {0, 0, 0});
  const Color cases[] = {{0.5, 0.25, 0.75}, {0.1, 0.9, 0.02}, {1, 1, 1}, {0.2, 0.2, 0.2}};
  for (Color c : cases) {
    mat->albedo = c;
    draw();
    EXPECT_TRUE(near_rgb(mean({W / 2.0, H / 2.0}), {c.r * 255, c.g * 255, c.b * 255}, 3));
  }
}

}  // namespace
}  // namespace eng::test
