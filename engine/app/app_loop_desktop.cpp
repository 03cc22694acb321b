// The desktop's main loop: frames back to back until quit() or the window closes.
#include "engine/app/app.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/app/page_state.h"
#include "engine/app/window_points.h"

namespace eng {

void window_points(GLFWwindow* w, int* width, int* height) {
  glfwGetWindowSize(w, width, height);
}

double cursor_to_points(GLFWwindow*) {
  return 1.0;
}

void publish_page_state(std::function<std::string()>) {}

std::string page_origin() {
  return "";
}

int App::run() {
  while (!quit_) frame();
  return exit_code_;
}

}  // namespace eng
