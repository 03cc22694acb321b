// Game shader files drawn through the lit template: their parameters reach the GPU, and a file
// that does not build shows up magenta and is named on standard error.
#include <fstream>

#include "engine/gfx/overlay.h"
#include "gfx_scene.h"
#include "tests/io/temp_dir.h"

namespace eng::test {
namespace {

// Unshaded spots of colour round the points listed, the rest in the base colour.
constexpr const char* SPOTS_SHADER = R"(
uniform vec3 base = vec3(1.0, 1.0, 1.0);
uniform vec4 spots[8];
uniform int spot_count = 0;
uniform vec4 spot_color;
void surface(inout SurfaceData s) {
  s.unshaded = true;
  s.albedo = base;
  for (int i = 0; i < 8; ++i) {
    if (i >= spot_count) break;
    if (distance(v_world_pos, spots[i].xyz) < spots[i].w) s.albedo = spot_color.rgb;
  }
}
)";

class ShaderMaterials : public GfxScene {
 protected:
  std::string write_shader(const std::string& name, const std::string& source) {
    std::string path = dir_.file(name);
    std::ofstream(path, std::ios::binary) << source;
    return path;
  }
  test_io::TempDir dir_;
};

TEST_F(ShaderMaterials, ParametersAndArraysChangeWhatIsDrawn) {
  ASSERT_FALSE(dir_.path().empty());
  auto mat = std::make_shared<ShaderMaterial>(write_shader("spots.glsl", SPOTS_SHADER));
  add_mesh(Mesh::quad({4, 3}), mat, {0, 0, 0});
  camera_->look_at_from({0, 0, 3}, {0, 0, 0});
  const Vec3 left{-1, 0, 0}, right{1, 0, 0}, middle{0, 0, 0};

  draw("defaults");
  EXPECT_TRUE(near_rgb(seen(left), {255, 255, 255}, 3)) << "the defaults written in the file";

  // The second entry too: the whole array is uploaded, not its first element. Colours are
  // given in sRGB and reach the shader linear, converted once.
  mat->set_param("spots", std::vector<Vec4>{{left, 0.3}, {right, 0.3}});
  mat->set_param("spot_count", 2);
  mat->set_param("spot_color", Color{0.5, 0.5, 0.5});
  mat->set_param("base", Color{0, 0, 1});
  draw("spots");
  EXPECT_TRUE(near_rgb(seen(left), {128, 128, 128}, 4));
  EXPECT_TRUE(near_rgb(seen(right), {128, 128, 128}, 4));
  EXPECT_TRUE(near_rgb(seen(middle), {0, 0, 255}, 3));

  // Fewer entries than before: the old ones do not linger.
  mat->set_param("spots", std::vector<Vec4>{{right, 0.3}});
  mat->set_param("spot_count", 2);
  draw("one_spot");
  EXPECT_TRUE(near_rgb(seen(left), {0, 0, 255}, 3));
  EXPECT_TRUE(near_rgb(seen(right), {128, 128, 128}, 4));

  // Cleared parameters fall back to the file's defaults.
  mat->clear_param("base");
  mat->clear_param("spot_count");
  draw("cleared");
  EXPECT_TRUE(near_rgb(seen(right), {255, 255, 255}, 3));
}

TEST_F(ShaderMaterials, AShaderThatDoesNotBuildDrawsMagentaAndIsNamed) {
  ASSERT_FALSE(dir_.path().empty());
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"a syntax error",
       write_shader("broken.glsl",
                    "void surface(inout SurfaceData s) { s.albedo = vec3(1.0) +; }")},
      {"no surface function", write_shader("empty_body.glsl", "uniform float unused = 1.0;\n")},
      {"a missing file", dir_.file("missing.glsl")},
  };
  camera_->look_at_from({0, 0, 4}, {0, 0, 0});
  add_mesh(Mesh::quad({1.5, 1.5}), StandardMaterial::fade({0, 1, 0, 1}), {1, 0, 0});
  for (const Case& c : cases) {
    auto* bad =
        add_mesh(Mesh::quad({1.5, 1.5}), std::make_shared<ShaderMaterial>(c.path), {-1, 0, 0});
    ::testing::internal::CaptureStderr();
    draw();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(near_rgb(seen({-1, 0, 0}), {255, 0, 255}, 4)) << c.what;
    EXPECT_NE(err.find(c.path), std::string::npos) << c.what << ": " << err;
    EXPECT_TRUE(near_rgb(seen({1, 0, 0}), {0, 255, 0}, 4)) << c.what << ": others draw as usual";
    bad->set_visible(false);
  }
}

