#pragma once
// Folds the pieces of a model that never move apart into one mesh per look, so a tray of
// crockery costs one draw call (and one shadow call) instead of one per piece.
#include <cstddef>

#include "engine/core/node3d.h"

namespace eng {

// Every visible mesh instance under root (root included) whose surfaces are all opaque standard
// materials gives its surfaces, placed in root's space, to one merged mesh instance per
// material, shadow casting and extra pass, added as a child of root. The pieces keep their
// nodes (names still resolve, children stay where they are) but lose their meshes. Instances
// with shader, transparent or missing materials are left as they are. The merged instances are
// marked still (their shadow is kept between frames). Pieces with levels of detail give the
// merged mesh levels of its own: level k joins each piece's k-th (or its coarsest), kept when
// it has fewer triangles than the level before. Returns the number of pieces folded in.
size_t merge_still_meshes(Node3D& root);

}  // namespace eng
