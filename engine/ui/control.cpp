/*
 * Measures, places and looks up controls in the tree. A parent asks a child for combined_min_size,
 * which reaches further down through content_min_size, then sets the child's position and size;
 * update_global turns these into the transform that hit tests use. Inherited values such as font,
 * visibility and opacity are found by walking up with next_control_up. The pass number below is
 * shared by all controls and decides whether a measured size may be reused.
 */
#include "engine/ui/control.h"

#include <algorithm>

#include "engine/ui/ui_layer.h"

namespace eng {

Control::Control(std::string name) : Node(std::move(name)) {}

void Control::set_anchors(Anchors a, Vec2 offset_min, Vec2 offset_max) {
  anchored_ = true;
  anchors_ = a;
  offset_min_ = offset_min;
  offset_max_ = offset_max;
}

namespace {
// Numbers handed out start at 1 and only grow, so a size stored in an earlier pass does not match
// a new one.
uint64_t current_pass = 0;  // 0: no layout pass running
uint64_t last_pass = 0;
}  // namespace

void Control::set_layout_pass(uint64_t pass) {
  current_pass = pass;
}

uint64_t Control::next_layout_pass() {
  return ++last_pass;
}

Vec2 Control::combined_min_size() const {
  // Within one pass the answer changes only with the control's own size (wrapped text needs
  // more lines when narrower); what changes below it in the pass is asked for in the next one.
  if (current_pass && min_pass_ == current_pass && min_for_size_ == size) return min_value_;
  Vec2 c = content_min_size();
  Vec2 m{std::max(c.x, min_size.x), std::max(c.y, min_size.y)};
  // Outside a pass this stores 0, which the test above does not accept, so such an answer is not
  // reused.
  min_pass_ = current_pass;
  min_for_size_ = size;
  min_value_ = m;
  return m;
}

const Control* Control::next_control_up() const {
  if (Control* p = parent_control()) return p;
  // Reached only when the direct parent is no control; the casts are kept to that case.
  for (const Node* n = parent(); n; n = n->parent())
    if (auto* c = dynamic_cast<const Control*>(n)) return c;
  return nullptr;
}

std::shared_ptr<Font> Control::effective_font() const {
  for (const Control* c = this; c; c = c->next_control_up())
    if (c->font) return c->font;
  return nullptr;
}

double Control::effective_font_size() const {
  for (const Control* c = this; c; c = c->next_control_up())
    if (c->font_size > 0) return c->font_size;
  return 16;
}

bool Control::visible_in_tree() const {
  for (const Control* c = this; c; c = c->next_control_up())
    if (!c->shown()) return false;
  return true;
}

double Control::opacity_in_tree() const {
  double o = 1;
  for (const Control* c = this; c; c = c->next_control_up()) o *= c->opacity;
  return o;
}

bool Control::has_window_point(Vec2 p) const {
  // Tested in local coordinates, so rotation and scale are taken into account.
  if (!Rect2{{}, size}.has_point(to_local(p))) return false;
  for (const Control* a = parent_control(); a; a = a->parent_control())
    if (a->clips_children() && !Rect2{{}, a->size}.has_point(a->to_local(p))) return false;
  return true;
}

UiLayer* Control::layer() const {
  // The walk starts at the control itself, so a layer finds itself.
  for (const Control* c = this; c; c = c->next_control_up())
    if (UiLayer* l = const_cast<Control*>(c)->as_layer()) return l;
  return nullptr;
}

const std::vector<Control*>& Control::child_controls() const {
  ChildCache& k = children_cache_;
  bool same = k.lives.size() == child_count();
  // Every child is compared in order, plain nodes included, so adding, removing or reordering any
  // of them rebuilds both lists.
  for (size_t i = 0; same && i < child_count(); ++i) same = child(i)->life() == k.lives[i];
  if (!same) {
    k.lives.clear();
    k.controls.clear();
    for (size_t i = 0; i < child_count(); ++i) {
      k.lives.push_back(child(i)->life());
      if (auto* c = dynamic_cast<Control*>(child(i))) k.controls.push_back(c);
    }
  }
  return k.controls;
}

void Control::parent_changed() {
  parent_control_.control = dynamic_cast<Control*>(parent());
}

void Control::set_hovered(bool h) {
  if (h == hovered_) return;
  // Set before the signals, so handlers see the new state; the test above means they fire only on
  // a change.
  hovered_ = h;
  if (h)
    pointer_entered.emit();
  else
    pointer_exited.emit();
}

void Control::arrange_children() {
  for_each_child_control([&](Control* c) {
    if (!c->shown()) return;
    if (!c->anchored_) {
      Vec2 m = c->combined_min_size();
      // Without anchors a child keeps its position and only grows: a size that was raised to the
      // minimum does not shrink back here.
      c->size = {std::max(c->size.x, m.x), std::max(c->size.y, m.y)};
      return;
    }
    Vec2 a{size.x * c->anchors_.left + c->offset_min_.x,
           size.y * c->anchors_.top + c->offset_min_.y};
    Vec2 b{size.x * c->anchors_.right + c->offset_max_.x,
           size.y * c->anchors_.bottom + c->offset_max_.y};
    Vec2 m = c->combined_min_size();
    c->position = a;
    // In a parent 200 wide, anchors 0 and 1 with offsets 10 and -10 give edges 10 and 190, so 180
    // wide. A minimum of 190 keeps the left edge and moves the right one to 200.
    c->size = {std::max(b.x - a.x, m.x), std::max(b.y - a.y, m.y)};
  });
}

void Control::fit_into(Control* c, Rect2 slot) {
  Vec2 m = c->combined_min_size();
  auto axis = [](Fit fit, double start, double room, double need, double& pos, double& len) {
    len = fit == Fit::FILL ? std::max(room, need) : need;
    // For room 100 and need 40, CENTER starts 30 in and END 60. When the need is larger, spare is
    // negative: at need 120 CENTER starts at -10 and END at -20, while FILL and BEGIN overhang at
    // the far end.
    double spare = room - len;
    pos = start + (fit == Fit::CENTER ? spare / 2 : fit == Fit::END ? spare : 0);
  };
  axis(c->fit_h, slot.position.x, slot.size.x, m.x, c->position.x, c->size.x);
  axis(c->fit_v, slot.position.y, slot.size.y, m.y, c->position.y, c->size.y);
}

void Control::update_global(const Affine2& parent) {
  // Applied from right to left: the pivot moves to the origin, scale and rotation act there, then
  // it moves to position + pivot. With position (10, 10) and pivot (5, 5) the pivot stays at (15,
  // 15) whatever the scale or rotation.
  Affine2 local = Affine2::translation(position + pivot) * Affine2::rotation(rotation) *
                  Affine2::scaling(scale) * Affine2::translation(-pivot);
  global_ = parent * local;
}

}  // namespace eng
