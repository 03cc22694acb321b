#pragma once
// Scenes the viewer can show with --scene=NAME. Each scene lives in its own file
// tools/viewer/scene_<name>.cpp and registers itself:
//
//   static void build(ViewerContext& ctx) { ... add nodes under ctx.root ... }
//   static eng::Task script(ViewerContext& ctx) {
//     ctx.camera->look_at_from({0, 3, 6}, {0, 0, 0});
//     co_await eng::wait_frames(2);
//     ctx.shot("front");            // saved as DIR/NN_front.png with --shot=DIR
//   }
//   VIEWER_SCENE("my-scene", build, script);
//
// With --shot the script runs at a fixed 60 frames per second and the viewer exits 0 when it
// ends. Without --shot the window stays open and the camera orbits slowly until closed (the
// script still runs; its shots are skipped). A scene without a script passes nullptr.
#include <functional>
#include <string>

#include "engine/core/node3d.h"
#include "engine/core/task.h"
#include "engine/math/vec.h"

namespace eng {
class App;
class Camera;
}  // namespace eng

namespace viewer {

struct ViewerContext {
  eng::App* app = nullptr;
  eng::Node3D* root = nullptr;    // the scene's nodes go under here
  eng::Camera* camera = nullptr;  // a camera the viewer made (current); scenes may move it
  eng::Vec2 size{1280, 720};      // logical window size
  int seed = 1;
  std::string layout;       // --layout=FILE, empty for the default
  std::string lang = "en";  // --lang
  std::string glb;          // the glb path given on the command line (plain model viewing)
  bool shooting = false;    // --shot given
  // Orbit target and distance used without --shot; scenes may set them in build.
  eng::Vec3 orbit_target{0, 0.5, 0};
  double orbit_distance = 6;
  double orbit_pitch_deg = 30;
  // The viewer adds its default environment, sun, fill light and lamp after build unless the
  // scene turns this off (scenes that light themselves, like the kitchen). A scene with its own
  // camera sets ctx.camera->current = false and makes its own current.
  bool default_lighting = true;
  // Saves the frame drawn at the end of this frame as the next numbered PNG (no-op without --shot).
  std::function<void(const std::string& name)> shot;
};

using SceneBuild = void (*)(ViewerContext&);
using SceneScript = eng::Task (*)(ViewerContext&);

struct SceneEntry {
  std::string name;
  SceneBuild build = nullptr;
  SceneScript script = nullptr;
};

bool register_scene(const char* name, SceneBuild build, SceneScript script);
const SceneEntry* find_scene(const std::string& name);
std::string scene_names();  // "a, b, c"

// Saves a shot and lets its frame be drawn (the frame is saved as it ends) before the script
// goes on to change anything.
eng::Task snap(ViewerContext& ctx, std::string name);
// The same after `seconds` of the scene's time.
eng::Task shoot_after(ViewerContext& ctx, double seconds, std::string name);

}  // namespace viewer

#define VIEWER_SCENE_JOIN2(a, b) a##b
#define VIEWER_SCENE_JOIN(a, b) VIEWER_SCENE_JOIN2(a, b)
#define VIEWER_SCENE(name, build, script)                                                    \
  [[maybe_unused]] static const bool VIEWER_SCENE_JOIN(viewer_scene_registered_, __LINE__) = \
      ::viewer::register_scene(name, build, script)
