#pragma once
// Draws what a Painter recorded with OpenGL 3.3 core (or OpenGL ES 3.0): one shader for
// solid shapes, distance-field boxes and shadows, and distance-field text. GL objects are made
// on the first render, in the context current then.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/frame_layer.h"
#include "engine/ui/painter.h"

namespace eng {

class GlProgram;

// The interface shader's body for one stage (GlProgram adds the dialect's preamble).
std::string ui_shader_body(bool fragment);

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Draws into the bound framebuffer over what is there; false when the shader failed.
  bool render(const Painter& painter, const Viewport& vp);
  int draw_calls() const { return draw_calls_; }

 private:
  struct Atlas;
  bool init();
  unsigned texture_for(const std::shared_ptr<Font>& font);

  bool ready_ = false, failed_ = false;
  std::unique_ptr<GlProgram> program_;
  unsigned vao_ = 0, vbo_ = 0, white_ = 0;
  int u_view_ = -1, u_atlas_ = -1;
  size_t vbo_capacity_ = 0;
  std::unordered_map<const Font*, std::unique_ptr<Atlas>> atlases_;
  int draw_calls_ = 0;
};

}  // namespace eng
