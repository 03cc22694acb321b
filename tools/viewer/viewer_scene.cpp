/*
 * Keeps a table of scenes sorted by name, which static initializers fill and lookups search, and
 * gives scene scripts two coroutines for taking shots.
 */
#include "tools/viewer/viewer_scene.h"

#include <map>

namespace viewer {

// The function-local static is built on first call, so scene files can register during static
// initialization in any order.
static std::map<std::string, SceneEntry>& registry() {
  static std::map<std::string, SceneEntry> r;
  return r;
}

bool register_scene(const char* name, SceneBuild build, SceneScript script) {
  // Registering a name again replaces its earlier entry.
  registry()[name] = {name, build, script};
  return true;
}

const SceneEntry* find_scene(const std::string& name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : &it->second;
}

std::string scene_names() {
  std::string out;
  for (const auto& [name, e] : registry()) out += (out.empty() ? "" : ", ") + name;
  return out;
}

eng::Task snap(ViewerContext& ctx, std::string name) {
  ctx.shot(name);
  co_await eng::wait_frames(1);
}

eng::Task shoot_after(ViewerContext& ctx, double seconds, std::string name) {
  co_await eng::wait_seconds(seconds);
  ctx.shot(name);
  co_await eng::wait_frames(1);
}

}  // namespace viewer
