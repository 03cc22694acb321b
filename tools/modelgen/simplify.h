#pragma once
// Fewer triangles for the same look: quadric-error edge collapse over position and colour, so
// that flat and gently curved stretches lose their triangles first while silhouettes, open
// edges and colour borders (eyes, inner ears, stripes) keep theirs.
#include <cstddef>

#include "tools/modelgen/mesh.h"

namespace modelgen {

struct SimplifyOptions {
  size_t target_triangles = 0;  // stop once the mesh has no more than this
  // How far (in model units) a vertex may stray for a full step of colour (0..1 in sRGB): the
  // higher, the harder colour borders hold. 0 ignores colour.
  double color_weight = 0.0;
  // Adds evenness × (edge length)^4 to a collapse's cost: short edges go first, so the
  // triangles stay alike in size and silhouettes round rather than long and faceted.
  double evenness = 0.02;
  // A collapse may not turn a surviving triangle's face by more than this (cosine).
  double min_face_cos = 0.3;
  // Keeps the vertices that lie furthest out along each axis where they are, so the mesh's box
  // stays: a coarse leg keeps its toe, an ear its tip.
  bool keep_box = false;
};

// Collapses edges, cheapest first, until the target is met or no collapse is allowed. Never
// flips or folds a triangle, keeps the mesh's topology (no holes closed or opened), and keeps
// open boundaries in place. Vertices that move take interpolated normals, colours and uvs.
// Deterministic: the same mesh gives the same result.
Mesh simplify(const Mesh& mesh, const SimplifyOptions& options);

}  // namespace modelgen
