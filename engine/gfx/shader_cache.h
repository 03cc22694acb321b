#pragma once
// Every GL program the renderer draws with, built in the context's dialect and kept for the
// context's life: the engine's own (built at start, or on first use when only some frames need
// them), each game shader file built into the lit template (with its depth-only version for the
// shadow map) or the overlay template, and the final pass with the overlays folded into it.
// Software GL keeps a few megabytes per program, so nothing is built before it is needed.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gl/gl_program.h"

namespace eng {

class ShaderMaterial;
class FullscreenOverlay;

// A game shader built into the lit template (or the overlay template): its main and depth-only
// programs (the latter made when first needed, from the kept body), the uniforms its file
// declares and their defaults.
struct GpuProgram {
  // Overlays: the program. Lit shaders: the first variant built (main_variant: its
  // LitVariant::key(), and whether it has the depth nudge); the others in by_variant.
  std::unique_ptr<GlProgram> main, depth;
  int main_variant = 0;
  std::map<int, std::unique_ptr<GlProgram>> by_variant;
  std::string body;  // the source with its uniform defaults cut out
  std::vector<UniformDecl> decls;
  bool failed = false;
  uint64_t generation = 0;
};

// Features of the standard material's program, fixed when it is built.
// DEPTH_NUDGE: the vertex stage tests depth as if nearer the camera (Material::depth_nudge).
enum StandardFeature : unsigned { VERTEX_COLOR = 1, TEXTURED = 2, UNSHADED = 4, DEPTH_NUDGE = 8 };
// Features of the final pass, fixed when it is built.
struct FinalFeatures {
  bool agx = true;
  int glow = -1;  // -1 none, else GlowBlend: 0 soft light, 1 add, 2 screen
  bool smooth_edges = true;
  std::string defines() const;
};

// What a frame's lighting fixes in every lit program: 0, 1 or 5 taps of the shadow map (0: the
// frame has no shadow map), how many directional and point lights there are (up to 4 each), and
// whether the lighting is the cheap one (the sun's highlight only, no powers of a variable).
struct LitVariant {
  int shadow_taps = 5;
  int dir_lights = 4;
  int point_lights = 4;
  bool lite = false;
  int key() const { return shadow_taps | dir_lights << 4 | point_lights << 8 | int(lite) << 11; }
  std::string defines() const;
};

// The sources as the cache wraps them (the tests build the same).
std::string lit_vertex_source(bool depth_nudge = true);
std::string lit_fragment_source(const std::string& surface, bool depth_only,
                                const LitVariant& variant = {});
std::string standard_fragment_source(unsigned features, const LitVariant& variant);
std::string final_fragment_source(const FinalFeatures& features);
std::string scale_up_fragment_source(bool sharpen);
std::string overlay_fragment_source(const std::string& body);

class ShaderCache {
 public:
  // Builds the programs every frame needs; false with the compiler's log when one fails.
  bool init(GlslDialect dialect, uint64_t generation, std::string& log);
  void release();

  GlProgram shadow, sky, glow_threshold, glow_down, glow_up, glow_up_last, glow_up_wide, label;

  // This frame's lighting, for the lit programs handed out next.
  void set_lit_variant(const LitVariant& v) { variant_ = v; }
  const LitVariant& lit_variant() const { return variant_; }
  // The standard material's program with these features (StandardFeature bits); the magenta
  // one when it does not build.
  GlProgram& standard(unsigned features);
  // A game shader's program for this frame's lighting, with the depth nudge in its vertex stage
  // or without; null when it does not build.
  GlProgram* lit(GpuProgram& gp, bool depth_nudge);
  // Stands in for a shader that failed to build (bright magenta, unshaded).
  GlProgram& magenta();
  // The depth-only version of a game shader; null when it does not build.
  GlProgram* depth_program(GpuProgram& gp);
  GpuProgram* surface_program(ShaderMaterial& m);
  GpuProgram* overlay_program(ShaderMaterial& m);
  // The final pass with as many of `overlays` (sorted by layer) folded in as build; those
  // folded are listed in `folded` in their order.
  // Null only when even the plain final pass does not build.
  GlProgram* final_program(const FinalFeatures& features,
                           const std::vector<FullscreenOverlay*>& overlays,
                           std::vector<FullscreenOverlay*>& folded);
  // The pass that scales a finished image up to the window, sharpening it or not; null when it
  // does not build.
  GlProgram* scale_up(bool sharpen);

 private:
  GlslDialect dialect_ = GlslDialect::DESKTOP_330;
  uint64_t generation_ = 0;
  LitVariant variant_;
  std::map<unsigned, std::unique_ptr<GlProgram>> standard_;  // by features and variant
  GlProgram magenta_;
  bool magenta_tried_ = false;
  std::map<std::string, std::shared_ptr<GpuProgram>> surface_programs_, overlay_programs_;
  std::map<std::string, std::unique_ptr<GlProgram>> final_programs_;
  std::unique_ptr<GlProgram> scale_up_[2];
};

// Sets every uniform a game shader declares: the material's value, else the file's default.
// Colours are converted to linear light when `linear_colors`.
void set_shader_params(GlProgram& p, const GpuProgram& gp, const ShaderMaterial& m,
                       bool linear_colors);

}  // namespace eng
