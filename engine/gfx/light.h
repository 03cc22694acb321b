#pragma once
// Lights are Node3Ds: a directional light shines along its -z axis; a point light from where it
// stands. Colours are sRGB.
#include "engine/core/node3d.h"
#include "engine/math/color.h"

namespace eng {

class DirectionalLight : public Node3D {
 public:
  explicit DirectionalLight(std::string name = {}) : Node3D(std::move(name)) {}
  Color color{1, 1, 1, 1};
  double energy = 1;
  // Only the first directional light with shadows on casts them (one orthographic map).
  bool shadow = false;
  double shadow_bias = 0.02;        // world units along the light
  double shadow_normal_bias = 0.6;  // in shadow-map texels along the surface normal
  double shadow_coverage = 30;      // side of the square the map covers, world units
  double shadow_blur = 1.0;         // softening of the edges (1 = a few texels)
  double shadow_opacity = 1.0;      // 0: shadows invisible, 1: full

  Vec3 direction() const;  // where the light travels (world)

 protected:
  DirectionalLight(const DirectionalLight&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new DirectionalLight(*this));
  }
};

class PointLight : public Node3D {
 public:
  explicit PointLight(std::string name = {}) : Node3D(std::move(name)) {}
  Color color{1, 1, 1, 1};
  double energy = 1;
  double range = 5;
  // Falloff exponent: intensity = (1 - d/range) ^ attenuation, 1 linear.
  double attenuation = 1;

 protected:
  PointLight(const PointLight&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new PointLight(*this));
  }
};

}  // namespace eng
