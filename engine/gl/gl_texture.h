#pragma once
// GL textures from pixels on the CPU: colour images with mipmaps, and one-channel atlases that
// are uploaded again whenever their owner's version changes. Need a current GL context.
#include <epoxy/gl.h>

#include <cstdint>

namespace eng {

// A texture owned through a CPU object: deleted with it only while its context lives.
struct GpuTexture {
  GLuint id = 0;
  uint64_t version = 0;
  uint64_t generation = 0;
  ~GpuTexture();
};

// A mipmapped RGBA8 texture (sRGB-encoded when `srgb`), wrapping or clamped at its edges.
GLuint create_rgba8_texture(int width, int height, const uint8_t* pixels, bool srgb, bool repeat);

// A one-channel texture of width × height bytes, linear filtered and clamped. `texture` is made
// when 0; the storage is re-allocated when the size differs from `width_now` × `height_now`
// (updated), else the pixels replace the old ones in place.
void upload_r8_texture(GLuint& texture, int& width_now, int& height_now, int width, int height,
                       const uint8_t* pixels);

}  // namespace eng
