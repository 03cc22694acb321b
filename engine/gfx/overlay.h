#pragma once
// A full-window rectangle drawn with a shader file above the 3D view and below the interface. It
// never takes pointer input. The shader file defines
//     vec4 overlay(vec2 uv)   // uv (0,0) bottom left; returns a colour with alpha, sRGB-free
// and may declare uniforms set through the material's parameters; it may read SCREEN_SIZE, TIME.
#include <memory>

#include "engine/core/node.h"
#include "engine/gfx/material.h"

namespace eng {

class FullscreenOverlay : public Node {
 public:
  explicit FullscreenOverlay(std::string name = {}, std::string shader_path = {});
  std::shared_ptr<ShaderMaterial> material;
  bool visible = true;
  int layer = 0;  // overlays draw in ascending layer order

 protected:
  FullscreenOverlay(const FullscreenOverlay&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new FullscreenOverlay(*this));
  }
};

}  // namespace eng
