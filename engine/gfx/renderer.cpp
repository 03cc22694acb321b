#include "engine/gfx/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/gfx/builtin_shaders.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/environment.h"
#include "engine/gfx/gl_program.h"
#include "engine/gfx/gpu_resources.h"
#include "engine/gfx/label_batch.h"
#include "engine/gfx/light.h"
#include "engine/gfx/mesh_instance.h"
#include "engine/gfx/overlay.h"
#include "engine/gfx/png.h"
#include "engine/gfx/texture.h"

namespace eng {

namespace {

constexpr int MAX_DIR_LIGHTS = 4;
constexpr int MAX_POINT_LIGHTS = 4;
constexpr int GLOW_LEVELS = 4;

// std140 layout of the Frame block (see builtin_shaders.cpp).
struct FrameBlock {
  float view_proj[16];
  float shadow_matrix[16];
  float camera_pos[4];
  float ambient[4];
  float sky_top[4], sky_horizon[4], ground_bottom[4], ground_horizon[4];
  float dir_dir[MAX_DIR_LIGHTS][4];
  float dir_color[MAX_DIR_LIGHTS][4];
  float point_pos[MAX_POINT_LIGHTS][4];
  float point_color[MAX_POINT_LIGHTS][4];
  float shadow_params[4];
  float counts[4];
};

void put(float* out, Color c, double scale = 1.0, double w = 1.0) {
  Color l = c.to_linear();
  out[0] = float(l.r * scale), out[1] = float(l.g * scale), out[2] = float(l.b * scale);
  out[3] = float(w);
}

void put(float* out, Vec3 v, double w) {
  out[0] = float(v.x), out[1] = float(v.y), out[2] = float(v.z), out[3] = float(w);
}

// A colour target (and optional depth) of one size.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0, samples = 0;
  void release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (samples > 1) {
      if (color) glDeleteRenderbuffers(1, &color);
    } else if (color) {
      glDeleteTextures(1, &color);
    }
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    w = h = samples = 0;
  }
  // A multisampled target uses renderbuffers; a single-sampled one a colour texture.
  void ensure(int width, int height, int ms, bool with_depth) {
    if (fbo && w == width && h == height && samples == ms) return;
    release();
    w = width, h = height, samples = ms;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (ms > 1) {
      glGenRenderbuffers(1, &color);
      glBindRenderbuffer(GL_RENDERBUFFER, color);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, ms, GL_RGBA16F, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    } else {
      glGenTextures(1, &color);
      glBindTexture(GL_TEXTURE_2D, color);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    }
    if (with_depth) {
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      if (ms > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, ms, GL_DEPTH_COMPONENT24, w, h);
      else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
  }
};

// One mesh surface to draw with one material at one placement.
struct DrawItem {
  GpuMesh::Part* part = nullptr;
  Material* material = nullptr;
  GpuProgram* program = nullptr;  // for shader materials
  Mat4 model;
  double depth = 0;  // distance from the camera along its view
  int priority = 0;
  const LabelDraw* label = nullptr;  // set for text labels instead of a mesh
};

struct Scene {
  std::vector<MeshInstance*> meshes;
  std::vector<DirectionalLight*> dir_lights;
  std::vector<PointLight*> point_lights;
  std::vector<Label3D*> labels;
  std::vector<FullscreenOverlay*> overlays;
  Environment* environment = nullptr;
};

void collect(Node* n, Scene& s) {
  if (auto* n3 = dynamic_cast<Node3D*>(n)) {
    if (!n3->visible()) return;
    if (auto* m = dynamic_cast<MeshInstance*>(n))
      s.meshes.push_back(m);
    else if (auto* d = dynamic_cast<DirectionalLight*>(n))
      s.dir_lights.push_back(d);
    else if (auto* p = dynamic_cast<PointLight*>(n))
      s.point_lights.push_back(p);
    else if (auto* l = dynamic_cast<Label3D*>(n))
      s.labels.push_back(l);
  } else if (auto* e = dynamic_cast<Environment*>(n)) {
    if (!s.environment) s.environment = e;
  } else if (auto* o = dynamic_cast<FullscreenOverlay*>(n)) {
    if (o->visible && o->material) s.overlays.push_back(o);
  }
  for (size_t i = 0; i < n->child_count(); ++i) collect(n->child(i), s);
}

Camera* find_camera_in(Node* n, bool want_current) {
  if (auto* c = dynamic_cast<Camera*>(n))
    if (!want_current || c->current) return c;
  for (size_t i = 0; i < n->child_count(); ++i)
    if (Camera* c = find_camera_in(n->child(i), want_current)) return c;
  return nullptr;
}

}  // namespace

struct Renderer::Impl {
  bool ready = false;
  uint64_t generation = 0;
  GlslDialect dialect = GlslDialect::DESKTOP_330;
  int msaa = 1;
  int shadow_size = 2048;
  bool timing = false;
  RenderStats stats;

