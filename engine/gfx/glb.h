#pragma once
// Binary glTF models. A file is read once per process and kept; each load returns a fresh copy
// of its node tree (Node3D / MeshInstance nodes with the file's names, hierarchy and transforms)
// that shares the meshes and materials with every other copy. Works headless.
#include <memory>
#include <string>

#include "engine/core/node3d.h"

namespace eng {

// The root is a Node3D named after the file (without folder and extension) holding the scene's
// top nodes. A missing or malformed file gives an empty root and one message on standard error
// naming the file. Relative paths are taken from the project folder.
std::unique_ptr<Node3D> load_glb(const std::string& path);
// The same for a model whose pieces never move apart: its cached copy has its alike pieces
// merged once (see merge_still_meshes), so every copy draws the merged meshes and the pieces'
// own meshes are not kept.
std::unique_ptr<Node3D> load_still_glb(const std::string& path);
// Whether the last load of this path succeeded (loads it when it has not been tried).
bool glb_loaded(const std::string& path);
// Forgets every cached model (tests).
void clear_glb_cache();

}  // namespace eng
