/*
 * Builds the overlay node; with an empty shader path its material stays null.
 */
#include "engine/gfx/overlay.h"

namespace eng {

FullscreenOverlay::FullscreenOverlay(std::string name, std::string shader_path)
    : Node(std::move(name)) {
  if (!shader_path.empty()) material = std::make_shared<ShaderMaterial>(std::move(shader_path));
}

}  // namespace eng
