#pragma once
// The kitchen as the game builds and frames it, for scenes that show the game's own view:
//
//   game::World* world = viewer::add_game_world(ctx);
//   if (!world) { ... the layout's message has been printed ... }
#include <string>

#include "tools/viewer/viewer_scene.h"

namespace game {
class World;
}

namespace viewer {

// Adds the kitchen under ctx.root, seen through its own camera framed for the window (current
// in place of the viewer's); the kitchen lights itself, so the viewer adds no default light.
// layout_path, when not empty, replaces the default layout file. Null when the layout cannot be
// used: its message is printed and the empty world removed.
game::World* add_game_world(ViewerContext& ctx, const std::string& layout_path = {});

}  // namespace viewer
