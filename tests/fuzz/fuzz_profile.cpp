// The profile loader takes whatever the profile file holds: hand edits, files of older builds,
// cut-off or damaged ones. The checks live in profile_checks.h.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/clock.h"
#include "tests/fuzz/profile_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static eng::FixedClock clock;  // unlock times do not depend on when the run happens
  eng::set_clock(&clock);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::check_profile(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