  // Programs only some frames need (magenta for shaders that failed, copy for the benchmark's
  // reference pass, the depth versions of game shaders) are built on first use: software GL
  // keeps a few megabytes per program, and each one costs start-up time.
  GlProgram standard, magenta, shadow, sky, glow_down, glow_up, final_pass, label, copy;
  bool magenta_tried = false;
  std::map<std::string, std::shared_ptr<GpuProgram>> surface_programs, overlay_programs;
  GLuint frame_ubo = 0, instance_buffer = 0, empty_vao = 0;
  GLuint shadow_fbo = 0, shadow_tex = 0;
  int shadow_tex_size = 0;
  Target scene_ms, scene_resolved;
  Target glow_down_t[GLOW_LEVELS], glow_up_t[GLOW_LEVELS];
  LabelBatch labels;

  std::vector<float> instance_data;
  FrameBlock frame{};
  Mat4 view_proj;
  Vec3 camera_pos, camera_forward;
  int fb_w = 0, fb_h = 0;
  Vec2 logical{1280, 720};
  double time = 0;
  int last_w = 0, last_h = 0;

  bool build_builtin(std::string& log);
  GlProgram& magenta_program();
  GlProgram* depth_program(GpuProgram& gp);
  GpuProgram* surface_program(ShaderMaterial& m);
  GpuProgram* overlay_program(ShaderMaterial& m);
  void setup_frame(Scene& s, Camera* cam, const EnvironmentSettings& env);
  bool render_shadow(Scene& s);
  void collect_items(Scene& s, std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent,
                     std::vector<DrawItem>& shadow_items);
  void draw_items(std::vector<DrawItem>& items, bool shadow_pass, const Mat4* light_vp);
  void bind_material(Material* m, GpuProgram* prog, bool shadow_pass, const Mat4* light_vp);
  void apply_state(const Material& m, bool shadow_pass);
  void draw_sky(Camera* cam);
  void post(Scene& s, const EnvironmentSettings& env);
  GlProgram* final_program(Scene& s, std::vector<FullscreenOverlay*>& folded);
  std::map<std::string, std::unique_ptr<GlProgram>> final_programs;
  void draw_overlays(Scene& s);
  // Milliseconds since the last lap, after the GPU has finished (0 without timing).
  double lap();
  double lap_start = 0;
  void fullscreen() {
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.draw_calls;
  }
};

static std::string lit_fragment(const std::string& surface, bool depth_only) {
  return std::string(depth_only ? "#define DEPTH_ONLY\n" : "") + shaders::FRAME_BLOCK +
         shaders::LIT_FRAGMENT_HEAD + "#line 1\n" + surface + "\n" + shaders::LIT_FRAGMENT_MAIN;
}

static std::string lit_vertex() {
  return std::string(shaders::FRAME_BLOCK) + shaders::LIT_VERTEX;
}

static void bind_frame_block(GlProgram& p) {
  GLuint idx = glGetUniformBlockIndex(p.id(), "Frame");
  if (idx != GL_INVALID_INDEX) glUniformBlockBinding(p.id(), idx, 0);
  p.use();
  GLint sm = p.location("u_shadow_map");
  if (sm >= 0) glUniform1i(sm, 1);
}

bool Renderer::Impl::build_builtin(std::string& log) {
  auto lit = [&](GlProgram& p, const char* surface, bool depth) {
    bool ok = p.build(lit_vertex(), lit_fragment(surface, depth), dialect, log);
    if (ok) bind_frame_block(p);
    return ok;
  };
  bool ok = lit(standard, shaders::STANDARD_SURFACE, false);
  ok = ok && shadow.build(shaders::SHADOW_VERTEX, shaders::SHADOW_FRAGMENT, dialect, log);
  ok = ok && sky.build(shaders::FULLSCREEN_VERTEX,
                       std::string(shaders::FRAME_BLOCK) + shaders::SKY_FRAGMENT, dialect, log);
  if (ok) bind_frame_block(sky);
  ok = ok && glow_down.build(shaders::FULLSCREEN_VERTEX, shaders::GLOW_DOWN_FRAGMENT, dialect, log);
  ok = ok && glow_up.build(shaders::FULLSCREEN_VERTEX, shaders::GLOW_UP_FRAGMENT, dialect, log);
  ok = ok && final_pass.build(shaders::FULLSCREEN_VERTEX, shaders::FINAL_FRAGMENT, dialect, log);
  ok = ok && label.build(shaders::LABEL_VERTEX, shaders::LABEL_FRAGMENT, dialect, log);
  return ok;
}

GlProgram& Renderer::Impl::magenta_program() {
  if (!magenta_tried) {
    magenta_tried = true;
    std::string log;
    if (magenta.build(lit_vertex(), lit_fragment(shaders::MAGENTA_SURFACE, false), dialect, log))
      bind_frame_block(magenta);
    else
      std::fprintf(stderr, "renderer: the fallback shader failed to build: %s\n", log.c_str());
  }
  return magenta;
}

GlProgram* Renderer::Impl::depth_program(GpuProgram& gp) {
  if (!gp.depth && gp.main) {
    gp.depth = std::make_unique<GlProgram>();
    std::string log;
    if (gp.depth->build(lit_vertex(), lit_fragment(gp.body, true), dialect, log)) {
      bind_frame_block(*gp.depth);
    } else {
      std::fprintf(stderr, "renderer: the shadow version of a shader failed to build: %s\n",
                   log.c_str());
    }
  }
  return gp.depth && gp.depth->id() ? gp.depth.get() : nullptr;
}

