/*
 * Keeps a scroll offset within the range found at layout and places the content at its negative.
 * arrange_children sets the range and the content height that the thumb, drawing and input rely
 * on. Input changes only the offset; the content moves when arrange_children next runs.
 */
#include "engine/ui/scroll_area.h"

#include <algorithm>

namespace eng {

ScrollArea::ScrollArea(std::string name) : Control(std::move(name)) {
  pointer_filter = PointerFilter::PASS;  // uses the wheel and drags, lets the rest through
}

Control* ScrollArea::content() const {
  Control* first = nullptr;
  for_each_child_control([&](Control* c) {
    if (!first && !c->is_queued_for_removal()) first = c;
  });
  return first;
}

void ScrollArea::scroll_to(double y) {
  scroll = std::clamp(y, 0.0, max_scroll_);
}

// The height is 0 because whatever does not fit is scrolled. The gutter is counted even when no
// bar shows, so the minimum does not depend on scrolling.
Vec2 ScrollArea::content_min_size() const {
  Control* c = content();
  if (!c || !c->shown()) return {};
  return {c->combined_min_size().x + gutter, 0};
}

void ScrollArea::arrange_children() {
  Control* c = content();
  if (!c || !c->shown()) {
    max_scroll_ = 0;
    scroll = 0;
    return;
  }
  // An area 300 wide and 200 high with content needing 500 gives the content a width of 286 and a
  // max_scroll_ of 300. Half a pixel of excess is tolerated, as in scrollable().
  double need = c->combined_min_size().y;
  double width = need > size.y + 0.5 ? size.x - gutter : size.x;
  c->position = {0, 0};
  c->size.x = std::max(width, c->combined_min_size().x);
  need = c->combined_min_size().y;  // may change with the width (wrapped text)
  content_height_ = std::max(need, size.y);
  max_scroll_ = std::max(0.0, need - size.y);
  scroll = std::clamp(scroll, 0.0, max_scroll_);
  c->size.y = content_height_;
  c->position.y = -scroll;
}

Rect2 ScrollArea::thumb_rect() const {
  double track = size.y;
  // Height 200 with content 500 gives a thumb of 80; at scroll 150 of 300 it sits at 60, halfway
  // along its free 120.
  double len = std::max(24.0, track * size.y / std::max(content_height_, 1.0));
  double y = max_scroll_ > 0 ? (track - len) * scroll / max_scroll_ : 0;
  return {{size.x - bar_width - (gutter - bar_width) / 2, y}, {bar_width, len}};
}

void ScrollArea::draw_over(Painter& p) {
  if (!scrollable()) return;
  Rect2 t = thumb_rect();
  Rect2 track{{t.position.x, 0}, {bar_width, size.y}};
  StyleBox bar;
  bar.corner_radius = bar_width / 2;
  bar.bg_color = bar_track_color;
  p.draw_style_box(bar, track);
  bar.bg_color = bar_color;
  p.draw_style_box(bar, t);
}

bool ScrollArea::pointer_input(const InputEvent& e, Vec2 local) {
  if (e.type == InputType::SCROLL) {
    if (!scrollable()) return false;
    scroll_to(scroll - e.scroll.y * wheel_step);
    return true;
  }
  if (e.type == InputType::POINTER_BUTTON && e.button == MouseButton::LEFT) {
    if (!e.pressed) {
      // A release is consumed only if it ends a drag of this area.
      bool was = drag_ != Drag::NONE;
      drag_ = Drag::NONE;
      return was;
    }
    if (!scrollable()) return false;
    Rect2 t = thumb_rect();
    if (local.x >= t.position.x - 4) {
      // On the bar: grab the thumb, or jump to where the bar was clicked.
      if (!t.has_point({t.position.x + 1, local.y}))
        scroll_to(
            max_scroll_ *
            std::clamp((local.y - t.size.y / 2) / std::max(1.0, size.y - t.size.y), 0.0, 1.0));
      drag_ = Drag::THUMB;
    } else if (e.touch) {
      drag_ = Drag::CONTENT;
    } else {
      return false;
    }
    // Recorded after a possible jump, so the drag continues from the new offset.
    drag_start_y_ = local.y;
    drag_start_scroll_ = scroll;
    return true;
  }
  if (e.type == InputType::POINTER_MOTION && drag_ != Drag::NONE) {
    double dy = local.y - drag_start_y_;
    if (drag_ == Drag::CONTENT) {
      scroll_to(drag_start_scroll_ - dy);
    } else {
      // The thumb's free track stands for the whole range: 120 pixels for 300 make each pixel of
      // drag scroll 2.5.
      double track = std::max(1.0, size.y - thumb_rect().size.y);
      scroll_to(drag_start_scroll_ + dy * max_scroll_ / track);
    }
    return true;
  }
  return false;
}

void ScrollArea::begin_drag(Vec2 window_point) {
  drag_ = Drag::CONTENT;
  drag_start_y_ = to_local(window_point).y;
  drag_start_scroll_ = scroll;
}

}  // namespace eng
