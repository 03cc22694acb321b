#pragma once
// The cheese's model: loaded from a glb, every surface drawn with a material of its own on the
// cheese shader (rind or inner cheese, by the name of the surface's own material).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/math/color.h"

namespace eng {
class ShaderMaterial;
}

namespace game {

inline constexpr eng::Color CHEESE_RIND_COLOR{0.9, 0.6, 0.14};
inline constexpr eng::Color CHEESE_INNER_COLOR{0.98, 0.84, 0.46};
inline constexpr eng::Color CHEESE_HOLLOW_COLOR{0.96, 0.78, 0.38};

// Adds the model at path under parent and appends each surface's new material to mats, in
// depth-first order. Returns the model's root (empty when the file is missing).
eng::Node3D* add_cheese_model(eng::Node3D* parent, const std::string& path,
                              std::vector<std::shared_ptr<eng::ShaderMaterial>>& mats);

}  // namespace game
