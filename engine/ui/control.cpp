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

Vec2 Control::combined_min_size() const {
  Vec2 c = content_min_size();
  return {std::max(c.x, min_size.x), std::max(c.y, min_size.y)};
}

std::shared_ptr<Font> Control::effective_font() const {
  for (const Node* n = this; n; n = n->parent())
    if (auto* c = dynamic_cast<const Control*>(n); c && c->font) return c->font;
  return nullptr;
}

double Control::effective_font_size() const {
  for (const Node* n = this; n; n = n->parent())
    if (auto* c = dynamic_cast<const Control*>(n); c && c->font_size > 0) return c->font_size;
  return 16;
}

bool Control::visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent())
    if (auto* c = dynamic_cast<const Control*>(n); c && !c->shown()) return false;
  return true;
}

double Control::opacity_in_tree() const {
  double o = 1;
  for (const Node* n = this; n; n = n->parent())
    if (auto* c = dynamic_cast<const Control*>(n)) o *= c->opacity;
  return o;
}

bool Control::has_window_point(Vec2 p) const {
  if (!Rect2{{}, size}.has_point(to_local(p))) return false;
  for (const Control* a = parent_control(); a; a = a->parent_control())
    if (a->clips_children() && !Rect2{{}, a->size}.has_point(a->to_local(p))) return false;
  return true;
}

UiLayer* Control::layer() const {
  for (Node* n = const_cast<Control*>(this); n; n = n->parent())
    if (auto* l = dynamic_cast<UiLayer*>(n)) return l;
  return nullptr;
}

Control* Control::parent_control() const {
  return dynamic_cast<Control*>(parent());
}

void Control::set_hovered(bool h) {
  if (h == hovered_) return;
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
      c->size = {std::max(c->size.x, m.x), std::max(c->size.y, m.y)};
      return;
    }
    Vec2 a{size.x * c->anchors_.left + c->offset_min_.x,
           size.y * c->anchors_.top + c->offset_min_.y};
    Vec2 b{size.x * c->anchors_.right + c->offset_max_.x,
           size.y * c->anchors_.bottom + c->offset_max_.y};
    Vec2 m = c->combined_min_size();
    c->position = a;
    c->size = {std::max(b.x - a.x, m.x), std::max(b.y - a.y, m.y)};
  });
}

void Control::fit_into(Control* c, Rect2 slot) {
  Vec2 m = c->combined_min_size();
  auto axis = [](Fit fit, double start, double room, double need, double& pos, double& len) {
    len = fit == Fit::FILL ? std::max(room, need) : need;
    double spare = room - len;
    pos = start + (fit == Fit::CENTER ? spare / 2 : fit == Fit::END ? spare : 0);
  };
  axis(c->fit_h, slot.position.x, slot.size.x, m.x, c->position.x, c->size.x);
  axis(c->fit_v, slot.position.y, slot.size.y, m.y, c->position.y, c->size.y);
}

void Control::update_global(const Affine2& parent) {
  Affine2 local = Affine2::translation(position + pivot) * Affine2::rotation(rotation) *
                  Affine2::scaling(scale) * Affine2::translation(-pivot);
  global_ = parent * local;
}

}  // namespace eng
