#include "engine/core/platform.h"

#include <gtest/gtest.h>

#include <string>

// The score service keys its statistics by this name: each build reports its own platform.
TEST(Platform, NameMatchesTheBuild) {
#if defined(__EMSCRIPTEN__)
  EXPECT_EQ(std::string(eng::platform_name()), "Web");
#elif defined(__linux__)
  EXPECT_EQ(std::string(eng::platform_name()), "Linux");
#endif
}
