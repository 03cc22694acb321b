/*
 * Hands out context generations from 1 upwards; next_gl_generation() does not make its number
 * current, which takes a call to set_gl_generation().
 */
#include "engine/gl/gl_context.h"

#include <epoxy/gl.h>

namespace eng {

namespace {
uint64_t current_generation = 0;
uint64_t last_generation = 0;
}  // namespace

GlslDialect current_glsl_dialect() {
  return epoxy_is_desktop_gl() ? GlslDialect::DESKTOP_330 : GlslDialect::ES_300;
}

uint64_t gl_generation() {
  return current_generation;
}
void set_gl_generation(uint64_t g) {
  current_generation = g;
}
uint64_t next_gl_generation() {
  return ++last_generation;
}

}  // namespace eng
