#pragma once
// Something the window draws over the 3D view and offers input to first: the interface
// toolkit is one. The window keeps layers in the order added; the last added is on top.
#include "engine/core/input.h"

namespace eng {

// The window's drawable area. Layout is in logical (window) pixels; drawing happens at
// width × content_scale by height × content_scale framebuffer pixels.
// The shapes the window's pointer can take.
enum class PointerShape { ARROW, HAND, TEXT };

struct Viewport {
  double width = 1280, height = 720;
  double content_scale = 1.0;
};

class FrameLayer {
 public:
  virtual ~FrameLayer() = default;
  // The window's size changed (also called once when the layer is added).
  virtual void set_viewport(const Viewport& vp) = 0;
  // Offered every input event before the game; true when the layer took it.
  virtual bool input(const InputEvent& e) = 0;
  // Draws into the bound framebuffer, after the 3D view and its full-window overlay.
  virtual void draw(const Viewport& vp) = 0;
  // The pointer's shape over what the layer shows under it now; ARROW leaves the choice to the
  // layers below.
  virtual PointerShape pointer_shape() const { return PointerShape::ARROW; }
};

}  // namespace eng
