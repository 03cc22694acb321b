// Drawing through GL in a hidden window of our own, into an offscreen target read back here.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "engine/app/app.h"
#include "engine/gfx/renderer.h"
#include "engine/gl/gl_program.h"
#include "engine/ui/ui_renderer.h"
#include "ui_fixture.h"

namespace eng::test {
namespace {

// Drawing tests add controls to layer_, call render() and check colours with pixel(), which reads
// the copy the last render() left in pixels_. The window only supplies the GL context; the picture
// goes to a W × H texture, where control coordinates are also pixel coordinates.
class GlContext : public ::testing::Test {
 protected:
  static constexpr int W = 400, H = 240;

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    app_ = std::make_unique<App>();
    AppConfig config;
    config.title = "ui test";
    config.width = config.height = 64;
    config.vsync = false;
    config.visible = false;
    ASSERT_TRUE(app_->open(config));
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  }
  void TearDown() override {
    // A skipped SetUp still leads here, with app_ null and no context to make GL calls in.
    if (!app_) return;
    layer_.reset();  // its GL objects go while the context is current
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &color_);
    // Last, because the deletions above need the context that app_ holds.
    app_.reset();
  }
  // Pixel (x, y) with y from the top, as RGB 0..255.
  std::array<int, 3> pixel(int x, int y) const {
    // glReadPixels stores the bottom row first, so y is flipped: pixel(21, 90) reads row 149, from
    // byte (149 × 400 + 21) × 4 = 238484. Nothing checks the range: x must stay below W and y
    // below H.
    const uint8_t* p = &pixels_[(size_t(H - 1 - y) * W + x) * 4];
    return {p[0], p[1], p[2]};
  }
  void render() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, W, H);
    // In bytes this is about {51, 77, 102}, the colour the tests expect wherever nothing was
    // drawn.
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    layer_->draw({W, H, 1});
    pixels_.assign(size_t(W) * H * 4, 0);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  }
  static bool near(std::array<int, 3> a, std::array<int, 3> b, int tol = 12) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(a[i] - b[i]) > tol) return false;
    return true;
  }

  std::unique_ptr<App> app_;
  GLuint fbo_ = 0, color_ = 0;
  // Built with the fixture, before SetUp opens a context, so constructing a UiLayer must need no
  // GL.
  std::unique_ptr<UiLayer> layer_ = std::make_unique<UiLayer>();
  std::vector<uint8_t> pixels_;
};

TEST_F(GlContext, ShaderBuildsInBothDialects) {
  for (bool es : {false, true}) {
    std::string log;
    GlProgram prog;
    prog.build(ui_shader_body(false), ui_shader_body(true),
               es ? GlslDialect::ES_300 : GlslDialect::DESKTOP_330, log);
    EXPECT_NE(prog.id(), 0u) << (es ? "GLSL ES 3.00: " : "GLSL 3.30: ") << log;
  }
}

TEST_F(GlContext, DrawsRoundedBordersShadowsShapesAndOutlinedText) {
  StyleBox style;
  style.bg_color = {1, 0, 0, 1};
  style.border_width = 4;
  style.border_color = {1, 1, 0, 1};
  style.corner_radius = 30;
  style.set_shadow({0, 0, 0, 0.6}, 10, {0, 8});
  auto* panel = layer_->add<Panel>(style);
  panel->set_rect({{20, 20}, {200, 140}});
  auto* label = layer_->add<Label>("Ж");
  label->font = game_font();
  label->style.size = 96;
  label->style.color = {1, 1, 1, 1};
  label->style.outline = 16;
  label->style.outline_color = {0, 0, 0, 1};
  label->position = {260, 40};
  auto* drawn = layer_->add<DrawnControl>();
  drawn->set_rect({{0, 180}, {400, 60}});
  // Painter coordinates start at the control's corner: the circle's centre (30, 30) lands on pixel
  // (30, 210). The polygon is concave, its notch reaching in to x = 100, so filling its convex
  // hull would colour pixel (112, 210).
  drawn->on_draw = [](Painter& p, Vec2) {
    p.fill_circle({30, 30}, 20, {0, 1, 0, 1});
    p.fill_polygon({{80, 10}, {120, 10}, {100, 30}, {120, 50}, {80, 50}}, {0, 0, 1, 1});
    p.draw_polyline({{150, 10}, {250, 50}}, {1, 0, 1, 1}, 6, false);
  };
  render();

  EXPECT_TRUE(near(pixel(120, 90), {255, 0, 0})) << "inside the box";
  EXPECT_TRUE(near(pixel(21, 90), {255, 255, 0})) << "on the left border";
  EXPECT_TRUE(near(pixel(120, 158), {255, 255, 0})) << "on the bottom border";
  // The corner arc is centred on (50, 50); (22, 22) lies about 39.6 from it, beyond the radius of
  // 30.
  EXPECT_TRUE(near(pixel(22, 22), {51, 77, 102}, 20)) << "the rounded corner is cut away";
  auto shadow = pixel(120, 166);
  // Black at 0.6 over the background's blue of 102 leaves 102 × 0.4 ≈ 41 at full strength, inside
  // the two bounds.
  EXPECT_LT(shadow[2], 95) << "a shadow falls below the box";
  EXPECT_GT(shadow[2], 20) << "and it is soft, not solid";
  EXPECT_TRUE(near(pixel(120, 195), {51, 77, 102}, 4)) << "the shadow has faded out";

  // The letter: white fill somewhere, a black outline around it.
  int white = 0, black = 0;
  for (int y = 30; y < 170; ++y)
    for (int x = 250; x < 400; ++x) {
      auto p = pixel(x, y);
      // The two counts cannot overlap, and the background matches neither: its blue of 102 is too
      // far from both 0 and 255.
      white += near(p, {255, 255, 255}, 30);
      black += near(p, {0, 0, 0}, 30);
    }
  EXPECT_GT(white, 400);
  EXPECT_GT(black, 400);

  EXPECT_TRUE(near(pixel(30, 210), {0, 255, 0})) << "circle";
  EXPECT_TRUE(near(pixel(90, 210), {0, 0, 255})) << "polygon";
  EXPECT_TRUE(near(pixel(112, 210), {51, 77, 102}, 4)) << "the polygon's notch stays empty";
  EXPECT_TRUE(near(pixel(200, 210), {255, 0, 255}, 30)) << "line";
}

TEST_F(GlContext, ScrollAreaClipsItsContent) {
  auto* area = layer_->add<ScrollArea>();
  area->set_rect({{50, 50}, {200, 100}});
  auto* list = area->add<VBox>(0);
  for (int i = 0; i < 6; ++i) {
    auto* row = list->add<ColorRect>(i % 2 ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1});
    row->min_size = {0, 50};
  }
  // Row i now spans y = 25 + 50 × i to 75 + 50 × i. Without clipping, row 0 would cover y = 40 and
  // row 2 (125 to 175) would cover y = 170, so both background checks would fail.
  area->scroll = 25;
  render();
  EXPECT_TRUE(near(pixel(100, 60), {255, 0, 0})) << "row 0, half scrolled away";
  EXPECT_TRUE(near(pixel(100, 90), {0, 255, 0})) << "row 1";
  EXPECT_TRUE(near(pixel(100, 40), {51, 77, 102}, 4)) << "above the area: clipped";
  EXPECT_TRUE(near(pixel(100, 170), {51, 77, 102}, 4)) << "below the area: clipped";
}

}  // namespace
}  // namespace eng::test
