/*
 * Exercises the log through LogCapture, which collects lines for as long as it lives and sets the
 * threshold that decides which get through. Captures nest by scope: the newest one receives the
 * lines, and its destruction hands sink and threshold back to the one around it. Tests therefore
 * create a capture before logging and read it while it is alive.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Log, LinesBelowTheThresholdAreDroppedAndTheRestKeepLevelModuleAndText) {
  eng::LogCapture capture(eng::LogLevel::WARN);
  eng::log_debug("core", "hidden %d", 1);
  eng::log_info("core", "hidden %d", 2);
  eng::log_warn("glb", "cannot open %s", "x.glb");
  eng::log_error("audio", "%s", "no device");
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].level, eng::LogLevel::WARN);
  EXPECT_EQ(capture.lines()[0].module, "glb");
  EXPECT_EQ(capture.lines()[0].message, "cannot open x.glb");
  EXPECT_EQ(capture.lines()[1].level, eng::LogLevel::ERROR);
  EXPECT_TRUE(capture.contains("no device"));
  EXPECT_FALSE(capture.contains("hidden"));
}

// The brackets at both ends show a cut on either side; the whole message is 3002 characters.
TEST(Log, LongMessagesAreFormattedWhole) {
  eng::LogCapture capture;
  std::string long_text(3000, 'a');
  eng::log_info("io", "[%s]", long_text.c_str());
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].message, "[" + long_text + "]");
}

TEST(Log, CapturesNestAndRestoreTheOuterSinkAndThreshold) {
  eng::LogCapture outer(eng::LogLevel::INFO);
  {
    eng::LogCapture inner(eng::LogLevel::ERROR);
    // The inner threshold drops this, and it does not fall through to the outer capture, although
    // that one accepts warnings.
    eng::log_warn("core", "to nobody");
    eng::log_error("core", "to inner");
    EXPECT_EQ(inner.lines().size(), 1u);
  }
  EXPECT_EQ(eng::log_threshold(), eng::LogLevel::INFO);
  eng::log_info("core", "to outer");
  ASSERT_EQ(outer.lines().size(), 1u);
  EXPECT_EQ(outer.lines()[0].message, "to outer");
}

TEST(Log, OffSilencesEverything) {
  eng::LogCapture capture(eng::LogLevel::OFF);
  eng::log_error("core", "nothing");
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
