/*
 * Registers a callback that turns the GL driver's debug messages into log lines, choosing the
 * level by message type and dropping notifications that are not errors.
 */
#include "engine/app/gl_debug.h"

#include <epoxy/gl.h>

#include "engine/core/log.h"

namespace eng {
namespace {

const char* source_name(GLenum source) {
  switch (source) {
    case GL_DEBUG_SOURCE_API:
      return "api";
    case GL_DEBUG_SOURCE_SHADER_COMPILER:
      return "shader compiler";
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM:
      return "window system";
    case GL_DEBUG_SOURCE_THIRD_PARTY:
      return "third party";
    case GL_DEBUG_SOURCE_APPLICATION:
      return "application";
    default:
      return "other";
  }
}

void GLAPIENTRY on_gl_message(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei,
                              const GLchar* message, const void*) {
  if (type == GL_DEBUG_TYPE_ERROR) {
    log_error("gl", "error %u (%s): %s", id, source_name(source), message);
  } else if (severity != GL_DEBUG_SEVERITY_NOTIFICATION) {
    log_debug("gl", "%s: %s", source_name(source), message);
  }
}

}  // namespace

bool gl_debug_wanted() {
#ifdef TARVOLINE_GL_DEBUG
  return true;
#else
  return false;
#endif
}

bool enable_gl_debug_output() {
  // The version comes as major times ten plus minor: a 3.3 context gives 33 and passes only with
  // the extension.
  if (epoxy_gl_version() < 43 && !epoxy_has_gl_extension("GL_KHR_debug")) return false;
  glEnable(GL_DEBUG_OUTPUT);
  // Synchronous output runs the callback inside the GL call that caused the message, so a stack
  // trace taken there shows the caller.
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallback(on_gl_message, nullptr);
  return true;
}

}  // namespace eng
