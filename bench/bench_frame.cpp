// The frame a player without a GPU pays for: the kitchen at the busiest wave (bench/busy_kitchen.h)
// at 1280×720 in a hidden window, drawn at forced quality "high" and then at "auto" (the
// adaptive quality left to settle on the frame times it measures), each in the same process as
// a frame that only clears and one textured full-window pass (the fill-rate unit). Medians of
// several rounds; every frame ends with a one-pixel read-back, so the GL work it queued counts.
// A measured run that prints its figures; without a display it says so and exits 0.
//
//   bench_frame [--frames=N] [--rounds=N] [--shot=DIR] [--meshes] [--passes]
//   (DIR gets high.png and auto.png; --meshes lists the meshes by their triangles first, and
//   after each quality's run the triangles drawn per mesh with the levels picked; --passes
//   prints where each quality's frame goes, pass by pass)
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/busy_kitchen.h"
#include "bench/reference_passes.h"
#include "engine/app/app.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_instance.h"
#include "engine/gfx/quality.h"
#include "engine/gfx/render_list.h"
#include "engine/gfx/renderer.h"

namespace {

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Processor time of the calling thread only (software GL's own threads excluded).
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

struct Figures {
  double ms = 0;      // median frame, read back
  double cpu_ms = 0;  // median main-thread processor time per frame
  eng::RenderStats stats;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One frame of draw(), ended by reading one pixel: wall and main-thread milliseconds.
template <class F>
std::pair<double, double> timed_frame(F& draw) {
  uint8_t px[4];
  double t0 = now_ms(), c0 = thread_cpu_ms();
  draw();
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  return {now_ms() - t0, thread_cpu_ms() - c0};
}

// Rounds of `frames` frames each of a clear, the fill pass and draw(), in turn, so that the
// machine's load (shared, noisy) weighs on all three alike; medians of each round, then the
// median over rounds (fill units taken per round, from the rounds whose fill pass cost more
// than a clear by a tenth of a millisecond at least: printed "nan" when none did).
template <class C, class P, class F>
void measure(eng::Renderer& r, int rounds, int frames, C& clear, P& fill, F& draw, Figures& clear_f,
             Figures& fill_f, Figures& frame_f, double& units) {
  std::vector<double> ms[3], cpu[3], round_units;
  for (int w = 0; w < 2; ++w) timed_frame(clear), timed_frame(fill), timed_frame(draw);
  for (int k = 0; k < rounds; ++k) {
    std::vector<double> t[3], c[3];
    for (int i = 0; i < frames; ++i) {
      auto a = timed_frame(clear);
      auto b = timed_frame(fill);
      auto d = timed_frame(draw);
      t[0].push_back(a.first), c[0].push_back(a.second);
      t[1].push_back(b.first), c[1].push_back(b.second);
      t[2].push_back(d.first), c[2].push_back(d.second);
    }
    for (int j = 0; j < 3; ++j) ms[j].push_back(median(t[j])), cpu[j].push_back(median(c[j]));
    // A round in which the fill pass was not clearly dearer than a clear (a starved machine)
    // measured no unit.
    double unit = ms[1].back() - ms[0].back();
    if (unit > 0.1) round_units.push_back((ms[2].back() - ms[0].back()) / unit);
  }
  Figures* out[3] = {&clear_f, &fill_f, &frame_f};
  for (int j = 0; j < 3; ++j) out[j]->ms = median(ms[j]), out[j]->cpu_ms = median(cpu[j]);
  frame_f.stats = r.stats();
  units = round_units.empty() ? std::nan("") : median(round_units);
}

// The meshes of the tree by the triangles they put on screen (copies counted), largest first.
void print_meshes(eng::Node& root) {
  std::map<std::string, std::pair<int, size_t>> by_name;  // copies, triangles each
  std::map<std::string, size_t> lods;                     // triangles of the coarsest level
  std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
    if (auto* mi = dynamic_cast<eng::MeshInstance*>(n); mi && mi->mesh() && mi->visible_in_tree()) {
      auto& e = by_name[mi->mesh()->name.empty() ? mi->name() : mi->mesh()->name];
      e.first += 1;
      e.second = mi->mesh()->triangle_count();
      if (!mi->mesh()->lods.empty())
        lods[mi->mesh()->name] = mi->mesh()->lods.back()->triangle_count();
    }
    for (size_t i = 0; i < n->child_count(); ++i) walk(n->child(i));
  };
  walk(&root);
  std::vector<std::pair<size_t, std::string>> rows;
  for (auto& [name, e] : by_name) rows.push_back({e.first * e.second, name});
  std::sort(rows.rbegin(), rows.rend());
  for (size_t i = 0; i < rows.size() && i < 25; ++i)
    std::printf("  %8zu triangles  %s (%d × %zu, coarsest level %zu)\n", rows[i].first,
                rows[i].second.c_str(), by_name[rows[i].second].first,
                by_name[rows[i].second].second, lods[rows[i].second]);
}

// Where the last frame's triangles went, by mesh (copies summed), largest first: the scene's
// (surfaces, extra pass) and the shadow map's (moving casters every frame; still casters only
// when their kept map is redrawn), with the levels picked ("L1×70": 70 copies at level 1).
void print_draws(const char* quality, const std::vector<eng::MeshDraw>& draws) {
  struct Row {
    int copies = 0, tris = 0, extra = 0, cast = 0, still = 0;
    std::map<size_t, int> levels;
    std::string cast_by;  // the level cast, or "proxy"
  };
  std::map<std::string, Row> rows;
  Row total;
  for (const eng::MeshDraw& d : draws) {
    const eng::Mesh* m = d.instance->mesh().get();
    Row& r = rows[m->name.empty() ? d.instance->name() : m->name];
    r.copies += 1, r.tris += d.triangles, r.extra += d.extra_triangles;
    r.cast += d.cast_triangles, r.still += d.still_cast_triangles;
    r.levels[d.level] += 1;
    char level[16] = "proxy";
    if (d.cast_level <= m->lods.size()) std::snprintf(level, sizeof level, "L%zu", d.cast_level);
    r.cast_by = level;
    total.tris += d.triangles, total.extra += d.extra_triangles;
    total.cast += d.cast_triangles, total.still += d.still_cast_triangles;
  }
  std::vector<std::pair<int, std::string>> order;
  for (auto& [name, r] : rows) order.push_back({r.tris + r.extra + r.cast, name});
  std::sort(order.rbegin(), order.rend());
  std::printf("triangles drawn at %s: scene %d + extra pass %d, shadow %d moving (+%d still)\n",
              quality, total.tris, total.extra, total.cast, total.still);
  std::printf("  %7s %6s %7s %7s  %-26s %s\n", "scene", "extra", "shadow", "still", "mesh",
              "copies at levels / cast");
  for (size_t i = 0; i < order.size() && i < 30; ++i) {
    const Row& r = rows[order[i].second];
    std::string levels;
    for (auto& [l, n] : r.levels) levels += " L" + std::to_string(l) + "×" + std::to_string(n);
    std::printf("  %7d %6d %7d %7d  %-26s%s / %s\n", r.tris, r.extra, r.cast, r.still,
                order[i].second.c_str(), levels.c_str(), r.cast_by.c_str());
  }
}

void print_detail(const char* name, const Figures& f, double units) {
  std::printf(
      "%-28s %8.2f ms %7.2f main-thread cpu-ms %7.2f fill units %5d draws (%4d shadow) "
      "%8d tris (%7d shadow)\n",
      name, f.ms, f.cpu_ms, units, f.stats.draw_calls, f.stats.shadow_draw_calls, f.stats.triangles,
      f.stats.shadow_triangles);
}

// Where one frame's time goes, per pass: each pass timed with the GL finished around it (a probe
// frame, slower than a real one, not in the figures above), and the parts drawn among others
// (silhouettes among the opaque items, labels among the effects) by what leaving them out of
// real frames saves. In milliseconds and in fill units (`unit_ms`).
void print_pass_breakdown(eng::Renderer& r, const std::string& label, int frames, double unit_ms,
                          const std::function<void()>& draw) {
  struct Stage {
    const char* name;
    double eng::RenderStats::*ms;
  };
  const Stage stages[] = {{"shadow map", &eng::RenderStats::ms_shadow},
                          {"  of it the still map's copy", &eng::RenderStats::ms_shadow_copy},
                          {"target clear and sky", &eng::RenderStats::ms_sky},
                          {"opaque (with silhouettes)", &eng::RenderStats::ms_opaque},
                          {"transparent (effects, labels)", &eng::RenderStats::ms_transparent},
                          {"glow chain", &eng::RenderStats::ms_glow},
                          {"final pass", &eng::RenderStats::ms_final},
                          {"scale-up to the window", &eng::RenderStats::ms_scale_up},
                          {"interface overlays", &eng::RenderStats::ms_overlay}};
  std::vector<std::vector<double>> per(std::size(stages));
  std::vector<double> probe_total;
  r.set_timing(true);
  for (int w = 0; w < 2; ++w) timed_frame(draw);
  for (int i = 0; i < frames * 3; ++i) {
    probe_total.push_back(timed_frame(draw).first);
    for (size_t k = 0; k < std::size(stages); ++k) per[k].push_back(r.stats().*stages[k].ms);
  }
  r.set_timing(false);
  int switches = r.stats().target_switches;
  std::printf("passes (%s), probe frame %.1f ms, %d target switches:\n", label.c_str(),
              median(probe_total), switches);
  for (size_t k = 0; k < std::size(stages); ++k) {
    double ms = median(per[k]);
    std::printf("  %-30s %7.2f ms %6.2f units\n", stages[k].name, ms, ms / unit_ms);
  }
  // Leaving-out differences: the median of frame pairs, one whole and one without the part,
  // taken in turn so that the machine's load weighs on both alike.
  const std::pair<const char*, unsigned> parts[] = {
      {"silhouettes", eng::SKIP_SILHOUETTES},
      {"labels", eng::SKIP_LABELS},
      {"effects (transparent meshes)", eng::SKIP_EFFECTS}};
  for (auto [name, mask] : parts) {
    std::vector<double> saved;
    for (int i = 0; i < frames * 6; ++i) {
      double with = timed_frame(draw).first;
      r.set_skip(mask);
      saved.push_back(with - timed_frame(draw).first);
      r.set_skip(eng::SKIP_NONE);
    }
    double ms = median(saved);
    std::printf("  %-30s %7.2f ms %6.2f units (left out)\n", name, ms, ms / unit_ms);
  }
}

void print_result(const std::string& label, const Figures& f, double units) {
  // Triangles of every pass: the scene's and the shadow map's.
  std::printf("busiest wave (%s): %.1f ms, %.1f fill units, %d draw calls, %d triangles\n",
              label.c_str(), f.ms, units, f.stats.draw_calls,
              f.stats.triangles + f.stats.shadow_triangles);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 5, rounds = 5;
  std::string shot;
  bool meshes = false, passes = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--frames=", 0) == 0) {
      frames = std::max(1, std::atoi(a.c_str() + 9));
    } else if (a.rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::atoi(a.c_str() + 9));
    } else if (a == "--meshes") {
      meshes = true;
    } else if (a == "--passes") {
      passes = true;
    } else if (a.rfind("--shot=", 0) == 0) {
      shot = a.substr(7);
    } else {
      std::fputs(
          "usage: bench_frame [--frames=N] [--rounds=N] [--shot=DIR] [--meshes] [--passes]\n",
          stderr);
      return 2;
    }
  }
  if (!std::getenv("DISPLAY")) {
    std::puts("bench_frame: no display (set DISPLAY, e.g. under Xvfb); nothing measured");
    return 0;
  }
  eng::set_project_dir(TARVOLINE_PROJECT_DIR);
  eng::App app;
  eng::AppConfig cfg;
  cfg.width = 1280, cfg.height = 720;
  cfg.vsync = false;
  cfg.visible = false;
  cfg.resizable = false;
  if (!app.open(cfg) || !app.renderer()) {
    std::puts("bench_frame: cannot open a GL window; nothing measured");
    return 0;
  }
  eng::Renderer& r = *app.renderer();
  const eng::Viewport& vp = app.viewport();
  auto* kitchen = app.tree().root().add<eng::Node3D>("kitchen");
  bench::build_busy_kitchen(*kitchen, {vp.width, vp.height});
  if (meshes) print_meshes(*kitchen);
  std::printf("bench_frame: %gx%g, %d rounds of %d frames, medians\n", vp.width, vp.height, rounds,
              frames);
  std::printf("GL: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  bench::ReferencePasses reference;
  auto draw = [&] { r.render(*kitchen, vp, 1.0); };
  auto save = [&](const char* name) {
    if (shot.empty()) return;
    std::string path = shot + "/" + name + ".png";
    if (!r.capture_png(path)) std::fprintf(stderr, "bench_frame: cannot write %s\n", path.c_str());
  };
  auto clear = [&] { reference.clear(vp); };
  auto fill = [&] { reference.fill(vp); };
  Figures clear_high, fill_high, high, clear_auto, fill_auto, automatic;
  double units_high = 0, units_auto = 0;

  r.quality().force(eng::QualityLevel::HIGH);
  measure(r, rounds, frames, clear, fill, draw, clear_high, fill_high, high, units_high);
  save("high");
  std::vector<eng::MeshDraw> draws_high = r.mesh_draws();
  if (passes) print_pass_breakdown(r, "high", frames, fill_high.ms - clear_high.ms, draw);

  // Auto: frames are drawn with their own measured times fed back until the level has held for
  // several seconds of them.
  r.quality().set_auto();
  double held = 0;
  eng::QualityLevel last = r.quality().level();
  for (int i = 0; i < 600 && held < 4000; ++i) {
    double ms = timed_frame(draw).first;
    r.quality().frame_done(ms);
    held = r.quality().level() == last ? held + ms : 0;
    last = r.quality().level();
  }
  measure(r, rounds, frames, clear, fill, draw, clear_auto, fill_auto, automatic, units_auto);
  save("auto");
  if (meshes) {
    print_draws("high", draws_high);
    print_draws(eng::quality_name(r.quality().level()), r.mesh_draws());
  }
  if (passes)
    print_pass_breakdown(r, std::string("auto at ") + eng::quality_name(r.quality().level()),
                         frames, fill_auto.ms - clear_auto.ms, draw);

  print_detail("clear only", clear_high, 0);
  print_detail("one textured pass", fill_high, 1);
  print_detail("busiest wave, high", high, units_high);
  print_detail("busiest wave, auto", automatic, units_auto);
  print_result("high", high, units_high);
  print_result(std::string("auto, settled at ") + eng::quality_name(r.quality().level()), automatic,
               units_auto);
  return 0;
}
