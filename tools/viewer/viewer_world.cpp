/*
 * Builds the game's world under the viewer's root and hands the view from the viewer's camera to
 * the world's own.
 */
#include "tools/viewer/viewer_world.h"

#include <cstdio>

#include "engine/gfx/camera.h"
#include "game/world.h"

namespace viewer {

game::World* add_game_world(ViewerContext& ctx, const std::string& layout_path) {
  ctx.default_lighting = false;
  auto* world = ctx.root->add<game::World>();
  if (!layout_path.empty()) world->layout_path = layout_path;
  if (!world->build()) {
    // The message belongs to the world, so print it before queueing the world for removal.
    std::fprintf(stderr, "%s\n", world->build_error.c_str());
    world->queue_free();
    return nullptr;
  }
  world->camera->set_viewport_size(ctx.size);
  world->fit_camera();
  world->camera->current = true;
  ctx.camera->current = false;
  return world;
}

}  // namespace viewer
