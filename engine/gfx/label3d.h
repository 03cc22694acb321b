#pragma once
// Text standing in the 3D scene, turned to face the camera, with an outline. Sizes are in font
// pixels; pixel_size converts them into world units. Drawn in the transparent pass; without a depth
// test it stays visible in front of everything, the text (render_priority) over its outline
// (outline_render_priority).
#include <string>

#include "engine/core/node3d.h"
#include "engine/math/color.h"

namespace eng {

class Label3D : public Node3D {
 public:
  explicit Label3D(std::string node_name = {}, std::string label_text = {})
      : Node3D(std::move(node_name)), text(std::move(label_text)) {}

  std::string text;  // UTF-8
  // A TrueType file relative to the project folder; loaded once per process and shared.
  std::string font = "assets/fonts/Rubik.ttf";
  int font_size = 32;
  int outline_size = 0;
  Color modulate{1, 1, 1, 1};          // text colour and opacity (sRGB)
  Color outline_modulate{0, 0, 0, 1};  // outline colour and opacity
  double pixel_size = 0.01;            // world units per font pixel
  bool billboard = true;               // always face the camera
  bool depth_test = true;
  int render_priority = 0;
  int outline_render_priority = -1;

 protected:
  Label3D(const Label3D&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new Label3D(*this));
  }
};

}  // namespace eng
