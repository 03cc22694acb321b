#pragma once
// How a surface is drawn. Materials are shared by pointer: many mesh instances can use one, and
// instanced drawing groups copies that share mesh and material. Colours are sRGB.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace eng {

class Texture;
struct GpuProgram;

enum class BlendMode { OPAQUE, ALPHA, ADD };

class Material {
 public:
  virtual ~Material() = default;
  std::string name;
  BlendMode blend = BlendMode::OPAQUE;
  bool double_sided = false;  // draw both faces
  bool depth_test = true;
  bool depth_write = true;  // transparent materials never write depth
  int render_priority = 0;  // higher draws later (on top) among transparent things
  // For extra passes: cull the front faces (an inverted hull), push vertices out along their
  // normals by `grow` world units, or draw only where something nearer hides the surface.
  // A pass drawn only where hidden runs right after the opaque surfaces, blended or not, and
  // never writes depth; `depth_nudge` tests it as if it lay that many world units nearer the
  // camera (at most half-way to it), so what hugs the surface that closely does not hide it.
  // The nudge moves each vertex's depth only: the pass covers exactly the surface's outline.
  bool cull_front = false;
  double grow = 0;
  bool only_where_hidden = false;
  double depth_nudge = 0;
  virtual std::shared_ptr<Material> copy() const = 0;
  bool transparent() const { return blend != BlendMode::OPAQUE; }

 protected:
  Material() = default;
  Material(const Material&) = default;
};

// The lit material of the engine: base colour (times vertex colours), roughness, specular, rim
// light, emission.
class StandardMaterial : public Material {
 public:
  Color albedo{1, 1, 1, 1};
  std::shared_ptr<Texture> albedo_texture;
  bool vertex_color = false;  // multiply albedo by the mesh's vertex colours
  double roughness = 0.8;
  double specular = 0.5;
  double metallic = 0;
  double rim = 0;         // amount of light wrapped round the silhouette
  double rim_tint = 0.5;  // 0: white rim, 1: rim in the albedo's colour
  Color emission{0, 0, 0, 1};
  double emission_energy = 1;
  bool unshaded = false;  // albedo as it is, no lighting

  std::shared_ptr<Material> copy() const override {
    return std::make_shared<StandardMaterial>(*this);
  }
  std::shared_ptr<StandardMaterial> copy_standard() const {
    return std::make_shared<StandardMaterial>(*this);
  }
  // Handy presets.
  static std::shared_ptr<StandardMaterial> lit(Color c, double roughness = 0.8);
  // Unshaded, alpha-blended, both faces: fading effects.
  static std::shared_ptr<StandardMaterial> fade(Color c);
};

// A shader parameter value. Colours are converted to linear when given to the shader; vec4
// arrays hold at most MAX_ARRAY entries.
using ShaderValue = std::variant<double, int, Color, Vec4, std::vector<Vec4>>;

// A material drawn by a shader file of the game. A surface shader file defines the uniforms it
// takes and a function
//     void surface(inout SurfaceData s)
// that sets s.albedo, s.alpha, s.roughness (gloss = 1 - roughness), s.emission, and may `discard`;
// it can read v_world_pos, v_normal, v_color, v_uv and TIME. The engine wraps it in its lit
// template. An overlay shader file defines  vec4 overlay(vec2 uv)  instead (see overlay.h).
class ShaderMaterial : public Material {
 public:
  static constexpr int MAX_ARRAY = 96;

  // `path` is relative to the project folder ("shaders/cheese"; ".glsl" is added when the file has
  // no extension). The file is read when first drawn or when compiled by the renderer.
  explicit ShaderMaterial(std::string path);
  const std::string& path() const { return path_; }

  void set_param(const std::string& key, double v) { params_[key] = v; }
  void set_param(const std::string& key, int v) { params_[key] = v; }
  void set_param(const std::string& key, Color v) { params_[key] = v; }
  void set_param(const std::string& key, Vec4 v) { params_[key] = v; }
  // Only the first MAX_ARRAY entries are kept.
  void set_param(const std::string& key, std::vector<Vec4> v);
  // Unset parameters keep the defaults written in the shader.
  void clear_param(const std::string& key) { params_.erase(key); }
  const ShaderValue* param(const std::string& key) const;
  const std::map<std::string, ShaderValue>& params() const { return params_; }
  std::shared_ptr<Material> copy() const override {
    return std::make_shared<ShaderMaterial>(*this);
  }

  // The file's source (read once); empty when the file is missing.
  const std::string& source() const;
  std::shared_ptr<GpuProgram> gpu;  // renderer-owned

 private:
  std::string path_;
  std::map<std::string, ShaderValue> params_;
  mutable std::shared_ptr<std::string> source_;
};

// Resolves a relative path against the project folder (the folder holding assets/ and shaders/).
// Set by the application; defaults to the build's source folder, then the working directory.
void set_project_dir(const std::string& dir);
const std::string& project_dir();
std::string project_path(const std::string& relative);

}  // namespace eng
