#pragma once
// The look of the whole frame: background, sky for reflections, ambient light, tone mapping, glow
// and colour adjustment. Put one Environment node in the tree; without one the renderer uses the
// defaults below. Colours are sRGB.
#include "engine/core/node.h"
#include "engine/math/color.h"

namespace eng {

enum class Background { COLOR, SKY };
enum class ToneMap { LINEAR, AGX };
enum class GlowBlend { SOFT_LIGHT, ADD, SCREEN };

struct EnvironmentSettings {
  Background background = Background::COLOR;
  Color background_color{0.3, 0.3, 0.32, 1};
  // The procedural sky: seen as background with Background::SKY, always used for reflections.
  Color sky_top{0.38, 0.45, 0.55, 1};
  Color sky_horizon{0.65, 0.67, 0.7, 1};
  Color ground_bottom{0.2, 0.17, 0.13, 1};
  Color ground_horizon{0.65, 0.67, 0.7, 1};
  Color ambient_color{1, 1, 1, 1};
  double ambient_energy = 0.3;
  double reflection_energy = 1.0;  // strength of the sky in specular reflections

  ToneMap tonemap = ToneMap::AGX;
  double exposure = 1.0;

  bool glow = false;
  double glow_intensity = 0.8;
  double glow_bloom = 0.0;          // share of the whole image that blooms, 0..1
  double glow_hdr_threshold = 1.0;  // linear brightness above which things glow
  GlowBlend glow_blend = GlowBlend::SOFT_LIGHT;

  double saturation = 1.0;
  double contrast = 1.0;
  double brightness = 1.0;
};

class Environment : public Node {
 public:
  explicit Environment(std::string name = {}) : Node(std::move(name)) {}
  EnvironmentSettings settings;

 protected:
  Environment(const Environment&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new Environment(*this));
  }
};

}  // namespace eng
