#pragma once
// The application: a GLFW window with an OpenGL context, the main loop that steps the scene tree
// and draws it, input delivery (frame layers first, then the tree's unhandled input), the
// operating-system notifications, full screen (F11), the pointer's shape as the top layer asks,
// the platform's text entry while a layer's text control has the focus (engine/app/text_entry.h),
// the measured frame rate and frame capture. Headless, there is no
// window and no GL: the same tree runs and nothing is drawn.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_layer.h"
#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"

namespace eng {

class Renderer;

struct AppConfig {
  std::string title = "TARVOLINE";
  int width = 1280, height = 720;  // logical window size
  bool headless = false;
  bool resizable = true;
  bool vsync = true;
  bool visible = true;  // false: a hidden window (tests, benchmarks)
  // Draws only the frames that are captured (scripted shots under software GL): the tree
  // still steps every frame, nothing else is drawn or presented.
  bool draw_only_captures = false;
  int msaa = 1;                // 1: edges are smoothed in the final pass instead
  bool fullscreen = false;     // start on the whole primary monitor
  bool f11_fullscreen = true;  // F11 toggles full screen (the key then reaches nobody else)
};

// The largest window side the app ever draws, in pixels, whatever the driver allows: past it a
// frame's targets take gigabytes.
inline constexpr int MAX_WINDOW_SIDE = 8192;

// Parses "WxH" (e.g. "1280x720"); false when malformed or not positive.
bool parse_size(const std::string& s, int& width, int& height);

class App {
 public:
  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Opens the window (or, headless, nothing). False with a message when no window can be made;
  // the caller may then go on headless.
  bool open(const AppConfig& config);
  bool headless() const;

  SceneTree& tree() { return tree_; }
  Renderer* renderer();  // null headless

  // Layers are drawn in the order added (last on top) and offered input from the top down.
  // The app does not own them.
  void add_layer(FrameLayer* layer);
  void remove_layer(FrameLayer* layer);

  // Runs frames until the window closes or quit() is called; returns the exit code. From open()
  // on, SIGTERM and SIGINT are a close request: the tree is told as for the close button, and
  // the loop ends with exit code 0 (a second signal while closing ends the process).
  int run();
  // One frame: poll input, step the tree with dt (measured when negative), draw and present.
  void frame(double dt = -1);
  // Steps the tree by dt without drawing: a loop whose frames are slow (software drawing) runs
  // the game in short steps between them, as a faster machine would.
  void advance(double dt);
  // Ends run() after the current frame with this exit code.
  void quit(int code = 0);
  bool quitting() const { return quit_; }
  int exit_code() const { return exit_code_; }
  // When true (default) a close request notifies the tree and then ends the loop; when false
  // the game decides and calls quit() itself.
  bool auto_accept_quit = true;

  // Full screen on the primary monitor, or back to the window as it was; nothing headless.
  void set_fullscreen(bool on);
  bool fullscreen() const;

  // The viewport never exceeds the drawing bound (see max_side): a window made or resized larger
  // is drawn at the bound, in its lower left, rather than asking the driver for what it cannot.
  const Viewport& viewport() const { return viewport_; }
  // The largest side, in pixels, of the window's drawing and of every render target: the
  // driver's largest texture, viewport and render buffer, and at most MAX_WINDOW_SIDE.
  int max_side() const { return max_side_; }
  // Asks for a new window size in screen units (tests, options), held within the bound. A user's
  // resize is held there by the size limits the window manager is given, and a window that still
  // comes out larger is brought back at once and drawn at the bound meanwhile.
  void set_window_size(int width, int height);
  // Reads the window's size again and resizes the viewport when it changed (a browser page can
  // change the window's size in points without a window-system notice).
  void refresh_window_size();
  Signal<Viewport> resized;
  // Frames per second, averaged over the last second of real time.
  double fps() const { return fps_; }
  double last_dt() const { return last_dt_; }

  // Saves the frame drawn at the end of the current frame (or of the next one, when called
  // between frames) as a PNG file; false headless. Folders are created as needed.
  bool capture(const std::string& path);
  // How many captures could not be written (each is also named on standard error).
  int failed_captures() const { return failed_captures_; }

  // Delivers an event as if it came from the window (tests, tours).
  void inject(const InputEvent& e);
  // The platform's text entry now holds text (UTF-8) with the caret at caret (characters): the
  // topmost layer with a focused text control takes the edit; false when none has one. The
  // platform is then told the control's text whether it changed or not (the control may have
  // refused part of the edit).
  bool enter_text(std::string_view text, size_t caret);
  // What the topmost layer's focused text control wanted when last asked (after each event and
  // each frame).
  const TextEntry& text_entry() const { return text_entry_; }
  // The application currently open (null when none).
  static App* current();

 private:
  struct Window;
  void update_viewport(int w, int h, int fbw, int fbh);
  void hold_window_in_bound();
  void sync_cameras();
  void measure(double dt);
  void update_pointer_shape();
  void sync_text_entry(bool always);

  SceneTree tree_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::vector<FrameLayer*> layers_;
  Viewport viewport_;
  TextEntry text_entry_;
  double fps_ = 0, last_dt_ = 0, fps_time_ = 0;
  int fps_frames_ = 0;
  double last_time_ = -1;
  bool quit_ = false;
  int exit_code_ = 0;
  int failed_captures_ = 0;
  int max_side_ = MAX_WINDOW_SIDE;
  bool headless_ = true;
  AppConfig config_;
  friend struct AppCallbacks;
};

}  // namespace eng
