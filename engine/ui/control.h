#pragma once
// The interface's building block: a node with a rectangle in its parent's coordinates, drawn in
// the order of the tree (later children over earlier ones) by the UiLayer at the top of its
// branch. Everything here is plain data read each frame: containers place their children during
// the layer's layout pass, so changing a field needs no call to take effect.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_layer.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/text/font.h"
#include "engine/ui/geometry.h"
#include "engine/ui/painter.h"

namespace eng {

class UiLayer;

// Who receives the pointer over a control. STOP: the control (and its ancestors) receive the
// event and nothing beneath it does. PASS: the control receives it, and the controls beneath
// it (and the game) do too unless it uses the event. IGNORE: the pointer goes straight through;
// the control's children still take part.
enum class PointerFilter { STOP, PASS, IGNORE };

// How a control uses the space a container gives it on one axis.
enum class Fit { FILL, BEGIN, CENTER, END };

// Where a control sits relative to its parent's rectangle when the parent is no container:
// each edge is at its anchor (0 = the parent's left or top, 1 = its right or bottom) plus an
// offset in pixels.
struct Anchors {
  double left = 0, top = 0, right = 0, bottom = 0;
};

class Control : public Node {
 public:
  explicit Control(std::string name = {});

  // Placement, in the parent control's coordinates (set by containers and anchors, or by hand).
  Vec2 position;
  Vec2 size;
  Vec2 min_size;  // the size never falls below this (nor below what the content needs)
  bool visible = true;
  double opacity = 1;  // multiplies with the ancestors' opacity
  Vec2 pivot;          // scale and rotation are about this point of the rectangle
  Vec2 scale{1, 1};
  double rotation = 0;  // radians, clockwise on screen
  PointerFilter pointer_filter = PointerFilter::STOP;

  // In rows and lists: how the control fills its slot, and whether it takes a share of the
  // free space along the row (expand_h) or list (expand_v).
  Fit fit_h = Fit::FILL, fit_v = Fit::FILL;
  bool expand_h = false, expand_v = false;

  // Text defaults for this control and everything under it (null / 0: as the parent).
  std::shared_ptr<Font> font;
  double font_size = 0;

  // Pointer events.
  Signal<> pointer_entered;
  Signal<> pointer_exited;

  // Anchoring (used when the parent is not a container).
  void set_anchors(Anchors a, Vec2 offset_min = {}, Vec2 offset_max = {});
  void fill_parent(double margin = 0) {
    set_anchors({0, 0, 1, 1}, {margin, margin}, {-margin, -margin});
  }
  bool anchored() const { return anchored_; }
  void clear_anchors() { anchored_ = false; }

  void set_rect(Rect2 r) { position = r.position, size = r.size; }
  Rect2 rect() const { return {position, size}; }
  // The size the control needs: min_size and what the content needs, whichever is larger.
  // During a layout pass it is worked out once per control and size (containers ask for it
  // many times over); outside one, every call works it out afresh.
  Vec2 combined_min_size() const;
  // Marks the start (a fresh number) and the end (0) of a layout pass, for that reuse.
  static void set_layout_pass(uint64_t pass);
  static uint64_t next_layout_pass();

  // Effective text defaults, searched up the tree.
  std::shared_ptr<Font> effective_font() const;
  double effective_font_size() const;  // 16 when nothing above sets one

  // Whether the control takes part in layout, drawing and hit testing: visible and not waiting
  // for removal at the end of the frame (a screen rebuilt in one frame shows only its new rows).
  bool shown() const { return visible && !is_queued_for_removal(); }
  // The visible state of this control and all its ancestors (false once any of them is
  // waiting for removal).
  bool visible_in_tree() const;
  double opacity_in_tree() const;
  // From this control's coordinates to the window's, as of the last layout.
  const Affine2& global_transform() const { return global_; }
  Vec2 to_local(Vec2 window_point) const { return global_.inverse().apply(window_point); }
  // Whether a window point falls on this control, clipping by scrolling ancestors included.
  bool has_window_point(Vec2 window_point) const;
  bool hovered() const { return hovered_; }