namespace {

// A game shader's program, built once per file and GL context: `link` builds it from the file's
// source with its uniform defaults cut out, returning false with the compiler's log.
template <class Link>
GpuProgram* game_program(std::map<std::string, std::shared_ptr<GpuProgram>>& programs,
                         const ShaderMaterial& m, uint64_t generation, Link link) {
  auto& slot = programs[m.path()];
  if (slot && slot->generation == generation) return slot.get();
  slot = std::make_shared<GpuProgram>();
  slot->generation = generation;
  const std::string& src = m.source();
  std::string log = "the file is missing or empty";
  if (!src.empty()) {
    slot->body = strip_uniform_defaults(src, slot->decls);
    slot->main = std::make_unique<GlProgram>();
    if (!link(*slot, log)) slot->main.reset();
  }
  if (!slot->main) {
    slot->failed = true;
    std::fprintf(stderr, "shader %s failed to build: %s\n", m.path().c_str(), log.c_str());
  }
  return slot.get();
}

}  // namespace

GpuProgram* Renderer::Impl::surface_program(ShaderMaterial& m) {
  return game_program(surface_programs, m, generation, [&](GpuProgram& gp, std::string& log) {
    if (!gp.main->build(lit_vertex(), lit_fragment(gp.body, false), dialect, log)) return false;
    bind_frame_block(*gp.main);
    return true;
  });
}

GpuProgram* Renderer::Impl::overlay_program(ShaderMaterial& m) {
  return game_program(overlay_programs, m, generation, [&](GpuProgram& gp, std::string& log) {
    std::string frag =
        std::string(shaders::OVERLAY_HEAD) + "#line 1\n" + gp.body + "\n" + shaders::OVERLAY_MAIN;
    return gp.main->build(shaders::FULLSCREEN_VERTEX, frag, dialect, log);
  });
}

// Sets every uniform a game shader declares: the material's value, else the file's default.
static void set_shader_params(GlProgram& p, const GpuProgram& gp, const ShaderMaterial& m,
                              bool linear_colors) {
  for (const auto& d : gp.decls) {
    if (d.type == "sampler2D") continue;
    GLint loc = p.location(d.name);
    if (loc < 0) continue;
    const ShaderValue* v = m.param(d.name);
    float f[4] = {d.value[0], d.value[1], d.value[2], d.value[3]};
    if (d.array_size > 0) {
      std::vector<float> arr(size_t(d.array_size) * 4, 0.0f);
      if (v && std::holds_alternative<std::vector<Vec4>>(*v)) {
        const auto& a = std::get<std::vector<Vec4>>(*v);
        for (size_t i = 0; i < a.size() && i < size_t(d.array_size); ++i) {
          arr[i * 4] = float(a[i].x), arr[i * 4 + 1] = float(a[i].y);
          arr[i * 4 + 2] = float(a[i].z), arr[i * 4 + 3] = float(a[i].w);
        }
      }
      if (d.type == "vec4") glUniform4fv(loc, d.array_size, arr.data());
      if (d.type == "float") {
        std::vector<float> s(d.array_size);
        for (int i = 0; i < d.array_size; ++i) s[i] = arr[i * 4];
        glUniform1fv(loc, d.array_size, s.data());
      }
      continue;
    }
    if (v) {
      if (auto* x = std::get_if<double>(v)) f[0] = float(*x);
      if (auto* x = std::get_if<int>(v)) f[0] = float(*x);
      if (auto* x = std::get_if<Vec4>(v)) {
        f[0] = float(x->x), f[1] = float(x->y), f[2] = float(x->z), f[3] = float(x->w);
      }
      if (auto* x = std::get_if<Color>(v)) {
        Color c = linear_colors ? x->to_linear() : *x;
        f[0] = float(c.r), f[1] = float(c.g), f[2] = float(c.b), f[3] = float(c.a);
      }
    }
    if (d.type == "float") glUniform1f(loc, f[0]);
    if (d.type == "int" || d.type == "bool") glUniform1i(loc, int(std::lround(f[0])));
    if (d.type == "vec2") glUniform2f(loc, f[0], f[1]);
    if (d.type == "vec3") glUniform3f(loc, f[0], f[1], f[2]);
    if (d.type == "vec4") glUniform4f(loc, f[0], f[1], f[2], f[3]);
  }
}

void Renderer::Impl::setup_frame(Scene& s, Camera* cam, const EnvironmentSettings& env) {
  frame = {};
  view_proj = cam->projection_matrix() * cam->view_matrix();
  std::memcpy(frame.view_proj, view_proj.m.data(), 64);
  camera_pos = cam->world_position();
  camera_forward = (-cam->world_transform().basis.z).normalized();
  put(frame.camera_pos, camera_pos, time);
  put(frame.ambient, env.ambient_color, env.ambient_energy, env.reflection_energy);
  put(frame.sky_top, env.sky_top);
  put(frame.sky_horizon, env.sky_horizon);
  put(frame.ground_bottom, env.ground_bottom);
  put(frame.ground_horizon, env.ground_horizon);
  // The shadowed light goes first.
  std::stable_sort(s.dir_lights.begin(), s.dir_lights.end(),
                   [](DirectionalLight* a, DirectionalLight* b) { return a->shadow > b->shadow; });
  int nd = 0;
  for (auto* l : s.dir_lights) {
    if (nd == MAX_DIR_LIGHTS) break;
    put(frame.dir_dir[nd], -l->direction(), 1);
    put(frame.dir_color[nd], l->color, l->energy);
    ++nd;
  }
  int np = 0;
  for (auto* l : s.point_lights) {
    if (np == MAX_POINT_LIGHTS) break;
    put(frame.point_pos[np], l->world_position(), l->range);
    put(frame.point_color[np], l->color, l->energy, l->attenuation);
    ++np;
  }
  frame.counts[0] = float(nd);
  frame.counts[1] = float(np);
}

