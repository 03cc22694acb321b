/*
 * Lays out, paints and hit-tests one tree of controls and routes events into it. update and input
 * first drop focus and hover held by controls that are gone or hidden; input and draw then lay the
 * tree out, so hit tests and painting use current rectangles. The control that uses a press
 * captures the pointer, and later motion and button events go straight to it until a release.
 * Controls are kept as handles and checked for liveness, since they may be removed between events.
 */
#include "engine/ui/ui_layer.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/scroll_area.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_renderer.h"

namespace eng {

namespace {
constexpr double DRAG_HANDOVER_PX = 12;  // a finger moved this far is scrolling, not pressing
// How far a control's drawing may reach beyond its rectangle (shadows, text outlines): a
// control this far outside the clip (rows scrolled away) is not drawn at all.
constexpr double DRAW_REACH_PX = 64;

bool is_pointer(const InputEvent& e) {
  return e.type == InputType::POINTER_MOTION || e.type == InputType::POINTER_BUTTON ||
         e.type == InputType::SCROLL;
}

// The upright box around the four transformed corners; for a rotated control it is larger than the
// control itself.
Rect2 bounds(const Affine2& t, Vec2 size) {
  Vec2 c[4] = {t.apply({0, 0}), t.apply({size.x, 0}), t.apply(size), t.apply({0, size.y})};
  Vec2 lo = c[0], hi = c[0];
  for (Vec2 p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo, hi - lo};
}
}  // namespace

UiLayer::UiLayer(std::string name) : Control(std::move(name)) {
  process_mode = ProcessMode::ALWAYS;
  pointer_filter = PointerFilter::IGNORE;
  size = {viewport_.width, viewport_.height};
}

// Defined here because deleting renderer_ needs the complete UiRenderer, which the header only
// declares.
UiLayer::~UiLayer() = default;

void UiLayer::set_viewport(const Viewport& vp) {
  viewport_ = vp;
  size = {vp.width, vp.height};
}

// Works from the top down: a control's transform and the placing of its children must be settled
// before the children's own transforms are built on them. Hidden children are skipped with
// everything below them.
void UiLayer::layout_control(Control* c, const Affine2& parent) {
  c->update_global(parent);
  c->arrange_children();
  for (Control* k : c->child_controls())
    if (k->shown()) layout_control(k, c->global_transform());
}

void UiLayer::layout_pass() {
  position = {};
  size = {viewport_.width, viewport_.height};
  Control::set_layout_pass(Control::next_layout_pass());
  layout_control(this, Affine2{});
  Control::set_layout_pass(0);
}

void UiLayer::layout() {
  // Wrapped text and wrapping rows need more height once they know their width, so a second
  // pass settles what the first one changed.
  layout_pass();
  layout_pass();
}

// Opacity multiplies down the tree: 0.5 inside 0.5 paints at 0.25, and at 0.001 or less the whole
// subtree is skipped. draw runs before the control's clip is pushed and draw_over after it is
// popped, so that clip limits only the children.
void UiLayer::paint_control(Painter& p, Control* c, double parent_opacity) {
  if (!c->shown()) return;
  double o = parent_opacity * c->opacity;
  if (o <= 0.001) return;
  const bool shows = p.may_show(bounds(c->global_transform(), c->size).grown(DRAW_REACH_PX));
  p.set_transform(c->global_transform());
  p.set_opacity(o);
  if (shows) c->draw(p);
  bool clip = c->clips_children();
  if (clip) p.push_clip(bounds(c->global_transform(), c->size));
  // Children are visited even when this control is out of sight: they may lie outside it.
  for (Control* k : c->child_controls()) paint_control(p, k, o);
  if (clip) p.pop_clip();
  // Painting the children left their transform and opacity in the painter.
  p.set_transform(c->global_transform());
  p.set_opacity(o);
  if (shows) c->draw_over(p);
}

void UiLayer::paint(Painter& p) {
  p.begin(viewport_.content_scale);
  paint_control(p, this, 1.0);
}

void UiLayer::draw(const Viewport& vp) {
  set_viewport(vp);
  layout();
  paint(painter_);
  // Made at the first draw, so a layer that is only laid out or painted needs no GL.
  if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
  renderer_->render(painter_, vp);
}

void UiLayer::collect_at(Control* c, Vec2 p, std::vector<Control*>& out) {
  if (!c->shown()) return;
  const std::vector<Control*>& kids = c->child_controls();
  // Later children lie on top, so walking backwards and adding the parent last yields topmost
  // first.
  for (size_t i = kids.size(); i-- > 0;) collect_at(kids[i], p, out);
  if (c->pointer_filter != PointerFilter::IGNORE && c->has_window_point(p)) out.push_back(c);
}

std::vector<Control*> UiLayer::controls_at(Vec2 p) {
  layout();
  std::vector<Control*> out;
  collect_at(this, p, out);
  return out;
}

// Filters a stale handle without clearing it; drop_stale_state clears it and notifies the control.
Control* UiLayer::focused() const {
  Control* f = focus_.get();
  return f && f->is_live() && f->visible_in_tree() ? f : nullptr;
}

void UiLayer::drop_stale_state() {
  if (focus_ && !focused()) set_focus(nullptr);
  // A control hidden or removed under the pointer is no longer under it: it enters afresh when
  // it comes back.
  for (auto& h : hovered_)
    if (h && (!h->is_live() || !h->visible_in_tree())) {
      h->set_hovered(false);
      h.reset();
    }
}

void UiLayer::update(double dt) {
  time_ += dt;
  drop_stale_state();
}

PointerShape UiLayer::pointer_shape() const {
  // hovered_ keeps the topmost-first order of collect_at, so the first shape other than ARROW
  // wins.
  for (const auto& h : hovered_)
    if (h && h->is_live() && h->visible_in_tree() && h->pointer_shape() != PointerShape::ARROW)
      return h->pointer_shape();
  return PointerShape::ARROW;
}

TextEntry UiLayer::text_entry() const {
  const auto* field = dynamic_cast<const TextField*>(focused());
  if (!field) return {};
  Rect2 r = bounds(field->global_transform(), field->size);
  return {true, r.position, r.size, field->text(), field->caret()};
}

bool UiLayer::enter_text(std::string_view text, size_t caret) {
  auto* field = dynamic_cast<TextField*>(focused());
  if (!field) return false;
  field->enter_text(text, caret);
  return true;
}

void UiLayer::set_focus(Control* c) {
  Control* old = focus_.get();
  if (old == c) return;
  // Stored before either call, so that focused() already gives the new answer inside
  // focus_changed.
  focus_ = c ? Handle<Control>(c) : Handle<Control>();
  if (old) old->focus_changed(false);
  if (c) c->focus_changed(true);
}

// Controls the pointer left are told before the new ones. Those still under it get
// set_hovered(true) again, with no false in between.
void UiLayer::set_hover(const std::vector<Control*>& now) {
  std::vector<Handle<Control>> next;
  for (Control* c : now) next.emplace_back(c);
  for (auto& h : hovered_)
    if (h && std::find(now.begin(), now.end(), h.get()) == now.end()) h->set_hovered(false);
  hovered_ = std::move(next);
  for (auto& h : hovered_)
    if (h) h->set_hovered(true);
}

// Needs a control in capture_, which input checks first.
bool UiLayer::deliver_captured(const InputEvent& e) {
  Control* c = capture_.get();
  if (e.type == InputType::POINTER_MOTION && e.touch &&
      e.position.distance_to(press_position_) > DRAG_HANDOVER_PX && !dynamic_cast<ScrollArea*>(c)) {
    // The nearest ancestor area that can scroll takes over. The old control is cancelled because
    // the release will go to the area, and the drag begins at the press point, not where the
    // handover happens.
    for (Control* a = c->parent_control(); a; a = a->parent_control())
      if (auto* area = dynamic_cast<ScrollArea*>(a); area && area->scrollable()) {
        c->pointer_cancelled();
        area->begin_drag(press_position_);
        capture_ = Handle<Control>(area);
        c = area;
        break;
      }
  }
  c->pointer_input(e, c->to_local(e.position));
  // Let go only after delivery, so the control still counts as the pointer's holder while it
  // handles the release.
  if (e.type == InputType::POINTER_BUTTON && !e.pressed) capture_.reset();
  return true;
}

bool UiLayer::input(const InputEvent& e) {
  drop_stale_state();
  layout();
  if (!is_pointer(e)) {
    Control* f = focused();
    return f && f->key_input(e);
  }
  if (Control* c = capture_.get(); c && (!c->is_live() || !c->visible_in_tree())) {
    c->pointer_cancelled();
    capture_.reset();
  }
  // Scroll events are routed by position even during a capture.
  if (capture_ && e.type != InputType::SCROLL) return deliver_captured(e);

  Control* stopper = nullptr;
  Control* user = nullptr;
  std::vector<Control*> offered;
  std::vector<Control*> under;
  collect_at(this, e.position, under);
  for (Control* c : under) {
    // After a stop, a sibling lying beneath the stopper is passed over, while the stopper's parent
    // still gets its turn.
    if (stopper && !c->is_ancestor_of(stopper)) continue;
    offered.push_back(c);
    if (c->pointer_input(e, c->to_local(e.position))) {
      user = c;
      break;
    }
    if (c->pointer_filter == PointerFilter::STOP && !stopper) stopper = c;
  }
  // Controls that were not offered the motion, being cut off by a stopper or by the one that took
  // it, do not count as hovered.
  if (e.type == InputType::POINTER_MOTION) set_hover(offered);
  if (e.type == InputType::POINTER_BUTTON && e.pressed) {
    // A text field takes the focus inside pointer_input, so here it equals user and stays. A press
    // used by a control without focus, or by none, clears the focus.
    if (focused() != user) set_focus(nullptr);
    if (user) {
      capture_ = Handle<Control>(user);
      press_position_ = e.position;
    }
  }
  return user || stopper;
}

}  // namespace eng
