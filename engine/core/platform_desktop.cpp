/*
 * Picks the desktop name at compile time; other systems report "Linux".
 */
#include "engine/core/platform.h"

namespace eng {

const char* platform_name() {
#if defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "Linux";
#endif
}

}  // namespace eng
