#include "tools/modelgen/lod.h"

#include <algorithm>

#include "tools/modelgen/simplify.h"

namespace modelgen {

namespace {

// Each level: its share of the full triangle count, and how far (a share of the node's size)
// its surface and colours may stray from the full mesh. The limit keeps painted patterns and
// tight curves whole: such a node gets fewer, less reduced levels. The last level is for
// things seen small or far and for the shadow map's proxies.
struct Level {
  double share, error;
};
constexpr Level LEVELS[] = {{0.35, 0.004}, {0.12, 0.012}, {0.04, 0.03}};
// No primitive of a level goes below this many triangles.
constexpr size_t MIN_PRIMITIVE_TRIANGLES = 8;

// The diagonal of the box around the node's vertices.
double size_of(const std::vector<Primitive>& prims) {
  eng::Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  for (const Primitive& p : prims)
    for (const Vertex& v : p.mesh.vertices) {
      lo = {std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y), std::min(lo.z, v.pos.z)};
      hi = {std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y), std::max(hi.z, v.pos.z)};
    }
  return lo.x > hi.x ? 0 : (hi - lo).length();
}

size_t count(const std::vector<Primitive>& prims) {
  size_t n = 0;
  for (const Primitive& p : prims) n += p.mesh.triangle_count();
  return n;
}

}  // namespace

void add_levels_of_detail(Scene& scene, size_t min_triangles) {
  for (Node& node : scene.nodes) {
    node.lods.clear();
    size_t full = count(node.primitives);
    if (full < min_triangles) continue;
    size_t previous = full;
    double size = size_of(node.primitives);
    for (const Level& lv : LEVELS) {
      std::vector<Primitive> level;
      for (const Primitive& p : node.primitives) {
        SimplifyOptions opt;
        size_t n = p.mesh.triangle_count();
        opt.target_triangles = std::max(MIN_PRIMITIVE_TRIANGLES, size_t(double(n) * lv.share));
        opt.max_error = lv.error * size;
        // Colour borders (eyes, stripes, inner ears) hold harder than shape.
        opt.color_weight = 0.25;
        Primitive q = p;
        if (opt.target_triangles < n) q.mesh = simplify(p.mesh, opt);
        level.push_back(std::move(q));
      }
      size_t n = count(level);
      if (n > previous * 7 / 10) break;  // the simplifier could not go much further
      node.lods.push_back(std::move(level));
      previous = n;
    }
  }
}

}  // namespace modelgen
