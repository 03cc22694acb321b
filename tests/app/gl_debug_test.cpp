// The sanitizer build reports GL errors through the driver's debug output, as they happen.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/app.h"
#include "engine/app/gl_debug.h"
#include "engine/core/log.h"

namespace {

TEST(GlDebug, AnInvalidCallIsLoggedAsAGlError) {
  if (!eng::gl_debug_wanted()) GTEST_SKIP() << "GL debug output is on in the sanitizer build";
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  eng::App app;
  eng::AppConfig config;
  config.title = "gl debug test";
  config.width = config.height = 32;
  config.visible = false;
  ASSERT_TRUE(app.open(config));
  eng::LogCapture capture(eng::LogLevel::ERROR);
  glEnable(0x7fff);  // no such capability: GL_INVALID_ENUM
  while (glGetError() != GL_NO_ERROR) {
  }
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_EQ(capture.lines()[0].module, "gl");
  EXPECT_NE(capture.lines()[0].message.find("error"), std::string::npos);
}

}  // namespace
