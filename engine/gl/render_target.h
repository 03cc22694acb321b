#pragma once
// Framebuffers the renderer draws into: an HDR colour target (optionally multisampled, with an
// optional depth buffer) and a depth-only map sampled with comparison (shadows). Each is made or
// remade when its size changes, and its framebuffer's completeness is checked then: an
// incomplete one is released, reported once on stderr, and ensure() returns false.
#include <epoxy/gl.h>

namespace eng {

class ColorTarget {
 public:
  ColorTarget() = default;
  ~ColorTarget() = default;  // GL objects go with release() or with the context
  ColorTarget(const ColorTarget&) = delete;
  ColorTarget& operator=(const ColorTarget&) = delete;

  // RGBA16F colour (or `format`): renderbuffers when multisampled, else a linear-filtered
  // texture.
  bool ensure(int width, int height, int samples, bool with_depth, GLenum format = GL_RGBA16F);
  void release();

  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0, samples = 0;
  GLenum format = 0;
};

class DepthMap {
 public:
  DepthMap() = default;
  ~DepthMap() = default;
  DepthMap(const DepthMap&) = delete;
  DepthMap& operator=(const DepthMap&) = delete;

  // A square 16-bit depth texture compared with GL_LEQUAL when sampled.
  bool ensure(int size);
  void release();

  GLuint fbo = 0, texture = 0;
  int size = 0;
};

// True when the bound framebuffer is complete; else says which target failed and how.
bool framebuffer_complete(const char* what);

}  // namespace eng
