#include "tools/modelgen/lod.h"

#include <algorithm>

#include "tools/modelgen/simplify.h"

namespace modelgen {

namespace {

// Shares of the full triangle count, finest first. The last is also the shadow map's proxy.
// (A level at 4 % broke thin shells, the cups and the plate, into shards.)
constexpr double LEVELS[] = {0.35, 0.12};
// No primitive of a level goes below this many triangles.
constexpr size_t MIN_PRIMITIVE_TRIANGLES = 8;

// A level may not move the node's box by more than this share of its size: a part that
// shrinks (a leg a fifth shorter) shows, in the picture and in the shadow it casts.
constexpr double MAX_BOX_SHIFT = 0.06;

struct Box {
  Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
};

Box box_of(const std::vector<Primitive>& prims) {
  Box b;
  for (const Primitive& p : prims)
    for (const Vertex& v : p.mesh.vertices) {
      b.lo = {std::min(b.lo.x, v.pos.x), std::min(b.lo.y, v.pos.y), std::min(b.lo.z, v.pos.z)};
      b.hi = {std::max(b.hi.x, v.pos.x), std::max(b.hi.y, v.pos.y), std::max(b.hi.z, v.pos.z)};
    }
  return b;
}

size_t count(const std::vector<Primitive>& prims) {
  size_t n = 0;
  for (const Primitive& p : prims) n += p.mesh.triangle_count();
  return n;
}

}  // namespace

void add_levels_of_detail(Scene& scene, size_t min_triangles) {
  for (Node& node : scene.nodes) {
    if (!node.lods.empty()) continue;  // the builder made its own, from the shape itself
    size_t full = count(node.primitives);
    if (full < min_triangles) continue;
    size_t previous = full;
    Box box = box_of(node.primitives);
    double size = (box.hi - box.lo).length();
    for (double share : LEVELS) {
      std::vector<Primitive> level;
      for (const Primitive& p : node.primitives) {
        SimplifyOptions opt;
        size_t n = p.mesh.triangle_count();
        opt.target_triangles = std::max(MIN_PRIMITIVE_TRIANGLES, size_t(double(n) * share));
        // Colour borders (eyes, stripes, inner ears) hold harder than shape.
        opt.color_weight = 0.25;
        Primitive q = p;
        if (opt.target_triangles < n) q.mesh = simplify(p.mesh, opt);
        level.push_back(std::move(q));
      }
      size_t n = count(level);
      if (n > previous * 7 / 10) break;  // the simplifier could not go much further
      Box b = box_of(level);
      if ((b.lo - box.lo).length() + (b.hi - box.hi).length() > MAX_BOX_SHIFT * size) break;
      node.lods.push_back(std::move(level));
      previous = n;
    }
  }
}

}  // namespace modelgen
