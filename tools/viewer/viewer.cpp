// The viewer: looks at a glb model or at a registered scene, in a window that orbits slowly, or
// plays the scene's script and saves its shots as numbered PNG files (--shot=DIR).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/app/app.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/environment.h"
#include "engine/gfx/glb.h"
#include "engine/gfx/light.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_instance.h"
#include "engine/gfx/renderer.h"
#include "game/world.h"
#include "tools/viewer/viewer_scene.h"

namespace {

const char* const USAGE =
    "usage: viewer (MODEL.glb | --scene=NAME) [--size=WxH] [--seed=N] [--layout=FILE] "
    "[--lang=en|ru] [--quality=low|medium|high|auto] [--shot=DIR]\n";

struct Options {
  std::string glb, scene, shot_dir, layout, lang = "en";
  bool auto_quality = false;
  eng::QualityLevel quality = eng::QualityLevel::HIGH;
  int width = 1280, height = 720, seed = 1;
};

bool starts_with(const std::string& s, const char* p) {
  return s.rfind(p, 0) == 0;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (starts_with(a, "--scene=")) {
      o.scene = a.substr(8);
    } else if (starts_with(a, "--size=")) {
      if (!eng::parse_size(a.substr(7), o.width, o.height)) return false;
    } else if (starts_with(a, "--seed=")) {
      char* end = nullptr;
      long v = std::strtol(a.c_str() + 7, &end, 10);
      if (a.size() == 7 || *end) return false;
      o.seed = int(v);
    } else if (starts_with(a, "--layout=")) {
      o.layout = a.substr(9);
    } else if (starts_with(a, "--lang=")) {
      o.lang = a.substr(7);
      if (o.lang != "en" && o.lang != "ru") return false;
    } else if (starts_with(a, "--quality=")) {
      if (!eng::parse_quality(a.substr(10), o.auto_quality, o.quality)) return false;
    } else if (starts_with(a, "--shot=")) {
      o.shot_dir = a.substr(7);
      if (o.shot_dir.empty()) return false;
    } else if (!starts_with(a, "-") && o.glb.empty()) {
      o.glb = a;
    } else {
      return false;
    }
  }
  return o.glb.empty() != o.scene.empty();
}

// Warm, soft light for looking at things: the kitchen's look without the kitchen. Models are
// smaller than the table, so the sun's shadow map covers less ground for sharper shadows.
void add_default_lighting(eng::Node3D& root) {
  root.add<eng::Environment>("environment")->settings = game::kitchen_environment();
  game::KitchenLights lights = game::add_kitchen_lights(root, eng::Vec3(-4, 8, 5).normalized());
  lights.sun->shadow_coverage = 16;
}

// The model's world-space bounds, for framing it.
void grow_bounds(eng::Node* n, eng::Aabb& box) {
  if (auto* mi = dynamic_cast<eng::MeshInstance*>(n)) {
    eng::Aabb b = mi->world_bounds();
    if (!b.empty) {
      box.expand(b.min);
      box.expand(b.max);
    }
  }
  for (size_t i = 0; i < n->child_count(); ++i) grow_bounds(n->child(i), box);
}

void build_model(viewer::ViewerContext& ctx) {
  auto model = eng::load_glb(ctx.glb);
  eng::Node3D* m = static_cast<eng::Node3D*>(ctx.root->add_child(std::move(model)));
  eng::Aabb box;
  grow_bounds(m, box);
  if (!box.empty) {
    ctx.orbit_target = box.center();
    ctx.orbit_distance = std::max(0.5, box.extent().length() * 2.6);
  }
}

void place_orbit(viewer::ViewerContext& ctx, double yaw) {
  double p = eng::deg_to_rad(ctx.orbit_pitch_deg);
  eng::Vec3 dir{std::sin(yaw) * std::cos(p), std::sin(p), std::cos(yaw) * std::cos(p)};
  ctx.camera->look_at_from(ctx.orbit_target + dir * ctx.orbit_distance, ctx.orbit_target);
}

// Once the script has ended, the camera turns slowly around the scene.
eng::Task orbit(viewer::ViewerContext& ctx, const bool* script_done) {
  double yaw = eng::deg_to_rad(25);
  for (;;) {
    co_await eng::wait_frames(1);
    if (!*script_done) continue;
    yaw += ctx.app->last_dt() * 0.25;
    place_orbit(ctx, yaw);
  }
}

