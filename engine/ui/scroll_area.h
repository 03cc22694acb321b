#pragma once
// A vertically scrolling view of its first child control not waiting for removal (its content),
// which takes the full
// width (less the scroll bar's gutter while it scrolls) and at least the area's height. The
// wheel, a finger's drag and the scroll bar's thumb move it; the content is clipped to the area,
// for drawing and for the pointer.
#include "engine/ui/control.h"

namespace eng {

class ScrollArea : public Control {
 public:
  explicit ScrollArea(std::string name = {});
  double scroll = 0;       // pixels of content above the area's top; clamped at layout
  double wheel_step = 60;  // pixels per wheel notch
  double bar_width = 8;
  double gutter = 14;  // room kept at the right for the bar while the content scrolls
  Color bar_color{1, 1, 1, 0.35};
  Color bar_track_color{1, 1, 1, 0.08};

  Control* content() const;
  double max_scroll() const { return max_scroll_; }
  bool scrollable() const { return max_scroll_ > 0.5; }
  void scroll_to(double y);
  // Starts a drag that moves the content with the pointer (the layer hands a finger's drag
  // over to the area when it began on a button inside).
  void begin_drag(Vec2 window_point);

  Vec2 content_min_size() const override;
  void arrange_children() override;
  void draw_over(Painter& p) override;
  bool pointer_input(const InputEvent& e, Vec2 local) override;
  bool clips_children() const override { return true; }
  void pointer_cancelled() override { drag_ = Drag::NONE; }

 protected:
  ScrollArea(const ScrollArea&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new ScrollArea(*this));
  }

 private:
  Rect2 thumb_rect() const;
  enum class Drag { NONE, CONTENT, THUMB };
  Drag drag_ = Drag::NONE;
  double drag_start_y_ = 0, drag_start_scroll_ = 0;
  double max_scroll_ = 0;
  double content_height_ = 0;
};

}  // namespace eng
