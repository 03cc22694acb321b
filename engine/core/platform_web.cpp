/*
 * Supplies the fixed platform name for the browser build.
 */
#include "engine/core/platform.h"

namespace eng {

const char* platform_name() {
  return "Web";
}

}  // namespace eng
