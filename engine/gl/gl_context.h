#pragma once
// The GL context the engine draws with: its dialect and a generation number. GPU copies remember
// the generation they were made in: when that context is gone they are neither used nor deleted
// (the driver freed them with the context), and fresh copies are made.
#include <cstdint>

namespace eng {

enum class GlslDialect { DESKTOP_330, ES_300 };

// The dialect of the current context (ES for an OpenGL ES context). Needs a current context.
GlslDialect current_glsl_dialect();

// The context generation: bumped each time a renderer starts on a new context, zeroed when it
// ends.
uint64_t gl_generation();
void set_gl_generation(uint64_t g);
uint64_t next_gl_generation();

}  // namespace eng
