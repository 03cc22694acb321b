#pragma once
// How a box is drawn: background, rounded corners, border, drop shadow, and the margins that
// keep a box's content away from its edges. Drawn with a distance field, so corners and shadows
// stay smooth at any size and scale.
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace eng {

struct StyleBox {
  Color bg_color{0, 0, 0, 0};
  double corner_radius = 0;  // all four corners; clamped to half the shorter side
  double border_width = 0;   // inside the box's rectangle
  Color border_color{0, 0, 0, 0};
  double margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
  Color shadow_color{0, 0, 0, 0};
  double shadow_size = 0;  // how far beyond the box the shadow fades out
  Vec2 shadow_offset;

  Vec2 margin_size() const { return {margin_left + margin_right, margin_top + margin_bottom}; }
  Vec2 margin_origin() const { return {margin_left, margin_top}; }
  void set_margins(double left, double right, double top, double bottom) {
    margin_left = left, margin_right = right, margin_top = top, margin_bottom = bottom;
  }
  void set_shadow(Color color, double size, Vec2 offset) {
    shadow_color = color, shadow_size = size, shadow_offset = offset;
  }
};

}  // namespace eng
