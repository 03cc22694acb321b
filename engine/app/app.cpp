#include "engine/app/app.h"

#include <epoxy/gl.h>
// GLFW after the GL loader, and without its own GL header.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ENG_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(ENG_ADDRESS_SANITIZER) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/app/gl_debug.h"
#include "engine/app/text_entry.h"
#include "engine/app/window_points.h"
#include "engine/core/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/renderer.h"

namespace eng {

namespace {
App* current_app = nullptr;

// SIGTERM (a logout, a service stop) and SIGINT (Ctrl+C) are a request to close: the handler only
// notes it, and the next frame treats it as the close button. A second one, while closing, ends
// the process at once as it would have without us.
volatile std::sig_atomic_t g_close_signal = 0;

void on_close_signal(int sig) {
  g_close_signal = sig;
  std::signal(sig, SIG_DFL);
}

void catch_close_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_close_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT}) sigaction(sig, &sa, nullptr);
}

#if defined(ENG_ADDRESS_SANITIZER) && defined(__linux__)
// The GL driver (Mesa's *_dri.so) keeps a few allocations until the process ends and is unloaded
// when the display closes; the leak report at exit then cannot name it and the suppressions of
// system libraries miss. Sanitizer builds keep it loaded so the report can tell it is not ours.
void keep_gl_driver_loaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0)
          static_cast<std::vector<std::string>*>(out)->push_back(name);
        return 0;
      },
      &drivers);
  for (const std::string& d : drivers) dlopen(d.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void keep_gl_driver_loaded() {}
#endif

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Key map_key(int k) {
  if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z) return Key('A' + (k - GLFW_KEY_A));
  if (k >= GLFW_KEY_0 && k <= GLFW_KEY_9) return Key('0' + (k - GLFW_KEY_0));
  if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F12) return Key(int(Key::F1) + (k - GLFW_KEY_F1));
  switch (k) {
    case GLFW_KEY_SPACE:
      return Key::SPACE;
    case GLFW_KEY_ESCAPE:
      return Key::ESCAPE;
    case GLFW_KEY_ENTER:
      return Key::ENTER;
    case GLFW_KEY_KP_ENTER:
      return Key::ENTER;
    case GLFW_KEY_TAB:
      return Key::TAB;
    case GLFW_KEY_BACKSPACE:
      return Key::BACKSPACE;
    case GLFW_KEY_DELETE:
      return Key::DELETE;
    case GLFW_KEY_LEFT:
      return Key::LEFT;
    case GLFW_KEY_RIGHT:
      return Key::RIGHT;
    case GLFW_KEY_UP:
      return Key::UP;
    case GLFW_KEY_DOWN:
      return Key::DOWN;
    case GLFW_KEY_HOME:
      return Key::HOME;
    case GLFW_KEY_END:
      return Key::END;
    case GLFW_KEY_MINUS:
      return Key('-');
    case GLFW_KEY_EQUAL:
      return Key('=');
    case GLFW_KEY_COMMA:
      return Key(',');
    case GLFW_KEY_PERIOD:
      return Key('.');
    case GLFW_KEY_SLASH:
      return Key('/');
    default:
      return Key::UNKNOWN;
  }
}

void set_camera_viewports(Node* n, Vec2 size) {
  if (auto* c = dynamic_cast<Camera*>(n)) c->set_viewport_size(size);
  for (size_t i = 0; i < n->child_count(); ++i) set_camera_viewports(n->child(i), size);
}
}  // namespace

struct App::Window {
  GLFWwindow* handle = nullptr;
  std::vector<std::string> captures;
  // Where the window stood before it went full screen.
  int x = 0, y = 0, width = 0, height = 0;
  bool fullscreen = false;
  PointerShape pointer = PointerShape::ARROW;
  GLFWcursor* hand = nullptr;
  GLFWcursor* text = nullptr;
};

