/*
 * Makes RGBA8 images in ordinary memory, by decoding through stb_image or by computing a radial
 * gradient. Image files are read whole and then take the same path as encoded bytes, with null
 * standing for failure on both. Nothing here calls GL.
 */
#include "engine/gfx/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/gfx/material.h"
#include "engine/io/files.h"

namespace eng {

// Takes over pixels stb decoded as RGBA (freeing them); null when decoding failed.
static std::shared_ptr<Texture> from_stb(uint8_t* px, int w, int h) {
  if (!px) return nullptr;
  auto tex = std::make_shared<Texture>();
  tex->width = w;
  tex->height = h;
  // The cast comes first so that the product is not computed in int.
  tex->pixels.assign(px, px + size_t(w) * h * 4);
  stbi_image_free(px);
  return tex;
}

std::shared_ptr<Texture> Texture::from_encoded(const uint8_t* data, size_t size) {
  int w = 0, h = 0, n = 0;
  return from_stb(stbi_load_from_memory(data, int(size), &w, &h, &n, 4), w, h);
}

std::shared_ptr<Texture> Texture::from_file(const std::string& path) {
  // Starts as the reason for a failed decode, since from_encoded returns null without a message.
  std::string why = "not an image it can decode";
  auto data = read_file(project_path(path), MAX_DATA_FILE, &why);
  auto tex =
      data ? from_encoded(reinterpret_cast<const uint8_t*>(data->data()), data->size()) : nullptr;
  if (!tex) log_error("texture", "cannot read %s: %s", path.c_str(), why.c_str());
  return tex;
}

static Color gradient_at(const std::vector<GradientStop>& stops, double t) {
  if (stops.empty()) return {1, 1, 1, 1};
  if (t <= stops.front().offset) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].offset) {
      double span = stops[i].offset - stops[i - 1].offset;
      double f = span > 0 ? (t - stops[i - 1].offset) / span : 1;
      return lerp(stops[i - 1].color, stops[i].color, f);
    }
  }
  return stops.back().color;
}

std::shared_ptr<Texture> Texture::radial_gradient(int width, int height,
                                                  std::vector<GradientStop> stops, double radius) {
  // Stable, so stops sharing an offset keep their given order and form a hard edge there.
  std::stable_sort(stops.begin(), stops.end(), [](const GradientStop& a, const GradientStop& b) {
    return a.offset < b.offset;
  });
  auto tex = std::make_shared<Texture>();
  tex->width = std::max(1, width);
  tex->height = std::max(1, height);
  tex->pixels.resize(size_t(tex->width) * tex->height * 4);
  double r = std::max(1e-6, radius);
  for (int y = 0; y < tex->height; ++y) {
    for (int x = 0; x < tex->width; ++x) {
      // Pixel centres, in units of the image's width and height.
      double u = (x + 0.5) / tex->width - 0.5, v = (y + 0.5) / tex->height - 0.5;
      // Each axis is scaled by its own size, so a 200 × 100 image gets an ellipse: at radius 0.5,
      // t = 1 lies 100 pixels across from the centre but 50 down.
      Color c = gradient_at(stops, std::sqrt(u * u + v * v) / r);
      uint8_t* p = &tex->pixels[(size_t(y) * tex->width + x) * 4];
      const double ch[4] = {c.r, c.g, c.b, c.a};
      // Clamped first, as a value above 1 would wrap in the byte; 0.5 becomes 128.
      for (int k = 0; k < 4; ++k) p[k] = uint8_t(std::lround(clamp(ch[k], 0, 1) * 255));
    }
  }
  return tex;
}

Color Texture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

}  // namespace eng
