#pragma once
// What the self-check tour needs of the program around it: the frames drawn, a capture of the
// next drawn frame, the measured frame rate, a steady clock and a way to end the program.
// WindowTourHost is the real one, over the application's window; tests hand the tour a
// stand-in that counts stepped frames as drawn.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/frame_layer.h"

namespace eng {
class App;
}

namespace game {

// The outcome of one capture: saved, or why not (the path is the caller's).
using CaptureDone = std::function<void(bool ok, const std::string& why)>;

class TourHost {
 public:
  virtual ~TourHost() = default;

  // Frames drawn since the program started.
  virtual uint64_t frames_drawn() const = 0;
  // Saves the frame drawn at the end of the current frame as a PNG file at path; done runs
  // once, when it is written or has failed.
  virtual void capture(const std::string& path, CaptureDone done) = 0;
  // Frames drawn in the last second of real time.
  virtual double fps() const = 0;
  // Seconds on a steady real-time clock.
  virtual double real_seconds() const = 0;
  // Ends the program once the current frame is over, with this exit code.
  virtual void quit(int code) = 0;
};

// The window's side: a frame layer added above every other one, so it sees the whole finished
// frame before it is shown; it counts the frames drawn and reads back the ones asked for.
class WindowTourHost : public TourHost, public eng::FrameLayer {
 public:
  explicit WindowTourHost(eng::App& app) : app_(app) {}

  uint64_t frames_drawn() const override { return drawn_; }
  void capture(const std::string& path, CaptureDone done) override;
  double fps() const override;
  double real_seconds() const override;
  void quit(int code) override;

  void set_viewport(const eng::Viewport&) override {}
  bool input(const eng::InputEvent&) override { return false; }
  void draw(const eng::Viewport& vp) override;

  // Milliseconds the last capture took (read-back and PNG encoding).
  double last_capture_ms = 0;

 private:
  struct Pending {
    std::string path;
    CaptureDone done;
  };
  eng::App& app_;
  uint64_t drawn_ = 0;
  std::vector<Pending> pending_;
};

}  // namespace game
