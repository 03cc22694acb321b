// A window asked to be larger than the driver can draw, on the command line or by a resize while
// running, is drawn at the bound and never crashes the GL or window libraries.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/app.h"
#include "engine/core/node.h"

namespace {

bool have_display() {
  return std::getenv("DISPLAY") != nullptr;
}

void expect_in_bound(const eng::App& app, const char* when) {
  const eng::Viewport& vp = app.viewport();
  EXPECT_LE(vp.width * vp.content_scale, app.max_side()) << when;
  EXPECT_LE(vp.height * vp.content_scale, app.max_side()) << when;
  EXPECT_GE(vp.width, 1) << when;
  EXPECT_GE(vp.height, 1) << when;
}

TEST(WindowBounds, ASizePastTheBoundOpensAtIt) {
  if (!have_display()) GTEST_SKIP() << "no display";
  eng::App app;
  eng::AppConfig cfg;
  cfg.visible = false;
  cfg.width = 99999;
  cfg.height = 40000;
  ASSERT_TRUE(app.open(cfg));
  EXPECT_LE(app.max_side(), eng::MAX_WINDOW_SIDE);
  EXPECT_GE(app.max_side(), 1024);
  for (int i = 0; i < 3; ++i) app.frame(1.0 / 60);
  expect_in_bound(app, "opened");
}

TEST(WindowBounds, AResizePastTheBoundDrawsAtItAndComesBack) {
  if (!have_display()) GTEST_SKIP() << "no display";
  eng::App app;
  eng::AppConfig cfg;
  cfg.visible = false;
  cfg.width = 320;
  cfg.height = 200;
  ASSERT_TRUE(app.open(cfg));
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{30000, 300}, {400, 32767}, {99999, 99999}, {1, 1}, {640, 360}};
  for (Size s : sizes) {
    app.set_window_size(s.w, s.h);
    for (int i = 0; i < 4; ++i) app.frame(1.0 / 60);  // the resize arrives, frames are drawn
    expect_in_bound(app, (std::to_string(s.w) + "x" + std::to_string(s.h)).c_str());
  }
  EXPECT_DOUBLE_EQ(app.viewport().width, 640);
  EXPECT_DOUBLE_EQ(app.viewport().height, 360);
}

}  // namespace
