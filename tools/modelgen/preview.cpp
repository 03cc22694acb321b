/*
 * Flattens a scene into coloured triangles and draws them with a small depth-buffered rasteriser.
 * world_triangles runs once, and render then draws the same list four times, each time with
 * another view basis and another quarter of one shared image. The depth buffer belongs to a single
 * render call, so the views cannot hide one another. The finished image is written as an RGB PNG.
 */
#include "tools/modelgen/preview.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace modelgen {
namespace {

constexpr int VIEW = 512;

struct WorldTri {
  Vertex v[3];
};

std::vector<WorldTri> world_triangles(const Scene& scene) {
  std::vector<WorldTri> out;
  for (size_t n = 0; n < scene.nodes.size(); ++n) {
    eng::Transform t = scene.global_transform(static_cast<int>(n));
    for (const Primitive& p : scene.nodes[n].primitives) {
      Color base = scene.materials[p.material].base;
      // Transforms a copy, so the scene itself stays unchanged.
      Mesh m = p.mesh;
      m.transform(t);
      for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        WorldTri w;
        for (int k = 0; k < 3; ++k) {
          w.v[k] = m.vertices[m.indices[i + k]];
          w.v[k].color = w.v[k].color * base;
        }
        out.push_back(w);
      }
    }
  }
  return out;
}

// Renders the triangles seen along the basis (x right, y up, z towards the viewer).
void render(const std::vector<WorldTri>& tris, const eng::Basis& view, std::vector<uint8_t>& img,
            int ox, int oy, int stride) {
  Vec3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
  // The basis is a pure rotation, so its transpose is its inverse and takes model space to view
  // space.
  eng::Basis inv = view.transposed();
  for (const WorldTri& t : tris) {
    for (const Vertex& v : t.v) {
      Vec3 p = inv * v.pos;
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  }
  // The larger extent sets one scale for both axes, which keeps proportions. A model 2 wide and 1
  // high gets span 2.16 and covers about 474 of the 512 pixels. The tiny addend keeps the divisor
  // above zero when the points coincide.
  double span = std::max(hi.x - lo.x, hi.y - lo.y) * 1.08 + 1e-9;
  Vec3 mid = (lo + hi) * 0.5;
  std::vector<double> depth(VIEW * VIEW, -1e30);
  Vec3 light = Vec3{-0.4, 0.7, 0.6}.normalized();
  for (const WorldTri& t : tris) {
    Vec3 s[3];
    for (int k = 0; k < 3; ++k) {
      Vec3 p = inv * t.v[k].pos;
      s[k] = {(p.x - mid.x) / span * VIEW + VIEW / 2.0, (mid.y - p.y) / span * VIEW + VIEW / 2.0,
              p.z};
    }
    double area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    // Counter-clockwise triangles come out negative once y is flipped. Zero area is skipped too,
    // which protects the divisions by area below.
    if (area >= 0) continue;  // facing away (screen y points down)
    // Clamping the box to the tile keeps a triangle from painting into the neighbouring view.
    int x0 = std::max(0, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    int x1 = std::min(VIEW - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    int y0 = std::max(0, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    int y1 = std::min(VIEW - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        double px = x + 0.5, py = y + 0.5;
        double w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
        double w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
        double w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        double z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
        // Larger z is nearer the viewer; on a tie the triangle drawn first stays.
        if (z <= depth[y * VIEW + x]) continue;
        depth[y * VIEW + x] = z;
        Vec3 n = (t.v[0].normal * w0 + t.v[1].normal * w1 + t.v[2].normal * w2).normalized();
        // The normal is lit in view space, so the light comes from the upper left in all four
        // pictures.
        Vec3 nv = inv * n;
        double lit = 0.35 + 0.65 * std::max(0.0, nv.dot(light));
        Color c = t.v[0].color * w0 + t.v[1].color * w1 + t.v[2].color * w2;
        // The stride counts pixels, not bytes: the first pixel of the tile at (512, 0) starts at
        // byte 1536.
        uint8_t* px_out = &img[((oy + y) * stride + ox + x) * 3];
        double rgb[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) {
          double v = Color::linear_to_srgb(eng::clamp(rgb[k] * lit, 0.0, 1.0));
          px_out[k] = static_cast<uint8_t>(std::lround(v * 255));
        }
      }
    }
  }
}

}  // namespace

bool write_previews(const Scene& scene, const std::string& prefix) {
  std::vector<WorldTri> tris = world_triangles(scene);
  const int size = VIEW * 2;
  // Pixels that no triangle covers keep this dark grey.
  std::vector<uint8_t> img(size * size * 3, 60);
  using eng::Basis;
  using eng::PI;
  // Columns: the view's right, up and towards-viewer axes in model space.
  Basis front = Basis::rotation_y(PI);  // looking at the face (models face -z)
  Basis side = Basis::rotation_y(PI / 2);
  Basis top = Basis::rotation_x(-PI / 2);
  Basis game = Basis::rotation_x(-eng::deg_to_rad(52));
  render(tris, front, img, 0, 0, size);
  render(tris, side, img, VIEW, 0, size);
  render(tris, top, img, 0, VIEW, size);
  render(tris, game, img, VIEW, VIEW, size);
  std::string path = prefix + ".png";
  return stbi_write_png(path.c_str(), size, size, 3, img.data(), size * 3) != 0;
}

}  // namespace modelgen
