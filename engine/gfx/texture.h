#pragma once
// RGBA8 images on the CPU, uploaded on their first draw. Pixels are sRGB-encoded colour unless
// `srgb` is false (data textures).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"

namespace eng {

struct GpuTexture;

struct GradientStop {
  double offset = 0;  // 0 at the centre, 1 at the end
  Color color;
};

class Texture {
 public:
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4, rows top to bottom
  bool srgb = true;
  bool repeat = false;  // wrap instead of clamping at the edges

  // Decodes PNG/JPEG bytes; null when they are not an image.
  static std::shared_ptr<Texture> from_encoded(const uint8_t* data, size_t size);
  static std::shared_ptr<Texture> from_file(const std::string& path);
  // A radial gradient centred in the image that reaches its last stop at `radius` (in units of
  // the image's width: 0.5 meets the middle of the sides); colours interpolate linearly between
  // stops, alpha included.
  static std::shared_ptr<Texture> radial_gradient(int width, int height,
                                                  std::vector<GradientStop> stops,
                                                  double radius = 0.5);
  Color pixel(int x, int y) const;  // as stored (sRGB)

  uint64_t version = 0;
  std::shared_ptr<GpuTexture> gpu;
};

}  // namespace eng
