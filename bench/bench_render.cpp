// The drawn frame at 1280×720 in a hidden window: the kitchen at its busiest (75 mice, 121
// crumbs, 5 traps, about 40 effects, the slipper) and a plain scene of 200 lit objects, each
// measured with and without the stage timings, against a frame that only clears and one
// full-window textured pass (the fill-rate unit), all in the same run; then the final pass alone
// in each of its variants (what edge smoothing and glow cost), and the cheap lighting against
// the full one. A measured run that prints its figures; without a display it says so and exits 0.
//
//   bench_render [--frames=N] [--size=WxH] [--shot=FILE.png] [--final] [--lite]
//   (the shot also writes FILE_objects.png; --final measures only the post chain's parts,
//   --lite only the lighting pairs)
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/busy_kitchen.h"
#include "bench/reference_passes.h"
#include "engine/app/app.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/environment.h"
#include "engine/gfx/glb.h"
#include "engine/gfx/light.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_instance.h"
#include "engine/gfx/quality.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader_cache.h"
#include "engine/gl/gl_context.h"

namespace {

using eng::Vec3;
constexpr double DT = 1.0 / 60.0;

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Processor time of the whole process (every rendering thread), milliseconds.
double cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

struct Figures {
  double ms = 0;   // median frame, GPU finished
  double cpu = 0;  // mean processor time per frame, all threads
  eng::RenderStats stats;
};

// Median of `frames` frames of draw(), each waited for, after two warm-up frames.
template <class F>
Figures measure(eng::App& app, int frames, F draw) {
  std::vector<double> times;
  Figures f;
  double c0 = 0;
  for (int i = 0; i < frames + 2; ++i) {
    if (i == 2) c0 = cpu_ms();
    double t0 = now_ms();
    draw();
    glFinish();
    double t = now_ms() - t0;
    if (i >= 2) times.push_back(t);
    f.stats = app.renderer()->stats();
  }
  f.cpu = (cpu_ms() - c0) / frames;
  std::sort(times.begin(), times.end());
  f.ms = times[times.size() / 2];
  return f;
}

// About 200 lit objects, most of them copies of three meshes, on a plane, with the sun's
// shadows and glow.
void build_objects(eng::Node& root) {
  auto* env = root.add<eng::Environment>("env");
  env->settings.glow = true;
  env->settings.glow_intensity = 0.6;
  env->settings.ambient_energy = 0.4;
  auto* sun = root.add<eng::DirectionalLight>("sun");
  sun->set_position({-4, 8, 5});
  sun->look_at({0, 0, 0});
  sun->shadow = true;
  sun->shadow_coverage = 20;
  auto* cam = root.add<eng::Camera>("cam");
  cam->current = true;
  cam->look_at_from({0, 9, 12}, {0, 0, 0});
  auto* floor = root.add<eng::MeshInstance>("floor", eng::Mesh::plane({24, 24}));
  floor->material_override = eng::StandardMaterial::lit({0.8, 0.7, 0.6});
  std::shared_ptr<eng::Mesh> meshes[3] = {eng::Mesh::sphere(0.3, 24, 12),
                                          eng::Mesh::box({0.5, 0.5, 0.5}),
                                          eng::Mesh::torus(0.15, 0.3, 24, 12)};
  std::shared_ptr<eng::Material> mats[3] = {eng::StandardMaterial::lit({0.9, 0.3, 0.2}, 0.4),
                                            eng::StandardMaterial::lit({0.3, 0.6, 0.9}),
                                            eng::StandardMaterial::lit({0.9, 0.8, 0.3}, 0.3)};
  auto glowing = eng::StandardMaterial::lit({1, 0.6, 0.2});
  glowing->emission = {1, 0.6, 0.2};
  glowing->emission_energy = 3;
  for (int i = 0; i < 200; ++i) {
    int k = i % 3;
    auto* m = root.add<eng::MeshInstance>("o", meshes[k]);
    m->material_override = i % 25 == 0 ? glowing : mats[k];
    m->set_position({(i % 20) * 0.9 - 8.5, 0.3, (i / 20) * 0.9 - 4});
  }
}

// The first environment in the tree (null when there is none).
eng::Environment* find_environment(eng::Node& n) {
  if (auto* e = dynamic_cast<eng::Environment*>(&n)) return e;
  for (size_t i = 0; i < n.child_count(); ++i)
    if (auto* e = find_environment(*n.child(i))) return e;
  return nullptr;
}

void print_row(const char* name, const Figures& f, double clear_ms, double fill_ms) {
  double units = (f.ms - clear_ms) / std::max(1e-3, fill_ms - clear_ms);
  std::printf(
      "%-26s %8.2f ms %7.1f cpu-ms %7.2f x clear %7.2f fill units %4d draws (%3d shadow) %3d "
      "batches %7d tris\n",
      name, f.ms, f.cpu, f.ms / clear_ms, units, f.stats.draw_calls, f.stats.shadow_draw_calls,
      f.stats.instanced_batches, f.stats.triangles);
}

void print_stages(const Figures& f) {
  std::printf("%-28s shadow %.2f  scene %.2f  post %.2f  overlay %.2f ms\n", "  stages",
              f.stats.ms_shadow, f.stats.ms_scene, f.stats.ms_post, f.stats.ms_overlay);
}

// The window's pixels (RGBA8, GL's row order).
std::vector<uint8_t> window_pixels(int w, int h) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

// The final pass alone, in each of its variants, on the busy kitchen's HDR scene (the scene
// stands in for the glow too: a tap costs the same whatever it reads), in rounds so that the
// machine's load weighs on all alike; with how far each variant's picture is from the first's
// (the largest difference of a channel, the share of pixels off by more than 2 of 255).
void final_pass_variants(eng::App& app, eng::Renderer& r, eng::Node& kitchen, int frames,
                         double clear_ms, double fill_ms) {
  r.render(kitchen, app.viewport(), 1.0);
  int w = 0, h = 0;
  std::vector<float> hdr;
  if (!r.read_scene_hdr(w, h, hdr)) return;
  eng::ColorTarget scene;
  eng::ShaderCache cache;
  std::string log;
  if (!scene.ensure(w, h, 1, false) || !cache.init(eng::current_glsl_dialect(), 1, log)) return;
  glBindTexture(GL_TEXTURE_2D, scene.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_FLOAT, hdr.data());
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  struct Variant {
    const char* name;
    bool smooth;
    int glow;
  };
  // The first is what the others are compared with.
  const Variant variants[] = {
      {"final: glow", false, 0},
      {"final: edges, glow", true, 0},
      {"final: plain", false, -1},
  };
  const size_t count = std::size(variants);
  std::vector<eng::GlProgram*> programs;
  for (const Variant& v : variants) {
    eng::FinalFeatures f;
    f.smooth_edges = v.smooth, f.glow = v.glow;
    std::vector<eng::FullscreenOverlay*> folded;
    programs.push_back(cache.final_program(f, {}, folded));
  }
  auto draw = [&](eng::GlProgram& p) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    p.use();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, scene.color);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene.color);
    glUniform1i(p.location("u_scene"), 0);
    glUniform1i(p.location("u_glow"), 1);
    glUniform4f(p.location("u_tone"), 1.25f, 0, 0.1f, 0);
    glUniform4f(p.location("u_grade"), 1.28f, 1.1f, 1.0f, 0);
    glUniform4f(p.location("u_scene_texel"), 1.0f / w, 1.0f / h, 0, 0);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
  };
  // Each variant against the first in alternate frames: the median of the pairs' differences,
  // which the machine's load shifts alike.
  // Processor time (all threads) too: a loaded machine stretches it far less than the wall clock.
  std::vector<std::vector<double>> extra(count), extra_cpu(count);
  auto frame_ms = [&](size_t k, double& cpu) {
    double t0 = now_ms(), c0 = cpu_ms();
    draw(*programs[k]);
    glFinish();
    cpu = cpu_ms() - c0;
    return now_ms() - t0;
  };
  if (!programs[0]) return;
  double cpu = 0, base_cpu = 0;
  for (int round = 0; round < 2; ++round) frame_ms(0, cpu);
  std::vector<double> base_cpus;
  for (int i = 0; i < frames * 3; ++i)
    for (size_t k = 1; k < count; ++k)
      if (programs[k]) {
        double t = frame_ms(k, cpu);
        double c = cpu;
        extra[k].push_back(t - frame_ms(0, base_cpu));
        extra_cpu[k].push_back(c - base_cpu);
        base_cpus.push_back(base_cpu);
      }
  std::sort(base_cpus.begin(), base_cpus.end());
  double base = measure(app, frames, [&] { draw(*programs[0]); }).ms;
  std::vector<uint8_t> first;
  for (size_t k = 0; k < count; ++k) {
    if (!programs[k]) continue;
    draw(*programs[k]);
    std::vector<uint8_t> px = window_pixels(w, h);
    if (first.empty()) first = px;
    int worst = 0;
    size_t off = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(px[i + c]) - first[i + c]));
      worst = std::max(worst, d);
      off += d > 2;
    }
    std::sort(extra[k].begin(), extra[k].end());
    std::sort(extra_cpu[k].begin(), extra_cpu[k].end());
    double ms = k == 0 ? base : base + extra[k][extra[k].size() / 2];
    double cpu_extra = k == 0 ? 0 : extra_cpu[k][extra_cpu[k].size() / 2];
    std::printf(
        "%-30s %7.2f ms %7.2f fill units %+7.2f cpu-ms (of %.2f)  differs by up to %3d, %5.2f%% "
        "of pixels by > 2\n",
        variants[k].name, ms, (ms - clear_ms) / std::max(1e-3, fill_ms - clear_ms), cpu_extra,
        base_cpus.empty() ? 0 : base_cpus[base_cpus.size() / 2], worst,
        100.0 * off / (px.size() / 4));
  }
  glDeleteVertexArrays(1, &vao);
  scene.release();
  cache.release();
}