bool Renderer::Impl::render_shadow(Scene& s) {
  if (s.dir_lights.empty() || !s.dir_lights[0]->shadow) return false;
  DirectionalLight* sun = s.dir_lights[0];
  if (shadow_tex_size != shadow_size) {
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    if (!shadow_fbo) glGenFramebuffers(1, &shadow_fbo);
    glGenTextures(1, &shadow_tex);
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    // 16-bit depth: the light's box is a few tens of metres deep, so steps stay under 2 mm,
    // and the map takes half the memory (software GL keeps it in ordinary memory).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadow_size, shadow_size, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
    shadow_tex_size = shadow_size;
  }
  // The square the map covers is centred a little ahead of the camera, snapped to whole texels
  // so that shadow edges do not crawl while the camera moves.
  double cover = std::max(0.5, sun->shadow_coverage);
  double texel = cover / shadow_size;
  Vec3 centre = camera_pos + camera_forward * (cover * 0.35);
  Basis lb = Basis::looking_at(sun->direction());
  Transform light_world{lb, {}};
  Transform light_view = light_world.inverse();
  Vec3 c = light_view * centre;
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  double half = cover * 0.5, depth_range = cover * 3;
  Mat4 proj = Mat4::orthographic(c.x - half, c.x + half, c.y - half, c.y + half,
                                 -c.z - depth_range * 0.5, -c.z + depth_range * 0.5);
  Mat4 light_vp = proj * Mat4::from_transform(light_view);
  Mat4 bias;
  bias.m = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
  Mat4 sm = bias * light_vp;
  std::memcpy(frame.shadow_matrix, sm.m.data(), 64);
  frame.shadow_params[0] = float(sun->shadow_normal_bias * texel * 1.5);
  frame.shadow_params[1] = float(sun->shadow_bias / depth_range);
  frame.shadow_params[2] = float((0.75 + sun->shadow_blur * 1.6) / shadow_size);
  frame.shadow_params[3] = float(clamp(sun->shadow_opacity, 0, 1));
  frame.counts[2] = 1;
  frame.counts[3] = 1.0f / shadow_size;

  std::vector<DrawItem> items;
  for (MeshInstance* mi : s.meshes) {
    if (!mi->cast_shadow || !mi->mesh()) continue;
    GpuMesh* gm = upload_mesh(*mi->mesh(), instance_buffer);
    if (!gm) continue;
    Mat4 model = Mat4::from_transform(mi->world_transform());
    for (size_t i = 0; i < gm->parts.size(); ++i) {
      if (!gm->parts[i].vao) continue;
      auto mat = mi->active_material(i);
      if (mat->transparent()) continue;
      DrawItem it;
      it.part = &gm->parts[i];
      it.model = model;
      // Standard materials cast plain depth; game shaders run their surface to cut holes.
      if (auto* sh = dynamic_cast<ShaderMaterial*>(mat.get())) {
        GpuProgram* gp = surface_program(*sh);
        if (!gp->failed && depth_program(*gp)) {
          it.material = sh;
          it.program = gp;
        }
      }
      items.push_back(it);
    }
  }
  // Grouped so that copies of a mesh cast in one instanced call.
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.program != b.program) return a.program < b.program;
    if (a.material != b.material) return a.material < b.material;
    return a.part < b.part;
  });
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
  glViewport(0, 0, shadow_size, shadow_size);
  glDrawBuffers(0, nullptr);
  glDepthMask(GL_TRUE);  // also lets the clear through
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // both faces: thin parts and open meshes still cast
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  draw_items(items, true, &light_vp);
  glDisable(GL_POLYGON_OFFSET_FILL);
  return true;
}

void Renderer::Impl::collect_items(Scene& s, std::vector<DrawItem>& opaque,
                                   std::vector<DrawItem>& transparent,
                                   std::vector<DrawItem>& /*unused*/) {
  for (MeshInstance* mi : s.meshes) {
    if (!mi->mesh()) continue;
    GpuMesh* gm = upload_mesh(*mi->mesh(), instance_buffer);
    if (!gm) continue;
    Mat4 model = Mat4::from_transform(mi->world_transform());
    double depth = (mi->world_position() - camera_pos).dot(camera_forward);
    for (size_t i = 0; i < gm->parts.size(); ++i) {
      if (!gm->parts[i].vao) continue;
      auto add = [&](Material* mat) {
        DrawItem it;
        it.part = &gm->parts[i];
        it.material = mat;
        it.model = model;
        it.depth = depth;
        it.priority = mat->render_priority;
        if (auto* sh = dynamic_cast<ShaderMaterial*>(mat)) it.program = surface_program(*sh);
        bool late = mat->transparent() && !mat->only_where_hidden;
        (late ? transparent : opaque).push_back(it);
      };
      add(mi->active_material(i).get());
      if (mi->extra_pass) {
        add(mi->extra_pass.get());
        // An extra pass among the opaque ones must come after the surface it covers.
        bool late = mi->extra_pass->transparent() && !mi->extra_pass->only_where_hidden;
        if (!late) opaque.back().priority = 1 << 20;
      }
    }
  }
  for (Label3D* l : s.labels) {
    double depth = (l->world_position() - camera_pos).dot(camera_forward);
    for (const LabelDraw* d : labels.prepare(*l, camera_pos)) {
      DrawItem it;
      it.label = d;
      it.depth = depth;
      it.priority = d->priority;
      transparent.push_back(it);
    }
  }
  // Opaque: grouped by program, material and mesh so copies draw in one call.
  std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    if (a.program != b.program) return a.program < b.program;
    if (a.material != b.material) return a.material < b.material;
    return a.part < b.part;
  });
  // Transparent: by priority, then back to front.
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const DrawItem& a, const DrawItem& b) {
                     if (a.priority != b.priority) return a.priority < b.priority;
                     return a.depth > b.depth;
                   });
}

