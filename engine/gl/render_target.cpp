/*
 * Allocates the framebuffers for colour and for depth-only drawing, and keeps them between calls.
 * ensure() returns at once when the existing target fits; otherwise it releases the old objects,
 * builds new ones and checks the result. After a rebuild the new framebuffer is left bound, but
 * the early return binds nothing, so callers bind the one they need. Failure leaves the object
 * empty, so the next ensure() starts afresh.
 */
#include "engine/gl/render_target.h"

#include "engine/core/log.h"

namespace eng {

// Checks whatever is bound to GL_FRAMEBUFFER, so it must run after the attachments are made and
// before another framebuffer is bound.
bool framebuffer_complete(const char* what) {
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  log_error("renderer", "the %s target is incomplete (status 0x%x)", what, unsigned(status));
  return false;
}

void ColorTarget::release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  // The sample count tells whether `color` names a renderbuffer or a texture, two separate sets of
  // names in GL. It must therefore still describe the old objects here, and is reset only below.
  if (samples > 1) {
    if (color) glDeleteRenderbuffers(1, &color);
  } else if (color) {
    glDeleteTextures(1, &color);
  }
  if (depth) glDeleteRenderbuffers(1, &depth);
  // Zeroed names make a second release() do nothing and the next ensure() rebuild.
  fbo = color = depth = 0;
  w = h = samples = 0;
  format = 0;
}

bool ColorTarget::ensure(int width, int height, int ms, bool with_depth, GLenum fmt) {
  if (fbo && w == width && h == height && samples == ms && format == fmt) return true;
  release();
  // Set only after release(), which needs the old sample count to choose the right delete call.
  w = width, h = height, samples = ms, format = fmt;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (ms > 1) {
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, ms, fmt, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  } else {
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    // No pixels are passed, but GL still checks that the type suits the internal format: ES 3.00
    // refuses GL_RGBA16F with unsigned bytes.
    GLenum type = fmt == GL_RGBA16F ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(fmt), w, h, 0, GL_RGBA, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  }
  if (with_depth) {
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // The depth buffer takes the colour buffer's sample count, since a framebuffer with mixed
    // counts is incomplete.
    if (ms > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, ms, GL_DEPTH_COMPONENT24, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  if (framebuffer_complete("colour")) return true;
  // Also clears the size and format recorded above, so a failed target cannot pass for a fitting
  // one later.
  release();
  return false;
}

// Unlike the colour target, the attachment is a texture in every case, so no sample count has to
// be consulted.
void DepthMap::release() {
  if (texture) glDeleteTextures(1, &texture);
  if (fbo) glDeleteFramebuffers(1, &fbo);
  fbo = texture = 0;
  size = 0;
}

bool DepthMap::ensure(int new_size) {
  if (fbo && size == new_size) return true;
  release();
  glGenFramebuffers(1, &fbo);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // 16-bit depth: the light's box is a few tens of metres deep, so steps stay under 2 mm,
  // and the map takes half the memory (software GL keeps it in ordinary memory).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, new_size, new_size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling returns the outcome of a comparison instead of the depth: with GL_LEQUAL, a reference
  // of 0.4 against a stored 0.5 passes and gives 1. Shaders read such a texture through
  // sampler2DShadow.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  // A depth-only framebuffer: no colour to draw into or read.
  glDrawBuffers(0, nullptr);
  // Desktop GL 3.30 counts a framebuffer as incomplete when its read buffer names a colour
  // attachment that is not there.
  glReadBuffer(GL_NONE);
  size = new_size;
  if (framebuffer_complete("shadow map")) return true;
  release();
  return false;
}

}  // namespace eng
