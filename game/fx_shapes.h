#pragma once
// The flat shapes the effects share: a slightly puffed five-pointed star standing in the x-y
// plane, and the twelve-pointed flash lying in the table plane.
#include <memory>

namespace eng {
class Mesh;
}

namespace game {

std::shared_ptr<eng::Mesh> make_star_mesh();
std::shared_ptr<eng::Mesh> make_flash_mesh();

}  // namespace game
