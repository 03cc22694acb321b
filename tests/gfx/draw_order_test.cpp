// What lies over what: blended surfaces mixing with what is behind them, back to front, and 3D
// labels that ignore depth.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/gfx/label3d.h"
#include "gfx_scene.h"

namespace eng::test {
namespace {

using DrawOrder = GfxScene;

std::shared_ptr<StandardMaterial> flat(Color c) {
  auto m = std::make_shared<StandardMaterial>();
  m->albedo = c;
  m->unshaded = true;
  return m;
}

// An sRGB byte value of a linear intensity.
double srgb_byte(double linear) {
  return Color::linear_to_srgb(linear) * 255;
}

TEST_F(DrawOrder, AnAlphaBlendedQuadMixesItsColourWithWhatIsBehind) {
  camera_->look_at_from({0, 0, 4}, {0, 0, 0});
  // Added first, drawn last: blended surfaces wait for the opaque pass.
  add_mesh(Mesh::quad({4, 1}), StandardMaterial::fade({0, 1, 0, 0.5}), {0, 0, 0});
  add_mesh(Mesh::quad({2, 2}), flat({1, 0, 0}), {0, 0, -1});
  // A blended quad behind the opaque one stays hidden there.
  add_mesh(Mesh::quad({6, 6}), StandardMaterial::fade({0, 0, 1, 0.5}), {0, 0, -2});
  draw();

  // Mixed in linear light in the HDR target.
  double half = srgb_byte(0.5);
  EXPECT_TRUE(near_rgb(seen({0, 0, 0}), {half, half, 0}, 6)) << "green over red";
  EXPECT_TRUE(near_rgb(seen({0, 0.8, -1}), {255, 0, 0}, 4)) << "red alone, blue hidden behind it";
  double bg = Color::srgb_to_linear(0.05);
  Rgb over_bg = seen({1.7, 0, 0});  // green over blue over the background
  EXPECT_TRUE(
      near_rgb(over_bg, {srgb_byte(bg / 4), srgb_byte(0.5 + bg / 4), srgb_byte(0.25 + bg / 4)}, 6));
}

TEST_F(DrawOrder, BlendedSurfacesDrawBackToFrontWhateverTheirOrderInTheTree) {
  camera_->look_at_from({0, 0, 4}, {0, 0, 0});
  // The nearer one first in the tree.
  add_mesh(Mesh::quad({2, 2}), StandardMaterial::fade({0, 1, 0, 0.5}), {0, 0, 0});
  add_mesh(Mesh::quad({2, 2}), StandardMaterial::fade({0, 0, 1, 0.5}), {0, 0, -1});
  env_->settings.background_color = {0, 0, 0, 1};
  draw();
  // Near green over far blue: half green, a quarter blue (the other way round would swap them).
  EXPECT_TRUE(near_rgb(seen({0, 0, 0}), {0, srgb_byte(0.5), srgb_byte(0.25)}, 6));
}

// Opaque groups draw nearest first, and that order is the renderer's: the same scene built in
// any order of the tree gives the same picture, an opaque extra pass still covers its surface,
// and a pass drawn only where its surface is hidden still finds what hides it.
TEST_F(DrawOrder, OpaqueOrderDoesNotChangeThePicture) {
  camera_->look_at_from({0, 5, 6}, {0, 0, 0});
  add_sun({-2, 6, 3}, true);
  auto hidden_only = flat({1, 0, 1});
  hidden_only->only_where_hidden = true;
  hidden_only->render_priority = 10;
  auto outline = flat({0.1, 0.1, 0.1});
  outline->grow = 0.02;
  outline->cull_front = true;
  // The same scene twice, one built in the other's reverse order; one shown at a time.
  auto build = [&](bool reversed) {
    auto* holder = root().add<Node3D>(reversed ? "reversed" : "in order");
    std::vector<std::function<void()>> adds = {
        [&] {
          add_mesh(Mesh::plane({12, 12}), StandardMaterial::lit({0.8, 0.7, 0.6}), {}, holder);
        },
        [&] {
          add_mesh(Mesh::box({1, 1, 1}), StandardMaterial::lit({0.2, 0.5, 0.9}), {0, 0.5, 1.5},
                   holder);
        },
        [&] {
          // Behind the box from the camera: its hidden part shows magenta.
          auto* s = add_mesh(Mesh::sphere(0.4), StandardMaterial::lit({0.9, 0.3, 0.2}),
                             {0, 0.4, -0.2}, holder);
          s->extra_pass = hidden_only;
        },
        [&] {
          auto* t = add_mesh(Mesh::torus(0.2, 0.45), StandardMaterial::lit({0.9, 0.8, 0.2}),
                             {1.8, 0.3, 0}, holder);
          t->extra_pass = outline;
        },
        [&] {
          add_mesh(Mesh::box({8, 0.2, 0.2}), StandardMaterial::lit({0.5, 0.5, 0.5}), {0, 0.1, -3},
                   holder);
        },
    };
    if (reversed) std::reverse(adds.begin(), adds.end());
    for (auto& add : adds) add();
    return holder;
  };
  Node3D* in_order = build(false);
  Node3D* reversed = build(true);
  reversed->set_visible(false);
  draw("in_order");
  std::vector<uint8_t> first = pixels_;
  in_order->set_visible(false);
  reversed->set_visible(true);
  draw("reversed");
  ASSERT_EQ(pixels_.size(), first.size());
  int differing = 0;
  for (size_t i = 0; i < first.size(); ++i) differing += std::abs(first[i] - pixels_[i]) > 2;
  EXPECT_LT(differing, 20) << "of " << first.size() << " channel values";
  // The hidden half of the sphere shows through the box; its visible half does not.
  int magenta = 0;
  for (size_t i = 0; i + 3 < pixels_.size(); i += 4)
    magenta += pixels_[i] > 200 && pixels_[i + 1] < 60 && pixels_[i + 2] > 200;
  EXPECT_GT(magenta, 10) << "the pass where hidden found nothing hiding it";
}

TEST_F(DrawOrder, ALabelWithoutDepthTestStaysVisibleBehindGeometry) {
  camera_->look_at_from({0, 0, 4}, {0, 0, 0});
  add_mesh(Mesh::box({3, 3, 0.2}), flat({1, 0, 0}), {0, 0, 0});
  auto* label = root().add<Label3D>("label", "HH");
  label->font_size = 64;
  label->pixel_size = 0.02;
  label->modulate = {0, 1, 0, 1};
  label->set_position({0, 0, -2});  // well behind the box
  ASSERT_TRUE(std::filesystem::is_regular_file(project_path(label->font)))
      << label->font << " is missing (scripts/setup.sh fetches it)";
  auto green = [](Rgb p) { return p.g > 150 && p.r < 90; };

  label->depth_test = true;
  draw("hidden");
  EXPECT_LE(count_pixels(green), 2) << "with a depth test the box hides the label";

  label->depth_test = false;
  draw("shown");
  EXPECT_GT(count_pixels(green), 60) << "without one it is drawn over the box";
  EXPECT_TRUE(near_rgb(seen({1.3, 1.3, 0}), {255, 0, 0}, 4)) << "the box is still drawn around it";
}

}  // namespace
}  // namespace eng::test