// GLFW calls back into the app through these.
struct AppCallbacks {
  static App* app(GLFWwindow* w) { return static_cast<App*>(glfwGetWindowUserPointer(w)); }
  static void cursor_pos(GLFWwindow* w, double& x, double& y) {
    glfwGetCursorPos(w, &x, &y);
    double k = cursor_to_points(w);
    x *= k;
    y *= k;
  }
  static void cursor(GLFWwindow* w, double x, double y) {
    double k = cursor_to_points(w);
    app(w)->inject(InputEvent::motion({x * k, y * k}));
  }
  static void button(GLFWwindow* w, int b, int action, int /*mods*/) {
    double x = 0, y = 0;
    cursor_pos(w, x, y);
    InputEvent e = action == GLFW_PRESS ? InputEvent::click({x, y}) : InputEvent::release({x, y});
    e.button = b == GLFW_MOUSE_BUTTON_RIGHT    ? MouseButton::RIGHT
               : b == GLFW_MOUSE_BUTTON_MIDDLE ? MouseButton::MIDDLE
                                               : MouseButton::LEFT;
    app(w)->inject(e);
  }
  static void key(GLFWwindow* w, int k, int /*scancode*/, int action, int /*mods*/) {
    InputEvent e;
    e.type = InputType::KEY;
    e.key = map_key(k);
    e.pressed = action != GLFW_RELEASE;
    e.echo = action == GLFW_REPEAT;
    App* a = app(w);
    if (e.key == Key::F11 && a->config_.f11_fullscreen) {
      if (e.pressed && !e.echo) a->set_fullscreen(!a->fullscreen());
      return;
    }
    if (e.key != Key::UNKNOWN) a->inject(e);
  }
  static void character(GLFWwindow* w, unsigned int cp) { app(w)->inject(InputEvent::text(cp)); }
  static void scroll(GLFWwindow* w, double dx, double dy) {
    InputEvent e;
    e.type = InputType::SCROLL;
    double x = 0, y = 0;
    cursor_pos(w, x, y);
    e.position = {x, y};
    e.scroll = {dx, dy};
    app(w)->inject(e);
  }
  static void focus(GLFWwindow* w, int focused) {
    app(w)->tree().notify(focused ? Notification::FOCUS_IN : Notification::FOCUS_OUT);
  }
  static void iconify(GLFWwindow* w, int iconified) {
    app(w)->tree().notify(iconified ? Notification::APP_PAUSED : Notification::APP_RESUMED);
  }
  static void close(GLFWwindow* w) {
    App* a = app(w);
    a->tree().notify(Notification::CLOSE_REQUEST);
    if (a->auto_accept_quit)
      a->quit(a->exit_code_);
    else
      glfwSetWindowShouldClose(w, GLFW_FALSE);
  }
  static void resize(GLFWwindow* w, int, int) {
    int ww = 0, wh = 0, fw = 0, fh = 0;
    window_points(w, &ww, &wh);
    glfwGetFramebufferSize(w, &fw, &fh);
    if (std::max(fw, fh) > app(w)->max_side_) app(w)->hold_window_in_bound();
    app(w)->update_viewport(ww, wh, fw, fh);
  }
};

bool parse_size(const std::string& s, int& width, int& height) {
  auto x = s.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != x && (s[i] < '0' || s[i] > '9')) return false;
  if (x > 5 || s.size() - x - 1 > 5) return false;
  int w = std::atoi(s.substr(0, x).c_str()), h = std::atoi(s.substr(x + 1).c_str());
  if (w <= 0 || h <= 0) return false;
  width = w, height = h;
  return true;
}

App::App() = default;

App::~App() {
  renderer_.reset();
  if (window_ && window_->handle) {
    if (window_->hand) glfwDestroyCursor(window_->hand);
    if (window_->text) glfwDestroyCursor(window_->text);
    glfwDestroyWindow(window_->handle);
    glfwTerminate();
  }
  if (current_app == this) current_app = nullptr;
}

App* App::current() {
  return current_app;
}
bool App::headless() const {
  return headless_;
}
Renderer* App::renderer() {
  return renderer_.get();
}

// The driver's own limits on what can be drawn into, with our ceiling.
int driver_max_side() {
  GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  int side = MAX_WINDOW_SIDE;
  for (GLint limit : {texture, renderbuffer, viewport[0], viewport[1]})
    if (limit > 0) side = std::min(side, int(limit));
  return side;
}