void Renderer::Impl::apply_state(const Material& m, bool shadow_pass) {
  if (shadow_pass) return;
  if (m.blend == BlendMode::OPAQUE) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    if (m.blend == BlendMode::ADD)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
  if (m.double_sided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(m.cull_front ? GL_FRONT : GL_BACK);
  }
  glDepthFunc(!m.depth_test ? GL_ALWAYS : (m.only_where_hidden ? GL_GREATER : GL_LEQUAL));
  glDepthMask(m.depth_write && !m.transparent() && !m.only_where_hidden ? GL_TRUE : GL_FALSE);
}

void Renderer::Impl::bind_material(Material* m, GpuProgram* prog, bool shadow_pass,
                                   const Mat4* light_vp) {
  if (shadow_pass && !prog) {
    shadow.use();
    glUniformMatrix4fv(shadow.location("u_light_view_proj"), 1, GL_FALSE, light_vp->m.data());
    return;
  }
  GlProgram* p = nullptr;
  if (auto* sh = dynamic_cast<ShaderMaterial*>(m)) {
    if (!prog || prog->failed) {
      p = &magenta_program();
      p->use();
    } else {
      p = shadow_pass ? prog->depth.get() : prog->main.get();
      p->use();
      set_shader_params(*p, *prog, *sh, true);
    }
  } else if (auto* st = dynamic_cast<StandardMaterial*>(m)) {
    p = &standard;
    p->use();
    Color a = st->albedo.to_linear();
    glUniform4f(p->location("u_albedo"), float(a.r), float(a.g), float(a.b), float(a.a));
    GLuint tex = st->albedo_texture ? upload_texture(*st->albedo_texture) : 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glUniform1i(p->location("u_albedo_texture"), 0);
    glUniform1i(p->location("u_has_texture"), tex ? 1 : 0);
    glUniform1i(p->location("u_vertex_color"), st->vertex_color ? 1 : 0);
    glUniform4f(p->location("u_pbr"), float(st->roughness), float(st->specular),
                float(st->metallic), st->unshaded ? 1.0f : 0.0f);
    glUniform4f(p->location("u_rim"), float(st->rim), float(st->rim_tint), 0, 0);
    Color e = st->emission.to_linear();
    double en = st->emission_energy;
    glUniform3f(p->location("u_emission"), float(e.r * en), float(e.g * en), float(e.b * en));
  } else {
    p = &magenta_program();
    p->use();
  }
  glUniform1f(p->location("u_grow"), float(m->grow));
  glUniform1f(p->location("u_depth_nudge"), float(m->depth_nudge));
  apply_state(*m, shadow_pass);
}

void Renderer::Impl::draw_items(std::vector<DrawItem>& items, bool shadow_pass,
                                const Mat4* light_vp) {
  // One upload of every placement of the pass, then one call per run of equal mesh + material.
  instance_data.resize(items.size() * 16);
  for (size_t i = 0; i < items.size(); ++i)
    std::memcpy(&instance_data[i * 16], items[i].model.m.data(), 64);
  glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
  glBufferData(GL_ARRAY_BUFFER, instance_data.size() * 4, instance_data.data(), GL_STREAM_DRAW);
  Material* bound = nullptr;
  GpuProgram* bound_prog = nullptr;
  bool any_bound = false;
  size_t i = 0;
  while (i < items.size()) {
    DrawItem& it = items[i];
    if (it.label) {
      labels.draw(*it.label, view_proj, label, stats);
      any_bound = false;
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < items.size() && !items[j].label && items[j].part == it.part &&
           items[j].material == it.material && items[j].program == it.program)
      ++j;
    if (!any_bound || bound != it.material || bound_prog != it.program) {
      bind_material(it.material, it.program, shadow_pass, light_vp);
      bound = it.material;
      bound_prog = it.program;
      any_bound = true;
    }
    glBindVertexArray(it.part->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    for (int k = 0; k < 4; ++k)
      glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, 64, (void*)(uintptr_t)(i * 64 + k * 16));
    GLsizei count = GLsizei(j - i);
    glDrawElementsInstanced(GL_TRIANGLES, it.part->count, GL_UNSIGNED_INT, nullptr, count);
    ++stats.draw_calls;
    if (shadow_pass) ++stats.shadow_draw_calls;
    if (count > 1) ++stats.instanced_batches;
    if (!shadow_pass) {
      stats.objects += int(count);
      stats.triangles += int(count) * it.part->count / 3;
    }
    i = j;
  }
  glBindVertexArray(0);
}