  // The layer this control is drawn by (null outside one).
  UiLayer* layer() const;
  Control* parent_control() const { return parent_control_.control; }
  // The nearest control above this one, also across plain nodes in between.
  const Control* next_control_up() const;

  // For subclasses and the layer:
  virtual UiLayer* as_layer() { return nullptr; }
  virtual Vec2 content_min_size() const { return {}; }
  // Places the children; the default places anchored children by their anchors.
  virtual void arrange_children();
  virtual void draw(Painter&) {}
  // Drawn after the children (scroll bars, carets).
  virtual void draw_over(Painter&) {}
  // A pointer event in this control's coordinates; true when the control used it.
  virtual bool pointer_input(const InputEvent&, Vec2 /*local*/) { return false; }
  // A key or text event while this control has the keyboard focus; true when used.
  virtual bool key_input(const InputEvent&) { return false; }
  virtual bool clips_children() const { return false; }
  // The pointer that pressed on this control was taken away (for a drag) or released elsewhere.
  virtual void pointer_cancelled() {}
  virtual void focus_changed(bool /*focused*/) {}
  // The pointer's shape over this control: a hand over what can be pressed, a text cursor over
  // what can be typed in.
  virtual PointerShape pointer_shape() const { return PointerShape::ARROW; }
  void set_hovered(bool h);

  // Called by the layer's layout pass.
  void update_global(const Affine2& parent);
  // Children that are controls, in order. The list is kept between calls and checked against
  // the children each time (no casts unless they changed); it is valid until the children
  // change, so nothing may add or remove children while walking it.
  const std::vector<Control*>& child_controls() const;
  // The same, safe against children added or removed by f.
  template <class F>
  void for_each_child_control(F&& f) const {
    for (size_t i = 0; i < child_count(); ++i)
      if (auto* c = dynamic_cast<Control*>(child(i))) f(c);
  }

 protected:
  Control(const Control&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new Control(*this));
  }
  // Places a child in a slot according to its fit on both axes, at least at its minimum size.
  static void fit_into(Control* child, Rect2 slot);
  void parent_changed() override;

 private:
  bool anchored_ = false;
  Anchors anchors_;
  Vec2 offset_min_, offset_max_;
  Affine2 global_;
  bool hovered_ = false;
  // The parent as a control (null when it is none), kept up to date when the parent changes so
  // that the walks up the tree (text defaults, clipping, the layer) need no casts. A copy starts
  // with none: it is outside any tree until added.
  struct ParentLink {
    Control* control = nullptr;
    ParentLink() = default;
    ParentLink(const ParentLink&) {}
    ParentLink& operator=(const ParentLink&) { return control = nullptr, *this; }
  };
  ParentLink parent_control_;
  struct ChildCache {
    std::vector<std::shared_ptr<NodeLife>> lives;  // held, so no new node can share one
    std::vector<Control*> controls;
    ChildCache() = default;
    ChildCache(const ChildCache&) {}
    ChildCache& operator=(const ChildCache&) { return lives.clear(), controls.clear(), *this; }
  };
  mutable ChildCache children_cache_;
  mutable uint64_t min_pass_ = 0;
  mutable Vec2 min_for_size_, min_value_;
};

// A plain coloured rectangle (dim layers, separators).
class ColorRect : public Control {
 public:
  explicit ColorRect(Color c = {0, 0, 0, 1}, std::string name = {})
      : Control(std::move(name)), color(c) {}
  Color color;
  void draw(Painter& p) override { p.fill_rect({{}, size}, color); }

 protected:
  ColorRect(const ColorRect&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new ColorRect(*this));
  }
};

// A control that draws itself through a callback in its own coordinates (bars, badges, icons).
// Subclasses may override draw() instead.
class DrawnControl : public Control {
 public:
  explicit DrawnControl(std::string name = {}) : Control(std::move(name)) {
    pointer_filter = PointerFilter::IGNORE;
  }
  std::function<void(Painter&, Vec2 size)> on_draw;
  void draw(Painter& p) override {
    if (on_draw) on_draw(p, size);
  }

 protected:
  DrawnControl(const DrawnControl&) = default;
  std::unique_ptr<Node> clone_self() const override {
    return std::unique_ptr<Node>(new DrawnControl(*this));
  }
};

}  // namespace eng
