#pragma once
// The browser build draws with WebGL2 through emscripten's OpenGL ES 3.0 headers; desktop code
// includes <epoxy/gl.h> and gets them here instead of the loader, with the two version queries
// answered as WebGL2 does: GLES 3.0.
#include <GLES3/gl3.h>
// The extension header needs the core one first.
#include <GLES2/gl2ext.h>

inline bool epoxy_is_desktop_gl() {
  return false;
}
inline int epoxy_gl_version() {
  return 30;
}
