// WebGL has no debug-output callback: the browser reports WebGL errors in its console itself.
#include "engine/app/gl_debug.h"

namespace eng {

bool gl_debug_wanted() {
  return false;
}
bool enable_gl_debug_output() {
  return false;
}

}  // namespace eng