// What the glow costs at each quality level: a small scene (a plane and a few glowing spheres,
// so the post chain is most of the frame) drawn with the glow on and off in alternate frames;
// the median of the pairs' differences, which the machine's load shifts alike.
void glow_chain_cost(eng::App& app, eng::Renderer& r, int pairs, double clear_ms, double fill_ms) {
  eng::Node3D scene("glow scene");
  auto* env = scene.add<eng::Environment>("env");
  env->settings.glow = true;
  env->settings.glow_intensity = 0.8;
  auto* cam = scene.add<eng::Camera>("cam");
  cam->current = true;
  cam->look_at_from({0, 4, 6}, {0, 0, 0});
  auto* sun = scene.add<eng::DirectionalLight>("sun");
  sun->look_at({-1, -3, -1});
  auto* floor = scene.add<eng::MeshInstance>("floor", eng::Mesh::plane({30, 30}));
  floor->material_override = eng::StandardMaterial::lit({0.6, 0.55, 0.5});
  auto hot = eng::StandardMaterial::lit({0.2, 0.1, 0.05});
  hot->emission = {1, 0.6, 0.2};
  hot->emission_energy = 4;
  for (int i = 0; i < 5; ++i) {
    auto* m = scene.add<eng::MeshInstance>("hot", eng::Mesh::sphere(0.4, 24, 12));
    m->material_override = hot;
    m->set_position({i * 1.2 - 2.4, 0.5, 0});
  }
  const eng::Viewport& vp = app.viewport();
  const eng::QualityLevel before = r.quality().level();
  for (eng::QualityLevel q :
       {eng::QualityLevel::HIGH, eng::QualityLevel::MEDIUM, eng::QualityLevel::LOW}) {
    r.quality().force(q);
    std::vector<double> diffs, cpu_diffs;
    for (int i = 0; i < pairs + 2; ++i) {
      double t[2], c[2];
      for (int on = 0; on < 2; ++on) {
        env->settings.glow = on == 1;
        double t0 = now_ms(), c0 = cpu_ms();
        r.render(scene, vp, 1.0);
        glFinish();
        t[on] = now_ms() - t0;
        c[on] = cpu_ms() - c0;
      }
      if (i >= 2) diffs.push_back(t[1] - t[0]), cpu_diffs.push_back(c[1] - c[0]);
    }
    std::sort(diffs.begin(), diffs.end());
    std::sort(cpu_diffs.begin(), cpu_diffs.end());
    double ms = diffs[diffs.size() / 2];
    std::printf(
        "glow chain (%s)%*s %8.2f ms %7.2f fill units %+7.2f cpu-ms (on - off, median of %d "
        "pairs)\n",
        eng::quality_name(q), int(11 - std::string(eng::quality_name(q)).size()), "", ms,
        ms / std::max(1e-3, fill_ms - clear_ms), cpu_diffs[cpu_diffs.size() / 2], pairs);
  }
  r.quality().force(before);
}

