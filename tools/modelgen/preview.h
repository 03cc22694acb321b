#pragma once
// A quick software picture of a model for checking its shape by eye: four views (front, side,
// top and the game camera's angle) in one PNG, flat lit with the vertex colours.
#include <string>

#include "tools/modelgen/scene.h"

namespace modelgen {

// Writes PREFIX.png; false when the file cannot be written.
bool write_previews(const Scene& scene, const std::string& prefix);

}  // namespace modelgen
