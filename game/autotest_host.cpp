/*
 * Queues screenshot requests in capture() and serves them in draw(), which reads the finished
 * frame back, writes the PNG and reports the outcome through the request's callback. All of this
 * happens inside the draw call, so the frame lasts as long as reading and encoding take.
 */
#include "game/autotest_host.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/gfx/png.h"
#include "engine/gfx/renderer.h"

namespace game {

namespace {

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void WindowTourHost::capture(const std::string& path, CaptureDone done) {
  pending_.push_back({path, std::move(done)});
}

double WindowTourHost::fps() const {
  return app_.fps();
}

double WindowTourHost::real_seconds() const {
  return steady_seconds();
}

void WindowTourHost::quit(int code) {
  app_.quit(code);
}

// Runs last of the frame's layers: what is in the window's back buffer now is what the player
// will see once it is shown.
void WindowTourHost::draw(const eng::Viewport&) {
  // Counted before the early return, so frames without a capture count too.
  ++drawn_;
  if (pending_.empty()) return;
  std::vector<Pending> due;
  // The queue is emptied before any callback runs. A callback may call capture() again, and that
  // request then waits for the next draw instead of growing the vector being looped over.
  due.swap(pending_);
  for (auto& p : due) {
    double t0 = steady_seconds();
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    eng::Renderer* r = app_.renderer();
    bool read = r && r->read_pixels(w, h, px);
    // Clears any error left by earlier calls, so a nonzero value afterwards comes from this write.
    errno = 0;
    bool ok = read && eng::write_png(p.path, w, h, px);
    std::string why;
    if (!read)
      why = "the frame could not be read back";
    else if (!ok)
      why = errno ? std::strerror(errno) : "the PNG encoder failed";
    last_capture_ms = (steady_seconds() - t0) * 1000.0;
    eng::log_debug("tour", "capture of %s: %.1f ms", p.path.c_str(), last_capture_ms);
    if (p.done) p.done(ok, why);
  }
}

}  // namespace game
