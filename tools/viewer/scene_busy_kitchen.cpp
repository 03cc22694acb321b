// The kitchen at the busiest wave, frozen, from the game's camera: 75 mice, five traps, crumbs,
// effects and the slipper, as the drawing benchmarks set it up. The browser's frame benchmark
// times this scene against a frame that only clears.
#include "bench/busy_kitchen.h"
#include "tools/viewer/viewer_scene.h"

namespace {

void build(viewer::ViewerContext& ctx) {
  ctx.default_lighting = false;  // the world lights itself
  ctx.camera->current = false;   // the world's camera frames the table
  bench::build_busy_kitchen(*ctx.root, ctx.size);
  // The kitchen stays frozen while the viewer's own tasks (its shots) go on.
  ctx.root->process_mode = eng::ProcessMode::PAUSABLE;
  if (eng::Node* viewer = ctx.root->parent()) viewer->process_mode = eng::ProcessMode::ALWAYS;
}

}  // namespace

VIEWER_SCENE("busy_kitchen", build, nullptr);
