#pragma once
// Levels of detail for every model the generator makes: each node with enough triangles gets
// coarser copies of its primitives (same materials, same order), made by the simplifier. The
// glb carries them as extra meshes named in the node's extras ("lods"), finest first; the
// renderer picks a level by the size the node covers on screen.
#include "tools/modelgen/scene.h"

namespace modelgen {

// Adds the levels to every node of at least `min_triangles`; a level is kept only when it has
// clearly fewer triangles than the one before. Nodes whose builder already gave them levels
// (regenerated coarser from the shape itself, which holds its look far better) keep those.
void add_levels_of_detail(Scene& scene, size_t min_triangles = 64);

}  // namespace modelgen
