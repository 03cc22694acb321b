#pragma once
// Loading the kitchen's models and adjusting their parts, found by exact name at any depth.
#include <string>

#include "engine/core/node3d.h"
#include "engine/math/color.h"

namespace game {

// Loads "assets/models/<name>.glb" and adds it under parent (an empty node when the file is
// missing).
eng::Node3D* add_model(eng::Node3D* parent, const std::string& name);
// Switches shadow casting of every mesh of the parts called part (and of the meshes below them).
void set_part_shadows(eng::Node* root, const std::string& part, bool cast);
// Multiplies the base colour of every standard material on every surface of the parts called
// part; each material is copied and set on that surface only, so other users keep theirs.
void tint_part(eng::Node* root, const std::string& part, eng::Color tint);

}  // namespace game
