#pragma once
// Something the window draws over the 3D view and offers input to first: the interface
// toolkit is one. The window keeps layers in the order added; the last added is on top.
#include <cstddef>
#include <string>
#include <string_view>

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

// What a layer's focused text control asks of the platform's text entry (a phone's on-screen
// keyboard, an input method): its rectangle in window points and what it holds. Not wanted when
// no text control has the focus.
struct TextEntry {
  bool wanted = false;
  Vec2 position, size;
  std::string text;  // UTF-8
  size_t caret = 0;  // in characters
  bool operator==(const TextEntry&) const = default;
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
  // The text entry the layer's focused control wants; not wanted leaves it to the layers below.
  virtual TextEntry text_entry() const { return {}; }
  // The platform's text entry now holds text (UTF-8) with the caret at caret (characters): the
  // focused text control takes what differs as typed. False when the layer has no such control.
  virtual bool enter_text(std::string_view /*text*/, size_t /*caret*/) { return false; }
};

}  // namespace eng