void Renderer::Impl::draw_sky(Camera* cam) {
  (void)cam;
  sky.use();
  Mat4 inv = view_proj.inverse();
  glUniformMatrix4fv(sky.location("u_inv_view_proj"), 1, GL_FALSE, inv.m.data());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  fullscreen();
  glEnable(GL_DEPTH_TEST);
}

GlProgram* Renderer::Impl::final_program(Scene& s, std::vector<FullscreenOverlay*>& folded) {
  // Overlays that build on their own are folded into the final pass, each under its own name.
  std::stable_sort(s.overlays.begin(), s.overlays.end(),
                   [](FullscreenOverlay* a, FullscreenOverlay* b) { return a->layer < b->layer; });
  std::string key, bodies, apply;
  for (FullscreenOverlay* o : s.overlays) {
    GpuProgram* gp = overlay_program(*o->material);
    if (gp->failed) continue;
    std::string name = "overlay_" + std::to_string(folded.size());
    folded.push_back(o);
    key += o->material->path() + "\n";
    std::vector<UniformDecl> unused;
    bodies += "#define overlay " + name + "\n#line 1\n" +
              strip_uniform_defaults(o->material->source(), unused) + "\n#undef overlay\n";
    apply += " { vec4 o = " + name + "(v_uv); d = mix(d, o.rgb, clamp(o.a, 0.0, 1.0)); }";
  }
  if (folded.empty()) return &final_pass;
  auto& slot = final_programs[key];
  if (!slot) {
    slot = std::make_unique<GlProgram>();
    std::string frag = "#define APPLY_OVERLAYS(d)" + apply + "\nin vec2 v_uv;\n" +
                       "uniform vec2 SCREEN_SIZE;\nuniform float TIME;\n" + bodies;
    std::string main_src = shaders::FINAL_FRAGMENT;
    // The overlays' declarations go in front of the pass's own (v_uv, SCREEN_SIZE and TIME
    // are declared once, by the overlays' head).
    for (const char* decl : {"in vec2 v_uv;\n", "uniform vec2 SCREEN_SIZE;", "uniform float TIME;"})
      main_src.erase(main_src.find(decl), std::string(decl).size());
    std::string log;
    if (!slot->build(shaders::FULLSCREEN_VERTEX, frag + main_src, dialect, log)) {
      std::fprintf(stderr, "renderer: overlays could not join the final pass: %s\n", log.c_str());
    }
  }
  if (!slot->id()) {
    folded.clear();
    return &final_pass;
  }
  return slot.get();
}