bool App::open(const AppConfig& requested) {
  catch_close_signals();
  AppConfig config = requested;
  if (config.width > MAX_WINDOW_SIDE || config.height > MAX_WINDOW_SIDE) {
    log_warn("window", "%dx%d is larger than the game draws; using at most %d a side", config.width,
             config.height, MAX_WINDOW_SIDE);
    config.width = std::clamp(config.width, 1, MAX_WINDOW_SIDE);
    config.height = std::clamp(config.height, 1, MAX_WINDOW_SIDE);
  }
  config_ = config;
  current_app = this;
  viewport_ = {double(config.width), double(config.height), 1.0};
  headless_ = true;
  if (config.headless) return true;

  glfwSetErrorCallback([](int, const char* msg) { log_error("window", "%s", msg); });
  if (!glfwInit()) return false;
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_RESIZABLE, config.resizable ? GLFW_TRUE : GLFW_FALSE);
#ifdef GLFW_SCALE_TO_MONITOR  // the browser's GLFW sizes the canvas itself
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
#endif
  glfwWindowHint(GLFW_VISIBLE, config.visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_SAMPLES, 0);  // edges are smoothed by the renderer's final pass
  // The scene is drawn with its own depth buffer; the window only takes finished colour.
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, gl_debug_wanted() ? GLFW_TRUE : GLFW_FALSE);
  GLFWwindow* w =
      glfwCreateWindow(config.width, config.height, config.title.c_str(), nullptr, nullptr);
  if (!w) {
    glfwTerminate();
    return false;
  }
  glfwMakeContextCurrent(w);
  keep_gl_driver_loaded();
  if (gl_debug_wanted()) enable_gl_debug_output();
  glfwSwapInterval(config.vsync ? 1 : 0);
  renderer_ = std::make_unique<Renderer>();
  renderer_->set_msaa(config.msaa);
  if (!renderer_->init()) {
    renderer_.reset();
    glfwDestroyWindow(w);
    glfwTerminate();
    return false;
  }
  window_ = std::make_unique<Window>();
  window_->handle = w;
  headless_ = false;
  max_side_ = driver_max_side();
  glfwSetWindowUserPointer(w, this);
  glfwSetCursorPosCallback(w, AppCallbacks::cursor);
  glfwSetMouseButtonCallback(w, AppCallbacks::button);
  glfwSetKeyCallback(w, AppCallbacks::key);
  glfwSetCharCallback(w, AppCallbacks::character);
  glfwSetScrollCallback(w, AppCallbacks::scroll);
  glfwSetWindowFocusCallback(w, AppCallbacks::focus);
  glfwSetWindowIconifyCallback(w, AppCallbacks::iconify);
  glfwSetWindowCloseCallback(w, AppCallbacks::close);
  glfwSetWindowSizeCallback(w, AppCallbacks::resize);
  glfwSetFramebufferSizeCallback(w, AppCallbacks::resize);
  window_->hand = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
  window_->text = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
  if (config.fullscreen) set_fullscreen(true);
  hold_window_in_bound();
  int ww = 0, wh = 0, fw = 0, fh = 0;
  window_points(w, &ww, &wh);
  glfwGetFramebufferSize(w, &fw, &fh);
  update_viewport(ww, wh, fw, fh);
  return true;
}

bool App::fullscreen() const {
  return window_ && window_->fullscreen;
}

void App::set_fullscreen(bool on) {
  if (!window_ || window_->fullscreen == on) return;
  GLFWwindow* w = window_->handle;
  if (on) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode) return;
    glfwGetWindowPos(w, &window_->x, &window_->y);
    glfwGetWindowSize(w, &window_->width, &window_->height);
    glfwSetWindowMonitor(w, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
  } else {
    glfwSetWindowMonitor(w, nullptr, window_->x, window_->y, window_->width, window_->height, 0);
  }
  window_->fullscreen = on;
  glfwSwapInterval(config_.vsync ? 1 : 0);  // some platforms drop it with the monitor change
}

void App::update_pointer_shape() {
  PointerShape shape = PointerShape::ARROW;
  for (auto it = layers_.rbegin(); it != layers_.rend() && shape == PointerShape::ARROW; ++it)
    shape = (*it)->pointer_shape();
  if (shape == window_->pointer) return;
  window_->pointer = shape;
  GLFWcursor* c = shape == PointerShape::HAND   ? window_->hand
                  : shape == PointerShape::TEXT ? window_->text
                                                : nullptr;
  glfwSetCursor(window_->handle, c);
}

// Tells the window manager the largest size, and brings a window that is past it back.
void App::hold_window_in_bound() {
  GLFWwindow* w = window_->handle;
  int ww = 0, wh = 0, fw = 0, fh = 0;
  window_points(w, &ww, &wh);
  glfwGetFramebufferSize(w, &fw, &fh);
  double scale = ww > 0 ? std::max(1.0, double(fw) / ww) : 1.0;
  int limit = std::max(1, int(max_side_ / scale));
  glfwSetWindowSizeLimits(w, GLFW_DONT_CARE, GLFW_DONT_CARE, limit, limit);
  if (ww > limit || wh > limit) glfwSetWindowSize(w, std::min(ww, limit), std::min(wh, limit));
}

void App::refresh_window_size() {
  if (window_) AppCallbacks::resize(window_->handle, 0, 0);
}

void App::set_window_size(int width, int height) {
  if (!window_) return;
  // Never asked of the window system past the bound: a drawable larger than the driver's
  // limits crashes it at the next swap, before any resize notice could bring it back.
  int limit = std::max(1, int(max_side_ / viewport_.content_scale));
  glfwSetWindowSize(window_->handle, std::clamp(width, 1, limit), std::clamp(height, 1, limit));
}

