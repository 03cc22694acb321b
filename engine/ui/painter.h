#pragma once
// Immediate 2D drawing into vertex lists, with no GL: controls draw themselves through a painter
// in their own coordinates (the painter applies the control's transform and opacity), and the
// interface renderer uploads what was painted. Shapes are anti-aliased at any scale.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/text/font.h"
#include "engine/ui/geometry.h"
#include "engine/ui/style_box.h"

namespace eng {

// What the fragment shader does with a vertex (see ui_renderer.cpp).
enum class PaintMode : int { SOLID = 0, BOX = 1, SHADOW = 2, TEXT = 3, TEXT_OUTLINE = 4 };

struct UiVertex {
  float x, y;       // window pixels
  float u, v;       // atlas coordinates (text) or the point relative to the box's centre (boxes)
  float color[4];   // fill, not premultiplied
  float color2[4];  // border colour (boxes)
  float params[4];  // boxes: half width, half height, radius, border or softness;
                    // text: distance range, half outline width
  float mode;       // a PaintMode
  float aa;         // local pixels per output pixel: the width of the anti-aliased edge
};

// A run of triangles drawn with one font atlas and one clip rectangle.
struct PaintBatch {
  size_t first = 0, count = 0;  // vertices
  std::shared_ptr<Font> font;   // null when no text is in the run
  bool clipped = false;
  Rect2 clip;  // window pixels
};

class Painter {
 public:
  // Starts a new frame. pixel_scale is output pixels per window pixel (the content scale).
  void begin(double pixel_scale = 1.0);

  // State set by the interface while it walks its controls.
  void set_transform(const Affine2& t);
  const Affine2& transform() const { return transform_; }
  void set_opacity(double o) { opacity_ = o; }
  double opacity() const { return opacity_; }
  // Clips everything after to the intersection with this window rectangle until pop_clip.
  void push_clip(const Rect2& window_rect);
  void pop_clip();
  // Whether anything drawn in this window rectangle could show through the current clip.
  bool may_show(const Rect2& window_rect) const;

  // Drawing, in the current control's coordinates.
  void fill_rect(const Rect2& r, Color c);
  // A rectangle shading from one colour at the top to another at the bottom (square corners).
  void fill_rect_gradient(const Rect2& r, Color top, Color bottom);
  void draw_style_box(const StyleBox& style, const Rect2& r);
  void fill_circle(Vec2 center, double radius, Color c);
  // A simple polygon (no self-crossings) in either winding, convex or not.
  void fill_polygon(const std::vector<Vec2>& points, Color c);
  void draw_polyline(const std::vector<Vec2>& points, Color c, double width, bool closed);
  // One line of text with its pen starting at baseline_origin. An outline (full width, centred
  // on the glyph edges) is drawn under the whole line first, then the fill.
  void draw_text(const std::shared_ptr<Font>& font, Vec2 baseline_origin, std::string_view text,
                 double size, Color color, double outline = 0, Color outline_color = {});

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<PaintBatch>& batches() const { return batches_; }

 private:
  void emit(Vec2 local, Vec2 uv, Color c, Color c2, const float params[4], PaintMode mode);
  void emit_fringe(const std::vector<Vec2>& pts, Color c);
  void box_quad(const Rect2& quad, Vec2 center, Color c, Color c2, const float params[4],
                PaintMode mode);
  PaintBatch& batch_for(const std::shared_ptr<Font>& font);
  double aa() const { return aa_; }

  std::vector<UiVertex> vertices_;
  std::vector<PaintBatch> batches_;
  std::vector<Rect2> clips_;
  std::vector<GlyphQuad> glyphs_;
  Affine2 transform_;
  double opacity_ = 1;
  double pixel_scale_ = 1;
  double aa_ = 1;  // local pixels per output pixel under the current transform
};

// Triangles (as index triples) covering a simple polygon, by ear clipping.
std::vector<int> triangulate(const std::vector<Vec2>& polygon);
double signed_area(const std::vector<Vec2>& polygon);

}  // namespace eng