void Renderer::Impl::post(Scene& s, const EnvironmentSettings& env) {
  // The scene as a texture: resolved first when multisampled.
  GLuint scene_tex = scene_ms.color;
  if (scene_ms.samples > 1) {
    scene_resolved.ensure(fb_w, fb_h, 1, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_ms.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_resolved.fbo);
    glBlitFramebuffer(0, 0, fb_w, fb_h, 0, 0, fb_w, fb_h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    scene_tex = scene_resolved.color;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);

  bool glow = env.glow && env.glow_intensity > 0;
  if (glow) {
    // Downsample chain from quarter resolution (glow is soft; full-size passes are what costs),
    // the first level keeping only what is above the threshold; then back up, each level
    // adding the blurred coarser one.
    GLuint source = scene_tex;
    int sw = fb_w, sh = fb_h;
    glow_down.use();
    glUniform1i(glow_down.location("u_source"), 0);
    for (int l = 0; l < GLOW_LEVELS; ++l) {
      int step = l == 0 ? 4 : 2;
      int w = std::max(1, sw / step), h = std::max(1, sh / step);
      glow_down_t[l].ensure(w, h, 1, false);
      glBindFramebuffer(GL_FRAMEBUFFER, glow_down_t[l].fbo);
      glViewport(0, 0, w, h);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, source);
      // Taps 1.5 source pixels out cover the 4 × 4 pixels of the first step.
      float reach = l == 0 ? 1.5f : 1.0f;
      glUniform2f(glow_down.location("u_texel"), reach / sw, reach / sh);
      glUniform4f(glow_down.location("u_threshold"), float(env.glow_hdr_threshold),
                  float(env.glow_bloom), l == 0 ? 1.0f : 0.0f, 0);
      fullscreen();
      source = glow_down_t[l].color;
      sw = w, sh = h;
    }
    glow_up.use();
    glUniform1i(glow_up.location("u_coarse"), 0);
    glUniform1i(glow_up.location("u_fine"), 1);
    GLuint coarse = glow_down_t[GLOW_LEVELS - 1].color;
    for (int l = GLOW_LEVELS - 2; l >= 0; --l) {
      Target& fine = glow_down_t[l];
      glow_up_t[l].ensure(fine.w, fine.h, 1, false);
      glBindFramebuffer(GL_FRAMEBUFFER, glow_up_t[l].fbo);
      glViewport(0, 0, fine.w, fine.h);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, coarse);
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, fine.color);
      const Target& c = l == GLOW_LEVELS - 2 ? glow_down_t[GLOW_LEVELS - 1] : glow_up_t[l + 1];
      glUniform2f(glow_up.location("u_texel"), 1.0f / c.w, 1.0f / c.h);
      fullscreen();
      coarse = glow_up_t[l].color;
    }
  }

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, fb_w, fb_h);
  std::vector<FullscreenOverlay*> folded;
  GlProgram& fp = *final_program(s, folded);
  fp.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_tex);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glow ? glow_up_t[0].color : scene_tex);
  glUniform1i(fp.location("u_scene"), 0);
  glUniform1i(fp.location("u_glow"), 1);
  float blend = env.glow_blend == GlowBlend::SOFT_LIGHT ? 0.f
                : env.glow_blend == GlowBlend::ADD      ? 1.f
                                                        : 2.f;
  // The chain sums GLOW_LEVELS levels; divide so the intensity means the same at any depth.
  float intensity = glow ? float(env.glow_intensity / (GLOW_LEVELS - 1) * 2.0) : 0.f;
  glUniform4f(fp.location("u_tone"), float(env.exposure), env.tonemap == ToneMap::AGX ? 1.f : 0.f,
              intensity, blend);
  glUniform4f(fp.location("u_grade"), float(env.saturation), float(env.contrast),
              float(env.brightness), 0);
  // Edges are smoothed here when the scene was not multisampled.
  glUniform4f(fp.location("u_scene_texel"), 1.0f / fb_w, 1.0f / fb_h,
              scene_ms.samples > 1 ? 0.f : 1.f, 0);
  glUniform2f(fp.location("SCREEN_SIZE"), float(logical.x), float(logical.y));
  glUniform1f(fp.location("TIME"), float(time));
  for (FullscreenOverlay* o : folded)
    set_shader_params(fp, *overlay_program(*o->material), *o->material, false);
  fullscreen();
  // What could not be folded draws as passes of its own.
  std::vector<FullscreenOverlay*> rest;
  for (FullscreenOverlay* o : s.overlays)
    if (std::find(folded.begin(), folded.end(), o) == folded.end()) rest.push_back(o);
  s.overlays = rest;
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::draw_overlays(Scene& s) {
  std::stable_sort(s.overlays.begin(), s.overlays.end(),
                   [](FullscreenOverlay* a, FullscreenOverlay* b) { return a->layer < b->layer; });
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (FullscreenOverlay* o : s.overlays) {
    GpuProgram* gp = overlay_program(*o->material);
    if (gp->failed) continue;
    GlProgram& p = *gp->main;
    p.use();
    glUniform2f(p.location("SCREEN_SIZE"), float(logical.x), float(logical.y));
    glUniform1f(p.location("TIME"), float(time));
    set_shader_params(p, *gp, *o->material, false);
    fullscreen();
  }
  glDisable(GL_BLEND);
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
  if (!impl_->ready) return;
  // Resources made on this context die with it; stale copies are recognised by generation.
  impl_->labels.release();
  impl_->scene_ms.release();
  impl_->scene_resolved.release();
  for (auto& t : impl_->glow_down_t) t.release();
  for (auto& t : impl_->glow_up_t) t.release();
  if (impl_->shadow_tex) glDeleteTextures(1, &impl_->shadow_tex);
  if (impl_->shadow_fbo) glDeleteFramebuffers(1, &impl_->shadow_fbo);
  glDeleteBuffers(1, &impl_->frame_ubo);
  glDeleteBuffers(1, &impl_->instance_buffer);
  glDeleteVertexArrays(1, &impl_->empty_vao);
  impl_->surface_programs.clear();
  impl_->overlay_programs.clear();
  impl_->final_programs.clear();
  impl_.reset();
  set_gl_generation(0);
}

bool Renderer::init() {
  if (impl_->ready) return true;
  if (epoxy_gl_version() < 33 && !epoxy_is_desktop_gl()) {
    // GLES 3.0 is enough; desktop GL needs 3.3.
    if (epoxy_gl_version() < 30) {
      std::fprintf(stderr, "renderer: OpenGL 3.3 or GLES 3.0 needed, found %d\n",
                   epoxy_gl_version());
      return false;
    }
  } else if (epoxy_is_desktop_gl() && epoxy_gl_version() < 33) {
    std::fprintf(stderr, "renderer: OpenGL 3.3 needed, found %d\n", epoxy_gl_version());
    return false;
  }
  impl_->dialect = epoxy_is_desktop_gl() ? GlslDialect::DESKTOP_330 : GlslDialect::ES_300;
  impl_->generation = next_gl_generation();
  set_gl_generation(impl_->generation);
  std::string log;
  if (!impl_->build_builtin(log)) {
    std::fprintf(stderr, "renderer: engine shaders failed to build: %s\n", log.c_str());
    return false;
  }
  glGenBuffers(1, &impl_->frame_ubo);
  glBindBuffer(GL_UNIFORM_BUFFER, impl_->frame_ubo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, impl_->frame_ubo);
  glGenBuffers(1, &impl_->instance_buffer);
  glGenVertexArrays(1, &impl_->empty_vao);
  impl_->ready = true;
  return true;
}