eng::Task model_script(viewer::ViewerContext& ctx) {
  const char* names[4] = {"front", "right", "back", "left"};
  for (int i = 0; i < 4; ++i) {
    place_orbit(ctx, eng::deg_to_rad(25 + 90.0 * i));
    co_await eng::wait_frames(1);
    ctx.shot(names[i]);
  }
}

eng::Task run_script(viewer::ViewerContext& ctx, viewer::SceneScript script, bool* done) {
  if (script) co_await script(ctx);
  *done = true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  const viewer::SceneEntry* scene = nullptr;
  if (!o.scene.empty()) {
    scene = viewer::find_scene(o.scene);
    if (!scene) {
      std::fprintf(stderr, "viewer: no scene \"%s\" (known: %s)\n", o.scene.c_str(),
                   viewer::scene_names().c_str());
      std::fputs(USAGE, stderr);
      return 2;
    }
  }
#if defined(__EMSCRIPTEN__)
  eng::set_project_dir(".");  // the browser's package holds assets/ and shaders/ at its root
#else
  eng::set_project_dir(TARVOLINE_PROJECT_DIR);
#endif
  // A model that cannot be shown is a failed run, not an empty window (glb names the fault).
  if (!o.glb.empty() && !eng::glb_loaded(o.glb)) return 1;

  eng::App app;
  eng::AppConfig cfg;
  cfg.title = "viewer";
  cfg.width = o.width;
  cfg.height = o.height;
  cfg.vsync = o.shot_dir.empty();
  // Under software GL a drawn frame costs far more than a step: draw only the shots.
  cfg.draw_only_captures = !o.shot_dir.empty();
  if (!app.open(cfg)) {
    std::fprintf(stderr, "viewer: cannot open a window (is a display set?)\n");
    return 1;
  }

  if (eng::Renderer* r = app.renderer()) {
    if (o.auto_quality)
      r->quality().set_auto();
    else
      r->quality().force(o.quality);
  }
  bool shooting = !o.shot_dir.empty();
  int shot_number = 0;
  viewer::ViewerContext ctx;
  ctx.app = &app;
  ctx.size = {double(o.width), double(o.height)};
  ctx.seed = o.seed;
  ctx.layout = o.layout;
  ctx.lang = o.lang;
  ctx.glb = o.glb;
  ctx.shooting = shooting;
  ctx.shot = [&](const std::string& name) {
    if (!shooting) return;
    char file[64];
    std::snprintf(file, sizeof file, "%02d_", ++shot_number);
    app.capture(o.shot_dir + "/" + file + name + ".png");
  };
  auto* holder = app.tree().root().add<eng::Node3D>("viewer");
  ctx.camera = holder->add<eng::Camera>("camera");
  ctx.camera->current = true;
  ctx.camera->fov = 40;
  ctx.camera->near = 0.05;
  ctx.camera->far = 200;
  ctx.root = holder->add<eng::Node3D>("scene");

  viewer::SceneScript script = nullptr;
  if (scene) {
    if (scene->build) scene->build(ctx);
    script = scene->script;
  } else {
    build_model(ctx);
    script = shooting ? model_script : nullptr;
  }
  if (ctx.default_lighting) add_default_lighting(*holder);
  place_orbit(ctx, eng::deg_to_rad(25));

  bool script_done = false;
  if (shooting && !script) {
    // Nothing scripted: one still from the orbit's start.
    script = [](viewer::ViewerContext& c) -> eng::Task {
      co_await eng::wait_frames(2);
      c.shot("view");
    };
  }
  holder->start_task(run_script(ctx, script, &script_done));

  if (shooting) {
    // A fixed frame time, so a script's shots are the same on every machine. The frame in which
    // the script ends still draws and saves its last shot.
    while (!script_done && !app.quitting()) app.frame(1.0 / 60);
    std::printf("viewer: %d shot(s) in %s\n", shot_number, o.shot_dir.c_str());
    if (app.failed_captures() > 0) {
      std::fprintf(stderr, "viewer: %d of the shots could not be written\n", app.failed_captures());
      return 1;
    }
    return app.quitting() ? app.exit_code() : 0;  // a scene may quit with its own code
  }
  // The app's own loop (the browser calls its frames itself); the orbit turns in a task.
  holder->start_task(orbit(ctx, &script_done));
  return app.run();
}
