/*
 * Wraps shader bodies in defines and shared text to make whole GLSL sources, then builds the
 * programs and keeps them under keys that tell what was compiled in. ShaderCache::init has to run
 * first, as later builds use the dialect and generation it stores. The lighting variant is shared
 * state that standard() and lit() read on each call, so it must be set before they are asked for a
 * program. Game shaders pass through game_program, which keeps the uniform declarations that
 * set_shader_params later fills in. A failed build stays in its slot, so it is neither retried nor
 * logged again each frame.
 */
#include "engine/gfx/shader_cache.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/gfx/builtin_shaders.h"
#include "engine/gfx/material.h"
#include "engine/gfx/overlay.h"

namespace eng {

std::string lit_vertex_source(bool depth_nudge) {
  return std::string(depth_nudge ? "#define DEPTH_NUDGE\n" : "") + shaders::FRAME_BLOCK +
         shaders::LIT_VERTEX;
}

std::string LitVariant::defines() const {
  return "#define SHADOW_TAPS " + std::to_string(shadow_taps) + "\n#define DIR_LIGHTS " +
         std::to_string(dir_lights) + "\n#define POINT_LIGHTS " + std::to_string(point_lights) +
         "\n" + (lite ? "#define LITE_LIGHTING\n" : "");
}

std::string lit_fragment_source(const std::string& surface, bool depth_only,
                                const LitVariant& variant) {
  return std::string(depth_only ? "#define DEPTH_ONLY\n" : "") + variant.defines() +
         shaders::FRAME_BLOCK + shaders::LIT_FRAGMENT_HEAD + "#line 1\n" + surface + "\n" +
         shaders::LIT_FRAGMENT_MAIN;
}

// DEPTH_NUDGE has no line here because it changes only the vertex stage; build_lit receives it
// separately.
static std::string standard_defines(unsigned features) {
  std::string d;
  if (features & VERTEX_COLOR) d += "#define VERTEX_COLOR\n";
  if (features & TEXTURED) d += "#define TEXTURED\n";
  if (features & UNSHADED) d += "#define UNSHADED\n";
  return d;
}

std::string standard_fragment_source(unsigned features, const LitVariant& variant) {
  return standard_defines(features) +
         lit_fragment_source(shaders::STANDARD_SURFACE, false, variant);
}

// This text is also the key of final_programs_, so a feature that changes the source must show in
// it or two different passes would share a slot. A glow of -1 adds no line.
std::string FinalFeatures::defines() const {
  std::string d;
  if (agx) d += "#define AGX\n";
  if (glow == 0) d += "#define GLOW_SOFT_LIGHT\n";
  if (glow == 1) d += "#define GLOW_ADD\n";
  if (glow == 2) d += "#define GLOW_SCREEN\n";
  if (smooth_edges) d += "#define SMOOTH_EDGES\n";
  return d;
}

std::string final_fragment_source(const FinalFeatures& features) {
  return features.defines() + shaders::FINAL_FRAGMENT;
}

std::string scale_up_fragment_source(bool sharpen) {
  return std::string(sharpen ? "#define SHARPEN\n" : "") + shaders::SCALE_UP_FRAGMENT;
}

std::string overlay_fragment_source(const std::string& body) {
  return std::string(shaders::OVERLAY_HEAD) + "#line 1\n" + body + "\n" + shaders::OVERLAY_MAIN;
}

namespace {

// Marks a game shader's variants built with the depth nudge (above every LitVariant key).
constexpr int NUDGE_KEY = 1 << 12;

// The block binding and sampler unit are kept in the program, so setting them once after the link
// is enough. Either name may be absent when a shader does not use it. This leaves p as the current
// program, so whoever triggers a build in the middle of drawing must call use() afterwards.
void bind_frame_block(GlProgram& p) {
  GLuint idx = glGetUniformBlockIndex(p.id(), "Frame");
  if (idx != GL_INVALID_INDEX) glUniformBlockBinding(p.id(), idx, 0);
  p.use();
  GLint sm = p.location("u_shadow_map");
  if (sm >= 0) glUniform1i(sm, 1);
}

bool build_lit(GlProgram& p, const std::string& fragment, GlslDialect d, std::string& log,
               bool depth_nudge = true) {
  if (!p.build(lit_vertex_source(depth_nudge), fragment, d, log)) return false;
  bind_frame_block(p);
  return true;
}

// A game shader's program, built once per file and GL context: `link` builds it from the file's
// source with its uniform defaults cut out, returning false with the compiler's log.
template <class Link>
GpuProgram* game_program(std::map<std::string, std::shared_ptr<GpuProgram>>& programs,
                         const ShaderMaterial& m, uint64_t generation, Link link) {
  // Materials with the same path share one entry. An entry from another generation is replaced,
  // which frees it, so pointers handed out earlier must not be used after a context change.
  auto& slot = programs[m.path()];
  if (slot && slot->generation == generation) return slot.get();
  slot = std::make_shared<GpuProgram>();
  slot->generation = generation;
  const std::string& src = m.source();
  // Stands as the reason when the source is empty, since link is then not called.
  std::string log = "the file is missing or empty";
  if (!src.empty()) {
    slot->body = strip_uniform_defaults(src, slot->decls);
    slot->main = std::make_unique<GlProgram>();
    // A null main is the mark of failure that lit() and depth_program() test, so a program that
    // did not build must not stay here.
    if (!link(*slot, log)) slot->main.reset();
  }
  if (!slot->main) {
    slot->failed = true;
    log_error("shader", "%s failed to build: %s", m.path().c_str(), log.c_str());
  }
  return slot.get();
}

}  // namespace

bool ShaderCache::init(GlslDialect dialect, uint64_t generation, std::string& log) {
  dialect_ = dialect;
  generation_ = generation;
  // The plain standard program is built now: if it fails, nothing can be drawn.
  auto& plain = standard_[0 | unsigned(variant_.key()) << 8];
  plain = std::make_unique<GlProgram>();
  bool ok = build_lit(*plain, standard_fragment_source(0, variant_), dialect, log);
  // Each step runs only if those before it succeeded, so log is left with the message of the first
  // failure.
  ok = ok && shadow.build(shaders::SHADOW_VERTEX, shaders::SHADOW_FRAGMENT, dialect, log);
  ok = ok && sky.build(shaders::FULLSCREEN_VERTEX,
                       std::string(shaders::FRAME_BLOCK) + shaders::SKY_FRAGMENT, dialect, log);
  if (ok) bind_frame_block(sky);
  ok = ok && glow_threshold.build(shaders::FULLSCREEN_VERTEX,
                                  std::string("#define THRESHOLD\n") + shaders::GLOW_DOWN_FRAGMENT,
                                  dialect, log);
  ok = ok && glow_down.build(shaders::FULLSCREEN_VERTEX, shaders::GLOW_DOWN_FRAGMENT, dialect, log);
  ok = ok && glow_up.build(shaders::FULLSCREEN_VERTEX, shaders::GLOW_UP_FRAGMENT, dialect, log);
  ok = ok && glow_up_last.build(shaders::FULLSCREEN_VERTEX,
                                std::string("#define BLUR_FINE\n") + shaders::GLOW_UP_FRAGMENT,
                                dialect, log);
  ok = ok && glow_up_wide.build(
                 shaders::FULLSCREEN_VERTEX,
                 std::string("#define BLUR_FINE\n#define COARSER\n") + shaders::GLOW_UP_FRAGMENT,
                 dialect, log);
  ok = ok && label.build(shaders::LABEL_VERTEX, shaders::LABEL_FRAGMENT, dialect, log);
  return ok;
}

void ShaderCache::release() {
  standard_.clear();
  surface_programs_.clear();
  overlay_programs_.clear();
  final_programs_.clear();
  for (auto& p : scale_up_) p.reset();
}

GlProgram& ShaderCache::magenta() {
  if (!magenta_tried_) {
    // Set before the build, so that a failure is not tried and logged again for each item that
    // needs the fallback.
    magenta_tried_ = true;
    std::string log;
    if (!build_lit(magenta_, lit_fragment_source(shaders::MAGENTA_SURFACE, false, {0, 0, 0}),
                   dialect_, log))
      log_error("renderer", "the fallback shader failed to build: %s", log.c_str());
  }
  return magenta_;
}

GlProgram* ShaderCache::depth_program(GpuProgram& gp) {
  // Built from the body kept by game_program, and only if the main program built. The variant has
  // no taps or lights, as only depth is wanted.
  if (!gp.depth && gp.main) {
    gp.depth = std::make_unique<GlProgram>();
    std::string log;
    if (!build_lit(*gp.depth, lit_fragment_source(gp.body, true, {0, 0, 0}), dialect_, log))
      log_error("renderer", "the shadow version of a shader failed to build: %s", log.c_str());
  }
  return gp.depth && gp.depth->id() ? gp.depth.get() : nullptr;
}

GpuProgram* ShaderCache::surface_program(ShaderMaterial& m) {
  return game_program(surface_programs_, m, generation_, [&](GpuProgram& gp, std::string& log) {
    bool nudge = m.depth_nudge > 0;
    // The first material to ask decides which variant becomes main. With the default lighting the
    // key is 1093; a nudged material records 1093 + 4096 = 5189, and one from the same file
    // without the nudge later gets its own program from lit().
    gp.main_variant = variant_.key() | (nudge ? NUDGE_KEY : 0);
    return build_lit(*gp.main, lit_fragment_source(gp.body, false, variant_), dialect_, log, nudge);
  });
}

GlProgram& ShaderCache::standard(unsigned features) {
  // The features fill the low 4 bits and the variant starts at bit 8, so the two cannot collide:
  // TEXTURED with the default key 1093 gives 1093 * 256 + 2 = 279810.
  auto& slot = standard_[features | unsigned(variant_.key()) << 8];
  if (!slot) {
    slot = std::make_unique<GlProgram>();
    std::string log;
    if (!build_lit(*slot, standard_fragment_source(features, variant_), dialect_, log,
                   features & DEPTH_NUDGE))
      log_error("renderer", "a standard shader variant failed to build: %s", log.c_str());
  }
  return slot->id() ? *slot : magenta();
}

GlProgram* ShaderCache::lit(GpuProgram& gp, bool depth_nudge) {
  if (!gp.main) return nullptr;
  int key = variant_.key() | (depth_nudge ? NUDGE_KEY : 0);
  // The main program is tried first, so by_variant holds only the variants that differ from it.
  if (gp.main_variant == key) return gp.main.get();
  auto& slot = gp.by_variant[key];
  if (!slot) {
    slot = std::make_unique<GlProgram>();
    std::string log;
    if (!build_lit(*slot, lit_fragment_source(gp.body, false, variant_), dialect_, log,
                   depth_nudge))
      log_error("renderer", "a lighting variant of a shader failed to build: %s", log.c_str());
  }
  return slot->id() ? slot.get() : nullptr;
}

GpuProgram* ShaderCache::overlay_program(ShaderMaterial& m) {
  return game_program(overlay_programs_, m, generation_, [&](GpuProgram& gp, std::string& log) {
    return gp.main->build(shaders::FULLSCREEN_VERTEX, overlay_fragment_source(gp.body), dialect_,
                          log);
  });
}

GlProgram* ShaderCache::scale_up(bool sharpen) {
  auto& slot = scale_up_[sharpen];
  if (!slot) {
    slot = std::make_unique<GlProgram>();
    std::string log;
    if (!slot->build(shaders::FULLSCREEN_VERTEX, scale_up_fragment_source(sharpen), dialect_, log))
      log_error("renderer", "the scale-up pass failed to build: %s", log.c_str());
  }
  return slot->id() ? slot.get() : nullptr;
}

// Makes sure of the plain pass first, then tries one program with the overlays joined in. folded
// must come in empty, because its size names the overlays and decides whether there is anything to
// join.
GlProgram* ShaderCache::final_program(const FinalFeatures& features,
                                      const std::vector<FullscreenOverlay*>& overlays,
                                      std::vector<FullscreenOverlay*>& folded) {
  const std::string defines = features.defines();
  auto& plain = final_programs_[defines];
  if (!plain) {
    plain = std::make_unique<GlProgram>();
    std::string log;
    if (!plain->build(shaders::FULLSCREEN_VERTEX, final_fragment_source(features), dialect_, log))
      log_error("renderer", "the final pass failed to build: %s", log.c_str());
  }
  GlProgram* fallback = plain->id() ? plain.get() : nullptr;
  // Overlays that build on their own are folded into the final pass, each under its own name.
  std::string key = defines, bodies, apply;
  for (FullscreenOverlay* o : overlays) {
    // Each overlay is built alone first, so that one broken file is left out instead of failing
    // the joint program.
    GpuProgram* gp = overlay_program(*o->material);
    if (gp->failed) continue;
    // Numbered by what was folded, not by position: if the second of three fails, the others
    // become overlay_0 and overlay_1.
    std::string name = "overlay_" + std::to_string(folded.size());
    folded.push_back(o);
    // The paths go in by order, since the overlays are mixed one over another and a different
    // order is a different program.
    key += o->material->path() + "\n";
    std::vector<UniformDecl> unused;
    // The define renames the function overlay in each file, so that several can stand in one
    // source; the undef frees the name for the next.
    bodies += "#define overlay " + name + "\n#line 1\n" +
              strip_uniform_defaults(o->material->source(), unused) + "\n#undef overlay\n";
    // The braces let each overlay declare its own o. There is no newline because all of this
    // becomes the body of one #define. An overlay of 1.0 at alpha 0.25 over 0.2 gives 0.4.
    apply += " { vec4 o = " + name + "(v_uv); d = mix(d, o.rgb, clamp(o.a, 0.0, 1.0)); }";
  }
  if (folded.empty()) return fallback;
  auto& slot = final_programs_[key];
  if (!slot) {
    slot = std::make_unique<GlProgram>();
    std::string frag = "#define APPLY_OVERLAYS(d)" + apply + "\nin vec2 v_uv;\n" +
                       "uniform vec2 SCREEN_SIZE;\nuniform float TIME;\n" + bodies;
    // FINAL_FRAGMENT must contain the three declarations below letter for letter: when find fails,
    // erase throws std::out_of_range.
    std::string main_src = shaders::FINAL_FRAGMENT;
    // The overlays' declarations go in front of the pass's own (v_uv, SCREEN_SIZE and TIME
    // are declared once, by the overlays' head).
    for (const char* decl : {"in vec2 v_uv;\n", "uniform vec2 SCREEN_SIZE;", "uniform float TIME;"})
      main_src.erase(main_src.find(decl), std::string(decl).size());
    std::string log;
    if (!slot->build(shaders::FULLSCREEN_VERTEX, defines + frag + main_src, dialect_, log))
      log_error("renderer", "overlays could not join the final pass: %s", log.c_str());
  }
  if (!slot->id()) {
    // An empty list tells the caller that the pass it gets back contains no overlays.
    folded.clear();
    return fallback;
  }
  return slot.get();
}

// Writes to the program in use, so p.use() must come before it. A value whose type does not fit
// the uniform is passed over and the default stays.
void set_shader_params(GlProgram& p, const GpuProgram& gp, const ShaderMaterial& m,
                       bool linear_colors) {
  for (const auto& d : gp.decls) {
    if (d.type == "sampler2D") continue;
    GLint loc = p.location(d.name);
    if (loc < 0) continue;
    const ShaderValue* v = m.param(d.name);
    float f[4] = {d.value[0], d.value[1], d.value[2], d.value[3]};
    if (d.array_size > 0) {
      // Four floats per element whatever the type, zeroed first: an array of 3 given 2 values
      // sends zeros for the third, and values beyond the declared size are dropped.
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
        // A float array takes the x of each Vec4, which lies at every fourth place.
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
    // Rounds instead of cutting off, so that 2.9999 is sent as 3 and not 2.
    if (d.type == "int" || d.type == "bool") glUniform1i(loc, int(std::lround(f[0])));
    if (d.type == "vec2") glUniform2f(loc, f[0], f[1]);
    if (d.type == "vec3") glUniform3f(loc, f[0], f[1], f[2]);
    if (d.type == "vec4") glUniform4f(loc, f[0], f[1], f[2], f[3]);
  }
}

}  // namespace eng
