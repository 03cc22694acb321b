// The saved run comes back from the profile file, which may be hand-edited, written by an older
// build, cut off or damaged: its reader, and the game continued from what it read, must hold up
// whatever the run's JSON says. The checks live in run_checks.h.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/clock.h"
#include "engine/gfx/material.h"
#include "tests/fuzz/run_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static eng::FixedClock clock;  // unlock times do not depend on when the run happens
  eng::set_clock(&clock);
  eng::set_project_dir(TARVOLINE_PROJECT_DIR);  // the kitchen's layout, wherever we run from
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::check_run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
