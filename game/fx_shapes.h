#pragma once
// The shapes the effects share: a slightly puffed five-pointed star standing in the x-y plane,
// the twelve-pointed flash lying in the table plane, and the round ones (the puffs' spheres,
// the dust ring, the halo) and the crumbs, with coarser levels for when they are seen small, as
// most of them are.
#include <memory>

namespace eng {
class Mesh;
}

namespace game {

std::shared_ptr<eng::Mesh> make_star_mesh();
std::shared_ptr<eng::Mesh> make_flash_mesh();
// A sphere of radius 0.5 (120 triangles) with levels of 48 and 12.
std::shared_ptr<eng::Mesh> make_puff_mesh();
// A flat ring in the x-z plane from radius 0.86 to 1 (384 triangles), with levels of 160 and 72.
std::shared_ptr<eng::Mesh> make_ring_mesh();
// The thin ring over a slammed mouse's head, radius 0.05 to 0.065 (288 triangles), with levels
// of 128 and 64.
std::shared_ptr<eng::Mesh> make_halo_mesh();
// A crumb: a box 0.035 by 0.03 by 0.035 (12 triangles) with a level of 4 that covers as much
// of the screen on average.
std::shared_ptr<eng::Mesh> make_crumb_mesh();

}  // namespace game
