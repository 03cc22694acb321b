// The profile fuzz target's seed inputs, replayed through its checks in every build, with the
// sanitizers of the build at hand. An input the fuzzer reports goes into the corpus folder once
// fixed, and stays a test from then on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/io/files.h"
#include "tests/fuzz/profile_checks.h"

namespace {

TEST(ProfileFuzzCorpus, EverySeedPassesTheChecks) {
  eng::FixedClock clock;
  eng::set_clock(&clock);
  std::string dir = std::string(TARVOLINE_PROJECT_DIR) + "/tests/fuzz/corpus/fuzz_profile";
  std::vector<std::string> files;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file()) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << dir;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    auto bytes = eng::read_file(path);
    ASSERT_TRUE(bytes);
    fuzz::check_profile(*bytes);  // a broken invariant aborts with its message
  }
  eng::set_clock(nullptr);
}

}  // namespace