bool Renderer::ready() const {
  return impl_->ready;
}
const RenderStats& Renderer::stats() const {
  return impl_->stats;
}
void Renderer::set_msaa(int samples) {
  impl_->msaa = std::clamp(samples, 1, 8);
}
void Renderer::set_shadow_map_size(int size) {
  impl_->shadow_size = std::clamp(size, 256, 8192);
}
void Renderer::set_timing(bool on) {
  impl_->timing = on;
}

double Renderer::Impl::lap() {
  if (!timing) return 0;
  glFinish();
  double now =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  double ms = now - lap_start;
  lap_start = now;
  return ms;
}

void Renderer::render_fill_reference(const Viewport& vp) {
  Impl& r = *impl_;
  r.stats = {};
  if (!r.ready) return;
  r.fb_w = std::max(1, int(std::lround(vp.width * vp.content_scale)));
  r.fb_h = std::max(1, int(std::lround(vp.height * vp.content_scale)));
  r.last_w = r.fb_w, r.last_h = r.fb_h;
  r.scene_resolved.ensure(r.fb_w, r.fb_h, 1, false);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, r.fb_w, r.fb_h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  if (!r.copy.id()) {
    std::string log;
    if (!r.copy.build(shaders::FULLSCREEN_VERTEX, shaders::COPY_FRAGMENT, r.dialect, log))
      std::fprintf(stderr, "renderer: the copy pass failed to build: %s\n", log.c_str());
  }
  r.copy.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, r.scene_resolved.color);
  glUniform1i(r.copy.location("u_source"), 0);
  r.fullscreen();
}

Camera* Renderer::find_camera(Node& root) {
  if (Camera* c = find_camera_in(&root, true)) return c;
  return find_camera_in(&root, false);
}

void Renderer::render_clear(const Viewport& vp) {
  impl_->stats = {};
  int w = int(std::lround(vp.width * vp.content_scale));
  int h = int(std::lround(vp.height * vp.content_scale));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  impl_->last_w = w, impl_->last_h = h;
}

void Renderer::render(Node& root, const Viewport& vp, double time) {
  Impl& r = *impl_;
  r.stats = {};
  if (!r.ready) return;
  r.fb_w = std::max(1, int(std::lround(vp.width * vp.content_scale)));
  r.fb_h = std::max(1, int(std::lround(vp.height * vp.content_scale)));
  r.logical = {vp.width, vp.height};
  r.last_w = r.fb_w, r.last_h = r.fb_h;
  r.time = time;

  Scene s;
  collect(&root, s);
  static const Environment fallback;
  const EnvironmentSettings& env = s.environment ? s.environment->settings : fallback.settings;
  Camera* cam = find_camera(root);
  if (!cam) {
    Color bg = env.background_color;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, r.fb_w, r.fb_h);
    glClearColor(float(bg.r), float(bg.g), float(bg.b), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r.draw_overlays(s);
    return;
  }
  cam->set_viewport_size(r.logical);
  r.setup_frame(s, cam, env);
  r.labels.begin_frame(*cam);
  r.lap();
  bool shadows = r.render_shadow(s);
  double ms_shadow = r.lap();
  if (!shadows) r.frame.counts[2] = 0;
  glBindBuffer(GL_UNIFORM_BUFFER, r.frame_ubo);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &r.frame);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, r.frame_ubo);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? r.shadow_tex : 0);
  glActiveTexture(GL_TEXTURE0);

  r.scene_ms.ensure(r.fb_w, r.fb_h, r.msaa, true);
  glBindFramebuffer(GL_FRAMEBUFFER, r.scene_ms.fbo);
  GLenum buf = GL_COLOR_ATTACHMENT0;
  glDrawBuffers(1, &buf);
  glViewport(0, 0, r.fb_w, r.fb_h);
  Color bg = env.background_color.to_linear();
  glClearColor(float(bg.r), float(bg.g), float(bg.b), 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (env.background == Background::SKY) r.draw_sky(cam);

  std::vector<DrawItem> opaque, transparent, unused;
  r.collect_items(s, opaque, transparent, unused);
  glEnable(GL_DEPTH_TEST);
  r.draw_items(opaque, false, nullptr);
  r.draw_items(transparent, false, nullptr);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  double ms_scene = r.lap();

  r.post(s, env);
  double ms_post = r.lap();
  r.draw_overlays(s);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  double ms_overlay = r.lap();
  r.stats.ms_shadow = ms_shadow, r.stats.ms_scene = ms_scene;
  r.stats.ms_post = ms_post, r.stats.ms_overlay = ms_overlay;
}

bool Renderer::read_pixels(int& width, int& height, std::vector<uint8_t>& rgba) const {
  if (!impl_->ready || impl_->last_w <= 0) return false;
  width = impl_->last_w, height = impl_->last_h;
  std::vector<uint8_t> raw(size_t(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL rows run bottom to top.
  rgba.resize(raw.size());
  size_t row = size_t(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

bool Renderer::capture_png(const std::string& path) const {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  if (!read_pixels(w, h, px)) return false;
  return write_png(path, w, h, px);
}

std::string check_shader_compiles(const std::string& vertex, const std::string& fragment,
                                  GlslDialect dialect) {
  std::vector<UniformDecl> decls;
  GlProgram p;
  std::string log;
  if (p.build(strip_uniform_defaults(vertex, decls), strip_uniform_defaults(fragment, decls),
              dialect, log))
    return {};
  return log.empty() ? "failed" : log;
}

}  // namespace eng
