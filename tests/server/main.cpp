// The server tests' entry point: GoogleTest's own options, and --loops=N for the crash soak
// (a few loops by default, so that CI stays short; more by hand).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace srvtest {
int soak_loops = 4;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--loops=", 8) == 0) srvtest::soak_loops = std::atoi(argv[i] + 8);
  return RUN_ALL_TESTS();
}
