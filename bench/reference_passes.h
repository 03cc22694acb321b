#pragma once
// The two frames the drawing benchmarks measure a real frame against, in the same run: one that
// only clears the window, and one full-window pass sampling a window-sized HDR texture once per
// pixel (the fill-rate unit: a frame costs (frame - clear) / (fill - clear) units).
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/frame_layer.h"
#include "engine/gfx/builtin_shaders.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_program.h"
#include "engine/gl/render_target.h"

namespace bench {

class ReferencePasses {
 public:
  ~ReferencePasses() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    source_.release();
  }

  void clear(const eng::Viewport& vp) {
    int w = int(std::lround(vp.width * vp.content_scale));
    int h = int(std::lround(vp.height * vp.content_scale));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  void fill(const eng::Viewport& vp) {
    int w = std::max(1, int(std::lround(vp.width * vp.content_scale)));
    int h = std::max(1, int(std::lround(vp.height * vp.content_scale)));
    if (!copy_.id() && !failed_) build();
    if (failed_ || !source_.ensure(w, h, 1, false)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    copy_.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source_.color);
    glUniform1i(copy_.location("u_source"), 0);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
  }

 private:
  void build() {
    static const char* fragment = R"(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
uniform sampler2D u_source;
void main() { o_color = vec4(texture(u_source, v_uv).rgb, 1.0); }
)";
    std::string log;
    if (!copy_.build(eng::shaders::FULLSCREEN_VERTEX, fragment, eng::current_glsl_dialect(), log)) {
      std::fprintf(stderr, "bench: the copy pass failed to build: %s\n", log.c_str());
      failed_ = true;
      return;
    }
    glGenVertexArrays(1, &vao_);
  }

  eng::GlProgram copy_;
  eng::ColorTarget source_;
  GLuint vao_ = 0;
  bool failed_ = false;
};

}  // namespace bench