void App::update_viewport(int w, int h, int fbw, int /*fbh*/) {
  Viewport vp;
  vp.content_scale = w > 0 ? std::max(1.0, double(fbw) / w) : 1.0;
  // Drawn at the bound when the window is larger than it (until the window comes back).
  double limit = std::floor(max_side_ / vp.content_scale);
  vp.width = std::clamp(double(w), 1.0, limit);
  vp.height = std::clamp(double(h), 1.0, limit);
  bool changed = vp.width != viewport_.width || vp.height != viewport_.height ||
                 vp.content_scale != viewport_.content_scale;
  viewport_ = vp;
  if (!changed) return;
  sync_cameras();
  for (FrameLayer* l : layers_) l->set_viewport(viewport_);
  tree_.notify(Notification::RESIZED);
  resized.emit(viewport_);
}

void App::add_layer(FrameLayer* layer) {
  if (!layer || std::find(layers_.begin(), layers_.end(), layer) != layers_.end()) return;
  layers_.push_back(layer);
  layer->set_viewport(viewport_);
}

void App::remove_layer(FrameLayer* layer) {
  layers_.erase(std::remove(layers_.begin(), layers_.end(), layer), layers_.end());
}

void App::inject(const InputEvent& e) {
  // Topmost layer first; what no layer takes goes to the game.
  bool taken = false;
  for (auto it = layers_.rbegin(); it != layers_.rend() && !taken; ++it) taken = (*it)->input(e);
  if (!taken) tree_.deliver_unhandled_input(e);
  // Told while the event is still being handled: a browser raises its keyboard only then.
  sync_text_entry(false);
}

bool App::enter_text(std::string_view text, size_t caret) {
  bool taken = false;
  for (auto it = layers_.rbegin(); it != layers_.rend() && !taken; ++it)
    taken = (*it)->enter_text(text, caret);
  sync_text_entry(true);
  return taken;
}

void App::sync_text_entry(bool always) {
  TextEntry now;
  for (auto it = layers_.rbegin(); it != layers_.rend() && !now.wanted; ++it)
    now = (*it)->text_entry();
  if (!always && now == text_entry_) return;
  text_entry_ = std::move(now);
  if (headless_) return;
  if (text_entry_.wanted)
    show_text_entry(text_entry_);
  else
    hide_text_entry();
}

void App::sync_cameras() {
  set_camera_viewports(&tree_.root(), {viewport_.width, viewport_.height});
}

void App::measure(double dt) {
  last_dt_ = dt;
  fps_time_ += dt;
  ++fps_frames_;
  if (fps_time_ >= 1.0) {
    fps_ = fps_frames_ / fps_time_;
    fps_time_ = 0;
    fps_frames_ = 0;
  }
}

void App::advance(double dt) {
  sync_cameras();
  tree_.step(dt);
}

void App::frame(double dt) {
  if (window_) glfwPollEvents();
  if (g_close_signal && !quit_) {
    // As the close button does (the game saves), then the loop ends with success.
    log_info("app", "%s: closing", g_close_signal == SIGINT ? "interrupted" : "asked to stop");
    g_close_signal = 0;
    tree_.notify(Notification::CLOSE_REQUEST);
    quit(0);
    return;
  }
  double now = now_seconds();
  // Real frame time for the frame rate, whatever dt the tree is given.
  double real_dt = last_time_ < 0 ? 1.0 / 60 : now - last_time_;
  last_time_ = now;
  // A stall (a dragged window, a breakpoint) must not become one giant step.
  if (dt < 0) dt = std::clamp(real_dt, 0.0, 0.25);
  measure(real_dt);

  advance(dt);
  if (!window_) {
    sync_text_entry(false);
    return;
  }
  update_pointer_shape();
  if (config_.draw_only_captures && window_->captures.empty()) {
    sync_text_entry(false);
    if (glfwWindowShouldClose(window_->handle) && auto_accept_quit) quit(exit_code_);
    return;
  }

  renderer_->quality().frame_done(real_dt * 1000);  // the automatic quality's measure
  renderer_->render(tree_.root(), viewport_, tree_.time());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (FrameLayer* l : layers_) {
    glViewport(0, 0, int(viewport_.width * viewport_.content_scale),
               int(viewport_.height * viewport_.content_scale));
    l->draw(viewport_);
  }
  for (const auto& path : window_->captures)
    if (!renderer_->capture_png(path)) {
      log_error("capture", "cannot write %s", path.c_str());
      ++failed_captures_;
    }
  window_->captures.clear();
  sync_text_entry(false);  // the layers have just been laid out for this frame's size
  glfwSwapBuffers(window_->handle);
  if (glfwWindowShouldClose(window_->handle) && auto_accept_quit) quit(exit_code_);
}

// run() lives in app_loop_desktop.cpp / app_loop_web.cpp: the same frame() serves both.

void App::quit(int code) {
  quit_ = true;
  exit_code_ = code;
}

bool App::capture(const std::string& path) {
  if (!window_) return false;
  window_->captures.push_back(path);
  return true;
}

}  // namespace eng
