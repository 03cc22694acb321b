#pragma once
// The platform's part of the window's geometry. Layout, pointer positions and the viewport are in
// window points; drawing is in framebuffer pixels. On the desktop GLFW's window size and cursor
// already are points. In the browser GLFW knows only the canvas's backing store: the points are
// its CSS size (scaled up on a page too small for the interface, such as a phone's), the backing
// is the CSS size times the device pixel ratio (capped at 2) and never fewer pixels than points.
struct GLFWwindow;

namespace eng {

// The window's size in points.
void window_points(GLFWwindow* w, int* width, int* height);
// The factor that turns GLFW's cursor coordinates into points.
double cursor_to_points(GLFWwindow* w);

}  // namespace eng
