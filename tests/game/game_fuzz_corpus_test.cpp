// The fuzz targets' seed inputs, replayed through their checks in every build, with the
// sanitizers of the build at hand. An input the fuzzer reports goes into its corpus folder once
// fixed, and stays a test from then on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/io/files.h"
#include "tests/fuzz/profile_checks.h"
#include "tests/fuzz/run_checks.h"

namespace {

// The files of a target's corpus folder, in name order.
std::vector<std::string> corpus(const std::string& target) {
  std::string dir = std::string(TARVOLINE_PROJECT_DIR) + "/tests/fuzz/corpus/" + target;
  std::vector<std::string> files;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file()) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Replays every seed of a target through its check; a broken invariant aborts with its message.
template <class Check>
void replay(const std::string& target, Check check) {
  eng::FixedClock clock;
  eng::set_clock(&clock);
  std::vector<std::string> files = corpus(target);
  EXPECT_FALSE(files.empty()) << "no seeds for " << target;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    auto bytes = eng::read_file(path);
    ASSERT_TRUE(bytes);
    check(*bytes);
  }
  eng::set_clock(nullptr);
}

TEST(ProfileFuzzCorpus, EverySeedPassesTheChecks) {
  replay("fuzz_profile", [](const std::string& b) { fuzz::check_profile(b); });
}

TEST(RunFuzzCorpus, EverySeedPassesTheChecks) {
  replay("fuzz_run", [](const std::string& b) { fuzz::check_run(b); });
}

}  // namespace