// The cheap lighting against the full one at "low" (where the automatic level settles under
// software GL), on a lit plane filling the window (the sun with shadows, a second directional
// light and a lamp, as in the kitchen) and on the busy kitchen, at low's size and at the
// window's: the two in alternate frames, the median of the pairs' differences, wall-clock and
// processor time of all threads.
void lite_lighting_pairs(eng::App& app, eng::Renderer& r, eng::Node& kitchen, int pairs) {
  eng::Node3D plane_scene("lit plane");
  auto* env = plane_scene.add<eng::Environment>("env");
  env->settings.ambient_energy = 0.4;
  auto* cam = plane_scene.add<eng::Camera>("cam");
  cam->current = true;
  cam->look_at_from({0, 6, 0.01}, {0, 0, 0});
  auto* sun = plane_scene.add<eng::DirectionalLight>("sun");
  sun->set_position({-4, 8, 5});
  sun->look_at({0, 0, 0});
  sun->shadow = true;
  auto* fill_light = plane_scene.add<eng::DirectionalLight>("fill");
  fill_light->set_position({5, 3, -4});
  fill_light->look_at({0, 0, 0});
  fill_light->energy = 0.4;
  auto* lamp = plane_scene.add<eng::PointLight>("lamp");
  lamp->set_position({1, 1.5, 1});
  lamp->range = 6;
  lamp->attenuation = 1.1;
  auto* floor = plane_scene.add<eng::MeshInstance>("floor", eng::Mesh::plane({40, 40}));
  floor->material_override = eng::StandardMaterial::lit({0.8, 0.7, 0.6}, 0.5);
  const eng::Viewport& vp = app.viewport();
  const eng::QualityLevel before = r.quality().level();
  struct Scene {
    const char* name;
    eng::Node& root;
  };
  // At "low" as it is, and at "low" drawn at the window's whole size, where the saving per
  // pixel stands out of the machine's noise.
  const double low_scale = eng::quality_settings(eng::QualityLevel::LOW).render_scale;
  for (double scale : {low_scale, 1.0})
    for (const Scene& sc : {Scene{"lit plane", plane_scene}, Scene{"busy kitchen", kitchen}}) {
      eng::QualitySettings full = eng::quality_settings(eng::QualityLevel::LOW), lite = full;
      full.lite_lighting = false, lite.lite_lighting = true;
      full.render_scale = lite.render_scale = scale;
      std::vector<double> full_ms, full_cpu, diffs, cpu_diffs;
      for (int i = 0; i < pairs + 2; ++i) {
        double t[2], c[2];
        for (int k = 0; k < 2; ++k) {
          r.quality().force(eng::QualityLevel::LOW, k == 0 ? full : lite);
          double t0 = now_ms(), c0 = cpu_ms();
          r.render(sc.root, vp, 1.0);
          glFinish();
          t[k] = now_ms() - t0;
          c[k] = cpu_ms() - c0;
        }
        if (i < 2) continue;  // warm-up, and both variants built
        full_ms.push_back(t[0]), full_cpu.push_back(c[0]);
        diffs.push_back(t[1] - t[0]), cpu_diffs.push_back(c[1] - c[0]);
      }
      auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
      };
      std::printf(
          "lite lighting, %-13s at %3.0f %% %+7.2f ms (of %.2f) %+7.2f cpu-ms (of %.2f) (lite - "
          "full at low, median of %d pairs)\n",
          sc.name, scale * 100, median(diffs), median(full_ms), median(cpu_diffs), median(full_cpu),
          pairs);
    }
  r.quality().force(before);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 15, width = 1280, height = 720;
  std::string shot;
  bool final_only = false, lite_only = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--final") {
      final_only = true;
    } else if (a == "--lite") {
      lite_only = true;
    } else if (a.rfind("--frames=", 0) == 0) {
      frames = std::max(1, std::atoi(a.c_str() + 9));
    } else if (a.rfind("--size=", 0) == 0 && eng::parse_size(a.substr(7), width, height)) {
    } else if (a.rfind("--shot=", 0) == 0) {
      shot = a.substr(7);
    } else {
      std::fputs(
          "usage: bench_render [--frames=N] [--size=WxH] [--shot=FILE.png] [--final] [--lite]\n",
          stderr);
      return 2;
    }
  }
  if (!std::getenv("DISPLAY")) {
    std::puts("bench_render: no display (set DISPLAY, e.g. under Xvfb); nothing measured");
    return 0;
  }
  eng::set_project_dir(TARVOLINE_PROJECT_DIR);
  eng::App app;
  eng::AppConfig cfg;
  cfg.width = width, cfg.height = height;
  cfg.vsync = false;
  cfg.visible = false;
  cfg.resizable = false;
  if (!app.open(cfg) || !app.renderer()) {
    std::puts("bench_render: cannot open a GL window; nothing measured");
    return 0;
  }
  eng::Renderer& r = *app.renderer();
  const eng::Viewport& vp = app.viewport();
  auto* kitchen = app.tree().root().add<eng::Node3D>("kitchen");
  bench::build_busy_kitchen(*kitchen, {vp.width, vp.height});
  auto objects_holder = std::make_unique<eng::Node3D>("objects");
  build_objects(*objects_holder);

  std::printf("bench_render: %dx%d (content scale %.2f), %d frames each, median\n", width, height,
              vp.content_scale, frames);
  std::printf("GL: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  auto present = [&] { app.frame(0); };
  bench::ReferencePasses reference;
  Figures clear = measure(app, frames, [&] { reference.clear(vp); });
  Figures fill = measure(app, frames, [&] { reference.fill(vp); });
  if (final_only) {
    final_pass_variants(app, r, *kitchen, frames, clear.ms, fill.ms);
    glow_chain_cost(app, r, frames * 3, clear.ms, fill.ms);
    return 0;
  }
  if (lite_only) {
    lite_lighting_pairs(app, r, *kitchen, frames * 2);
    return 0;
  }
  Figures busy = measure(app, frames, [&] { r.render(*kitchen, vp, 1.0); });
  Figures whole = measure(app, frames, present);
  r.set_timing(true);
  Figures busy_timed = measure(app, std::max(3, frames / 3), [&] { r.render(*kitchen, vp, 1.0); });
  r.set_timing(false);
  // The same frame without its glow: what the glow's chain and its tap cost.
  Figures no_glow;
  if (eng::Environment* env = find_environment(*kitchen)) {
    env->settings.glow = false;
    r.set_timing(true);
    no_glow = measure(app, std::max(3, frames / 3), [&] { r.render(*kitchen, vp, 1.0); });
    r.set_timing(false);
    env->settings.glow = true;
  }
  Figures objects = measure(app, frames, [&] { r.render(*objects_holder, vp, 1.0); });
  r.set_timing(true);
  Figures objects_timed =
      measure(app, std::max(3, frames / 3), [&] { r.render(*objects_holder, vp, 1.0); });
  r.set_timing(false);

  print_row("clear only", clear, clear.ms, fill.ms);
  print_row("one textured pass", fill, clear.ms, fill.ms);
  print_row("busy kitchen", busy, clear.ms, fill.ms);
  print_stages(busy_timed);
  print_row("busy kitchen, app frame", whole, clear.ms, fill.ms);
  std::printf("%-28s shadow %.2f  scene %.2f  post %.2f  overlay %.2f ms\n",
              "  stages without glow", no_glow.stats.ms_shadow, no_glow.stats.ms_scene,
              no_glow.stats.ms_post, no_glow.stats.ms_overlay);
  print_row("200 lit objects", objects, clear.ms, fill.ms);
  print_stages(objects_timed);
  final_pass_variants(app, r, *kitchen, frames, clear.ms, fill.ms);
  glow_chain_cost(app, r, frames * 3, clear.ms, fill.ms);
  lite_lighting_pairs(app, r, *kitchen, frames * 2);
  if (!shot.empty()) {
    r.render(*kitchen, vp, 1.0);
    if (!r.capture_png(shot)) std::fprintf(stderr, "bench_render: cannot write %s\n", shot.c_str());
    // The lit objects beside it, where the glow of the bright ones shows.
    std::string objects_shot = shot.substr(0, shot.rfind(".png")) + "_objects.png";
    r.render(*objects_holder, vp, 1.0);
    if (!r.capture_png(objects_shot))
      std::fprintf(stderr, "bench_render: cannot write %s\n", objects_shot.c_str());
  }
  return 0;
}