TEST_F(ShaderMaterials, TheTemplatesSrgbToLinearMatchesTheEngines) {
  // Game shaders write sRGB colours through srgb_to_linear(); drawn unshaded they must come back
  // as written, the straight segment near black included.
  ASSERT_FALSE(dir_.path().empty());
  auto mat = std::make_shared<ShaderMaterial>(
      write_shader("srgb.glsl",
                   "void surface(inout SurfaceData s) {\n"
                   "  s.unshaded = true;\n"
                   "  s.albedo = srgb_to_linear(vec3(0.5, 0.03, 0.9));\n"
                   "}\n"));
  add_mesh(Mesh::quad({4, 3}), mat, {0, 0, 0});
  camera_->look_at_from({0, 0, 3}, {0, 0, 0});
  draw();
  EXPECT_TRUE(near_rgb(seen({0, 0, 0}), {0.5 * 255, 0.03 * 255, 0.9 * 255}, 2));
}

TEST_F(ShaderMaterials, FullWindowOverlaysDrawOverTheSceneWithTheirParameters) {
  ASSERT_FALSE(dir_.path().empty());
  // The lower half tinted; uv (0, 0) is the bottom left.
  std::string tint = write_shader("tint.glsl",
                                  "uniform vec4 tint = vec4(0.0, 0.0, 0.0, 0.0);\n"
                                  "vec4 overlay(vec2 uv) {\n"
                                  "  return vec4(tint.rgb, uv.y < 0.5 ? tint.a : 0.0);\n"
                                  "}\n");
  auto white = std::make_shared<StandardMaterial>();
  white->unshaded = true;
  add_mesh(Mesh::quad({8, 8}), white, {0, 0, 0});
  camera_->look_at_from({0, 0, 3}, {0, 0, 0});
  auto* tinted = root().add<FullscreenOverlay>("tint", tint);
  auto* vignette = root().add<FullscreenOverlay>("vignette", "shaders/vignette");
  vignette->visible = false;

  tinted->material->set_param("tint", Color{0, 0, 1, 0.5});
  ::testing::internal::CaptureStderr();
  draw("tint");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "") << "the overlay builds";
  // Overlays blend over the encoded colour: half of white and blue in sRGB terms.
  EXPECT_TRUE(near_rgb(mean({W / 2.0, H * 0.8}), {128, 128, 255}, 4)) << "lower half";
  EXPECT_TRUE(near_rgb(mean({W / 2.0, H * 0.2}), {255, 255, 255}, 3)) << "upper half";

  // The game's vignette: darker corners, a centre left alone.
  tinted->visible = false;
  vignette->visible = true;
  ::testing::internal::CaptureStderr();
  draw("vignette");
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  EXPECT_LT(mean({3, 3}).luma(), mean({W / 2.0, H / 2.0}).luma() - 40);
  EXPECT_GT(mean({W / 2.0, H / 2.0}).luma(), 245);
}

TEST(ShaderMaterialParams, ArraysKeepAtMostTheShaderLimit) {
  ShaderMaterial m("shaders/cheese");
  m.set_param("bites", std::vector<Vec4>(ShaderMaterial::MAX_ARRAY + 5, Vec4{1, 2, 3, 4}));
  const auto* v = m.param("bites");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(std::holds_alternative<std::vector<Vec4>>(*v));
  EXPECT_EQ(std::get<std::vector<Vec4>>(*v).size(), size_t(ShaderMaterial::MAX_ARRAY));
}

TEST(ShaderMaterialParams, TheSourceIsReadFromTheProjectFolderWithItsExtensionAdded) {
  set_project_dir(TARVOLINE_PROJECT_DIR);
  EXPECT_NE(ShaderMaterial("shaders/cheese").source().find("void surface("), std::string::npos);
  EXPECT_TRUE(ShaderMaterial("shaders/no_such_shader").source().empty());
}

}  // namespace
}  // namespace eng::test
