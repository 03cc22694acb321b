// Every shader the game can draw with builds both as desktop GLSL 3.30 and as GLSL ES 3.00 (the
// web build), wrapped the way the renderer wraps it. Desktop GL here compiles both dialects.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/gfx/builtin_shaders.h"
#include "engine/gfx/shader_cache.h"
#include "engine/gl/gl_program.h"
#include "gfx_scene.h"

namespace eng::test {
namespace {

struct Program {
  std::string name, vertex, fragment;
};

std::string lit_vertex() {
  return lit_vertex_source();
}

// The lit template around a surface function, with the depth-only variant the shadow pass uses.
std::string lit_fragment(const std::string& surface, bool depth_only) {
  return lit_fragment_source(surface, depth_only);
}

std::vector<Program> engine_programs() {
  using namespace shaders;
  const std::string full = FULLSCREEN_VERTEX;
  std::vector<Program> out = {
      {"standard depth", lit_vertex(), lit_fragment(STANDARD_SURFACE, true)},
      {"magenta", lit_vertex(), lit_fragment(MAGENTA_SURFACE, false)},
      {"shadow", SHADOW_VERTEX, SHADOW_FRAGMENT},
      {"sky", full, std::string(FRAME_BLOCK) + SKY_FRAGMENT},
      {"glow threshold", full, std::string("#define THRESHOLD\n") + GLOW_DOWN_FRAGMENT},
      {"glow down", full, GLOW_DOWN_FRAGMENT},
      {"glow up", full, GLOW_UP_FRAGMENT},
      {"glow up, last", full, std::string("#define BLUR_FINE\n") + GLOW_UP_FRAGMENT},
      {"label", LABEL_VERTEX, LABEL_FRAGMENT},
  };
  // Every variant the renderer can ask for: the standard material's features with each number
  // of shadow taps, the numbers of lights from none to the most, and the final pass's features.
  for (unsigned features = 0; features < 8; ++features)
    for (int taps : {0, 1, 3, 5})
      out.push_back({"standard, features " + std::to_string(features) + ", " +
                         std::to_string(taps) + " shadow taps",
                     lit_vertex(), standard_fragment_source(features, {taps, 2, 1})});
  for (LitVariant v :
       {LitVariant{0, 0, 0}, LitVariant{5, 1, 0}, LitVariant{1, 0, 3}, LitVariant{5, 4, 4},
        LitVariant{0, 0, 0, true}, LitVariant{1, 1, 0, true}, LitVariant{1, 4, 4, true}})
    out.push_back(
        {"standard, " + v.defines(), lit_vertex(), standard_fragment_source(TEXTURED, v)});
  out.push_back({"standard, vertices without the depth nudge", lit_vertex_source(false),
                 standard_fragment_source(0, {})});
  for (bool agx : {false, true})
    for (int glow : {-1, 0, 1, 2})
      for (bool smooth : {false, true}) {
        FinalFeatures f;
        f.agx = agx, f.glow = glow, f.smooth_edges = smooth;
        out.push_back({"final, " + f.defines(), full, final_fragment_source(f)});
      }
  for (bool sharpen : {false, true})
    out.push_back(
        {sharpen ? "scale-up, sharpened" : "scale-up", full, scale_up_fragment_source(sharpen)});
  return out;
}

std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each file under shaders/, as a surface (main and depth pass) or a full-window overlay.
std::vector<Program> game_programs() {
  std::vector<Program> out;
  for (const auto& e : std::filesystem::directory_iterator(TARVOLINE_PROJECT_DIR "/shaders")) {
    if (e.path().extension() != ".glsl") continue;
    std::string name = e.path().filename().string(), src = read_text(e.path());
    if (src.find("void surface(") != std::string::npos) {
      for (LitVariant v : {LitVariant{0, 0, 0}, LitVariant{1, 2, 1}, LitVariant{5, 4, 4},
                           LitVariant{1, 2, 1, true}})
        out.push_back(
            {name + " (" + v.defines() + ")", lit_vertex(), lit_fragment_source(src, false, v)});
      out.push_back({name + " (depth)", lit_vertex(), lit_fragment(src, true)});
    } else if (src.find("vec4 overlay(") != std::string::npos) {
      out.push_back({name, shaders::FULLSCREEN_VERTEX, overlay_fragment_source(src)});
    } else {
      ADD_FAILURE() << name << " defines neither surface() nor overlay()";
    }
  }
  return out;
}

using ShaderDialects = GfxScene;

TEST_F(ShaderDialects, EngineAndGameShadersBuildInBothDialects) {
  std::vector<Program> all = engine_programs();
  std::vector<Program> game = game_programs();
  EXPECT_GE(game.size(), 4u) << "the game's shaders were not found";
  all.insert(all.end(), game.begin(), game.end());
  for (const Program& p : all)
    for (GlslDialect d : {GlslDialect::DESKTOP_330, GlslDialect::ES_300})
      EXPECT_EQ(check_shader_compiles(p.vertex, p.fragment, d), "")
          << p.name << (d == GlslDialect::ES_300 ? " as GLSL ES 3.00" : " as GLSL 3.30");
}

TEST_F(ShaderDialects, TheCheckReportsWhatDoesNotBuild) {
  const std::string good = lit_fragment(shaders::MAGENTA_SURFACE, false);
  struct Case {
    const char* what;
    std::string fragment;
  };
  const Case cases[] = {
      {"a syntax error", lit_fragment("void surface(inout SurfaceData s) { s.alpha = ; }", false)},
      {"no surface function", lit_fragment("", false)},
      // Desktop-only: ES has no implicit int to float conversion.
      {"an implicit conversion", lit_fragment("void surface(inout SurfaceData s) { float f = 1; "
                                              "s.alpha = f; }",
                                              false)},
  };
  for (const Case& c : cases)
    EXPECT_NE(check_shader_compiles(lit_vertex(), c.fragment, GlslDialect::ES_300), "") << c.what;
  EXPECT_EQ(check_shader_compiles(lit_vertex(), good, GlslDialect::ES_300), "");
}

}  // namespace
}  // namespace eng::test
