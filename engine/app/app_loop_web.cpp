// The browser's main loop: the page calls frame() once per animation frame. Time while the page
// is hidden does not count (the browser stops animation frames then): the first frame back gets a
// normal frame time. quit() stops the loop and exits the program with its code, which reaches
// the page through Module.onExit. The page's events become the tree's notifications: window blur
// and focus are focus lost and gained, the page turning hidden or visible is paused and resumed
// by the system, and pagehide is the close request, handled (and its save stored) before the
// browser's handler returns.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>

#include "engine/app/app.h"

namespace eng {
namespace {

constexpr double NORMAL_DT = 1.0 / 60.0;
// A longer gap between animation frames means the page was hidden or the tab throttled.
constexpr double LONGEST_DT = 0.25;

struct WebLoop {
  App* app = nullptr;
  double last_ms = -1;
};
WebLoop web_loop;

// clang-format off
// The game's window is the canvas at its CSS size (the page lays it out to fill the window): a
// change of the page's size is a window-size change, delivered through GLFW's size callbacks.
// Checked after every frame (a comparison of two numbers), never before the first one: a size
// change before it leaves the canvas undrawn.
EM_JS(void, fit_canvas_to_page, (), {
  var canvas = Module['canvas'];
  var w = Math.max(1, Math.round(canvas.clientWidth));
  var h = Math.max(1, Math.round(canvas.clientHeight));
  if (w !== canvas.width || h !== canvas.height) Browser.setCanvasSize(w, h);
});
// clang-format on

void web_frame(void*) {
  App* app = web_loop.app;
  double now = emscripten_get_now();
  double dt = web_loop.last_ms < 0 ? NORMAL_DT : (now - web_loop.last_ms) / 1000.0;
  if (dt > LONGEST_DT || dt <= 0) dt = NORMAL_DT;
  web_loop.last_ms = now;
  app->frame(dt);
  if (!app->headless()) fit_canvas_to_page();
  if (app->quitting()) {
    emscripten_cancel_main_loop();
    std::exit(app->exit_code());
  }
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (!e->hidden) web_loop.last_ms = -1;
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

extern "C" EMSCRIPTEN_KEEPALIVE void eng_web_page_hidden() {
  if (web_loop.app) web_loop.app->tree().notify(Notification::CLOSE_REQUEST);
}

namespace {}  // namespace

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
