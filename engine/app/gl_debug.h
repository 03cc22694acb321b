#pragma once
// Routes the GL driver's own debug output into the engine's log: errors at ERROR, the rest at
// DEBUG. Sanitizer builds switch it on (TARVOLINE_GL_DEBUG), so a GL error shows where it
// happens instead of being found later by a glGetError poll. Needs a current context created
// with the debug hint; returns false, and does nothing, where the driver has no debug output.
namespace eng {

// True when the build asks for GL debug output (the sanitizer build).
bool gl_debug_wanted();
bool enable_gl_debug_output();

}  // namespace eng
