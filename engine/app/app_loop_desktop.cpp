// The desktop's main loop: frames back to back until quit() or the window closes.
#include "engine/app/app.h"

namespace eng {

int App::run() {
  while (!quit_) frame();
  return exit_code_;
}

}  // namespace eng
