/*
 * Creates and refills GL textures from bytes in memory, and deletes those owned by a GpuTexture.
 * Colour images get a new texture per call, while one-channel images reuse the caller's name and
 * storage as long as the size holds. Both upload functions leave their texture bound to
 * GL_TEXTURE_2D.
 */
#include "engine/gl/gl_texture.h"

#include "engine/gl/gl_context.h"

namespace eng {

GpuTexture::~GpuTexture() {
  // In any other context this name could belong to a different texture.
  if (generation == 0 || generation != gl_generation()) return;
  glDeleteTextures(1, &id);
}

GLuint create_rgba8_texture(int width, int height, const uint8_t* pixels, bool srgb, bool repeat) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // With the sRGB format, sampling returns linear colour; alpha is not converted.
  glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, width, height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, pixels);
  // The minifying filter below reads mipmaps, and without a full set the texture would be
  // incomplete.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return id;
}

void upload_r8_texture(GLuint& texture, int& width_now, int& height_now, int width, int height,
                       const uint8_t* pixels) {
  if (!texture) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A new texture has no storage yet, so a size left from an earlier one must not lead to the
    // glTexSubImage2D branch.
    width_now = height_now = 0;
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  // Rows are tightly packed. Under GL's default alignment of 4, a 5-byte row would be read as if
  // it took 8.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (width_now != width || height_now != height) {
    width_now = width, height_now = height;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, pixels);
  }
}

}  // namespace eng
