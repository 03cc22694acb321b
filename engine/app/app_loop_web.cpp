// The browser's main loop: the page calls frame() once per animation frame. Time while the page
// is hidden does not count (the browser stops animation frames then): the first frame back gets a
// normal frame time. quit() stops the loop and exits the program with its code, which reaches
// the page through Module.onExit. The page's events become the tree's notifications: window blur
// and focus are focus lost and gained, the page turning hidden or visible is paused and resumed
// by the system, and pagehide is the close request, handled (and its save stored) before the
// browser's handler returns.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/app/app.h"
#include "engine/app/page_state.h"
#include "engine/app/window_points.h"
#include "engine/io/deferred_files.h"

namespace eng {
namespace {

constexpr double NORMAL_DT = 1.0 / 60.0;
// The longest step, as on the desktop: a slow frame (software WebGL) still moves the game on by
// nearly its real time, a stall does not become one giant step. Hidden time never reaches here:
// the page turning visible again restarts the measure.
constexpr double LONGEST_DT = 0.25;
constexpr double LONGEST_STEP = 1.0 / 30.0;
// The shortest side, in points, the interface is laid out for (its widest panels need ~600).
constexpr int MIN_SHORT_SIDE = 640;

struct WebLoop {
  App* app = nullptr;
  double last_ms = -1;
};
WebLoop web_loop;

// clang-format off
// The game's window is the canvas at its CSS size (the page lays it out to fill the window), in
// points: the interface's sizes are points, so they read as on the desktop. A page whose short
// side is under MIN_SHORT_SIDE CSS pixels (a phone: 360-430 across) would cut the widest panels
// off, so its points are CSS pixels times the factor that brings the short side up to it: the
// whole interface shrinks to fit, as on a desktop window of that size. It is drawn at the CSS size
// times the device pixel ratio, at most 2 (sharp on phones without drawing nine times the pixels),
// and never at fewer pixels than points. A change of the page's size or of the ratio is a
// window-size change: a new backing size goes through GLFW's size callbacks; a size in points
// that changed alone returns true. Checked after every frame (a few comparisons), never before
// the first one: a size change before it leaves the canvas undrawn.
EM_JS(int, fit_canvas_to_page, (int min_short_side), {
  var canvas = Module['canvas'];
  var w = Math.max(1, canvas.clientWidth), h = Math.max(1, canvas.clientHeight);
  var fit = Math.max(1, min_short_side / Math.min(w, h));
  var ratio = Math.max(Math.min(Math.max(window.devicePixelRatio || 1, 1), 2), fit);
  var bw = Math.max(1, Math.round(w * ratio)), bh = Math.max(1, Math.round(h * ratio));
  var points = Math.round(w * fit) + 'x' + Math.round(h * fit);
  var changed = canvas.tarvolinePoints !== undefined && canvas.tarvolinePoints !== points;
  canvas.tarvolinePoints = points;
  canvas.tarvolineFit = fit;
  if (bw !== canvas.width || bh !== canvas.height) {
    Browser.setCanvasSize(bw, bh);
    return 0;
  }
  return changed ? 1 : 0;
});

EM_JS(void, copy_page_origin, (char* out, int size), {
  stringToUTF8(String(location.origin || ""), out, size);
});

// Points per CSS pixel: 1 unless the page is narrower than the interface needs.
EM_JS(double, canvas_fit, (), { return Module['canvas'].tarvolineFit || 1; });
EM_JS(int, canvas_css_width, (), { return Math.max(1, Module['canvas'].clientWidth); });
EM_JS(int, canvas_css_height, (), { return Math.max(1, Module['canvas'].clientHeight); });
EM_JS(int, canvas_backing_width, (), { return Math.max(1, Module['canvas'].width); });
// clang-format on

void web_frame(void*) {
  App* app = web_loop.app;
  double now = emscripten_get_now();
  double dt = web_loop.last_ms < 0 ? NORMAL_DT : (now - web_loop.last_ms) / 1000.0;
  if (dt <= 0) dt = NORMAL_DT;
  dt = std::min(dt, LONGEST_DT);
  web_loop.last_ms = now;
  // A slow frame's time is played in steps no longer than a 30 Hz frame's: the game's rules
  // (and the tour's checks) see the steps a desktop sees, the drawing happens once.
  while (dt > LONGEST_STEP) {
    app->advance(LONGEST_STEP);
    dt -= LONGEST_STEP;
    if (app->quitting()) break;
  }
  app->frame(dt);
  // What the first frame did not need (the music) is downloaded once that frame is drawn.
  start_deferred_files();
  if (!app->headless() && fit_canvas_to_page(MIN_SHORT_SIDE)) app->refresh_window_size();
  if (app->quitting()) {
    emscripten_cancel_main_loop();
    std::exit(app->exit_code());
  }
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  web_loop.last_ms = -1;  // the time it stays hidden is not play time
  web_loop.app->tree().notify(e->hidden ? Notification::APP_PAUSED : Notification::APP_RESUMED);
  return EM_FALSE;
}

EM_BOOL on_focus(int type, const EmscriptenFocusEvent*, void*) {
  bool focused = type == EMSCRIPTEN_EVENT_FOCUS;
  web_loop.app->tree().notify(focused ? Notification::FOCUS_IN : Notification::FOCUS_OUT);
  return EM_FALSE;
}

// clang-format off
EM_JS(void, listen_for_pagehide, (), {
  window.addEventListener('pagehide', function() { _eng_web_page_hidden(); });
});

// clang-format on

}  // namespace

void window_points(GLFWwindow*, int* width, int* height) {
  double fit = canvas_fit();
  *width = int(std::lround(canvas_css_width() * fit));
  *height = int(std::lround(canvas_css_height() * fit));
}

// GLFW gives the cursor in backing pixels (it scales the page's CSS position by the backing's
// share of the CSS size).
double cursor_to_points(GLFWwindow* w) {
  int width = 0, height = 0;
  window_points(w, &width, &height);
  return double(width) / canvas_backing_width();
}

namespace {
std::function<std::string()> page_state;
std::string page_state_text;
}  // namespace

void publish_page_state(std::function<std::string()> describe) {
  page_state = std::move(describe);
}

std::string page_origin() {
  char text[512] = "";
  copy_page_origin(text, sizeof text);
  std::string origin = text;
  return origin == "null" ? "" : origin;  // a file:// page has no usable origin
}

// The text stays valid until the next call; the page copies it at once.
extern "C" EMSCRIPTEN_KEEPALIVE const char* eng_web_page_state() {
  page_state_text = page_state ? page_state() : "null";
  return page_state_text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void eng_web_page_hidden() {
  if (web_loop.app) web_loop.app->tree().notify(Notification::CLOSE_REQUEST);
}

int App::run() {
  web_loop.app = this;
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, on_visibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_focus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_focus);
  listen_for_pagehide();
  // Never returns: the browser's event loop takes over and calls web_frame.
  emscripten_set_main_loop_arg(web_frame, nullptr, 0, true);
  return exit_code_;
}

}  // namespace eng
