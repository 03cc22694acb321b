/*
 * Lays out child controls in two directions: minimum sizes are gathered from the children up, then
 * arrange_children hands each child a position and size within the container's own size. Both
 * steps go through visible_children, so a hidden child adds neither length nor spacing. Children
 * are measured at the size they have before being placed, which matters for those whose height
 * depends on their width. FullWindow differs: it first places itself over the layer, then leaves
 * its children to their anchors.
 */
#include "engine/ui/containers.h"

#include <algorithm>
#include <limits>

#include "engine/ui/ui_layer.h"

namespace eng {

namespace {
std::vector<Control*> visible_children(const Control& c) {
  std::vector<Control*> out;
  for (Control* k : c.child_controls())
    if (k->shown()) out.push_back(k);
  return out;
}

// With 10 pixels to spare the group moves by 0, 5 or 10 for BEGIN, CENTER and END.
double align_offset(Align a, double spare) {
  return a == Align::CENTER ? spare / 2 : a == Align::END ? spare : 0;
}
}  // namespace

BoxContainer::BoxContainer(bool vertical_, std::string name)
    : Control(std::move(name)), vertical(vertical_) {
  pointer_filter = PointerFilter::IGNORE;
}

Vec2 BoxContainer::content_min_size() const {
  double along = 0, across = 0;
  auto items = visible_children(*this);
  for (Control* c : items) {
    Vec2 m = c->combined_min_size();
    along += vertical ? m.y : m.x;
    across = std::max(across, vertical ? m.x : m.y);
  }
  // Spacing lies between items only: lengths 20, 30 and 50 with spacing 4 need 108. Negative
  // spacing can take the sum below zero, hence the clamp after it.
  if (!items.empty()) along += spacing * double(items.size() - 1);
  along = std::max(along, 0.0);
  return vertical ? Vec2{across, along} : Vec2{along, across};
}

void BoxContainer::arrange_children() {
  auto items = visible_children(*this);
  if (items.empty()) return;
  const double room = vertical ? size.y : size.x;
  const double cross = vertical ? size.x : size.y;
  double need = vertical ? content_min_size().y : content_min_size().x;
  int expanders = 0;
  for (Control* c : items) expanders += (vertical ? c->expand_v : c->expand_h) ? 1 : 0;
  // With 200 pixels for a need of 108, 92 are spare, and two expanding children get 46 each on top
  // of their minimum. With too little room nothing shrinks: the children keep their minimum and
  // run past the end.
  double spare = std::max(0.0, room - need);
  // Expanding children use up all the spare length, so alignment counts only without them.
  double pos = expanders ? 0 : align_offset(alignment, spare);
  for (Control* c : items) {
    Vec2 m = c->combined_min_size();
    double len = vertical ? m.y : m.x;
    if (vertical ? c->expand_v : c->expand_h) len += spare / expanders;
    Rect2 slot = vertical ? Rect2{{0, pos}, {cross, len}} : Rect2{{pos, 0}, {len, cross}};
    // Needed for the fit across the axis; what it sets along the axis is overwritten below, so a
    // CENTER or END fit has no effect there.
    fit_into(c, slot);
    // Along the axis the child fills its slot.
    if (vertical)
      c->position.y = pos, c->size.y = len;
    else
      c->position.x = pos, c->size.x = len;
    pos += len + spacing;
  }
}

WrapRow::WrapRow(std::string name) : Control(std::move(name)) {
  pointer_filter = PointerFilter::IGNORE;
}

// Fills lines greedily. Line::first is an index into items, so the two results belong together. At
// width 100 with spacing 4, three items 40 wide give a line of two (84) and a line of one, as 128
// would not fit. An item wider than the row gets a line to itself.
std::vector<WrapRow::Line> WrapRow::break_lines(double width, std::vector<Control*>& items) const {
  items = visible_children(*this);
  std::vector<Line> lines;
  for (size_t i = 0; i < items.size(); ++i) {
    Vec2 m = items[i]->combined_min_size();
    // The small tolerance keeps a rounding error in the summed widths from breaking a line that
    // fits exactly.
    bool fits = !lines.empty() && lines.back().count > 0 &&
                lines.back().width + spacing + m.x <= width + 1e-6;
    if (!fits) lines.push_back({i, 0, 0, 0});
    Line& l = lines.back();
    l.width += (l.count ? spacing : 0) + m.x;
    l.height = std::max(l.height, m.y);
    l.count++;
  }
  return lines;
}

Vec2 WrapRow::content_min_size() const {
  std::vector<Control*> items;
  double widest = 0;
  for (Control* c : visible_children(*this)) widest = std::max(widest, c->combined_min_size().x);
  // Until it has been given a width the row counts as one line, like wrapped text: measured at
  // its widest item's width it would ask for a column of lines that no parent takes back.
  double width = size.x > 0 || min_size.x > 0 ? std::max(size.x, std::max(min_size.x, widest))
                                              : std::numeric_limits<double>::infinity();
  auto lines = break_lines(width, items);
  double h = 0;
  for (const Line& l : lines) h += l.height;
  if (!lines.empty()) h += line_spacing * double(lines.size() - 1);
  // The width asked for is just the widest item, so a parent may narrow the row; the height is for
  // the lines at the present width.
  return {widest, h};
}

void WrapRow::arrange_children() {
  std::vector<Control*> items;
  auto lines = break_lines(size.x, items);
  double y = 0;
  for (const Line& l : lines) {
    // A line wider than the row starts at 0 instead of moving off to the left.
    double x = align_offset(alignment, std::max(0.0, size.x - l.width));
    for (size_t k = l.first; k < l.first + l.count; ++k) {
      Control* c = items[k];
      Vec2 m = c->combined_min_size();
      fit_into(c, {{x, y}, {m.x, l.height}});
      x += m.x + spacing;
    }
    y += l.height + line_spacing;
  }
}

CenterContainer::CenterContainer(std::string name) : Control(std::move(name)) {
  pointer_filter = PointerFilter::IGNORE;
}

Vec2 CenterContainer::content_min_size() const {
  Vec2 m;
  for (Control* c : visible_children(*this)) {
    Vec2 k = c->combined_min_size();
    m = {std::max(m.x, k.x), std::max(m.y, k.y)};
  }
  return m;
}

void CenterContainer::arrange_children() {
  for (Control* c : visible_children(*this)) {
    Vec2 m = c->combined_min_size();
    c->size = m;
    // Children share one centre, so several overlap. One larger than the container hangs over
    // evenly: 120 wide in 100 starts at -10.
    c->position = (size - m) * 0.5;
  }
}

Panel::Panel(StyleBox style_, std::string name) : Control(std::move(name)), style(style_) {}

Vec2 Panel::content_min_size() const {
  Vec2 m;
  for (Control* c : visible_children(*this)) {
    Vec2 k = c->combined_min_size();
    m = {std::max(m.x, k.x), std::max(m.y, k.y)};
  }
  return m + style.margin_size();
}

void Panel::arrange_children() {
  // A panel smaller than its margins leaves an inner size of 0, and fit_into still gives the
  // children their minimum size.
  Rect2 inner{style.margin_origin(),
              {std::max(0.0, size.x - style.margin_size().x),
               std::max(0.0, size.y - style.margin_size().y)}};
  for (Control* c : visible_children(*this)) fit_into(c, inner);
}

FullWindow::FullWindow(std::string name) : Control(std::move(name)) {
  pointer_filter = PointerFilter::IGNORE;
}

void FullWindow::arrange_children() {
  if (UiLayer* l = layer(); l && l != static_cast<Control*>(this)) {
    Control* parent = parent_control();
    Affine2 to_parent = parent ? parent->global_transform().inverse() : Affine2{};
    // The window's origin in the parent's coordinates: under an unscaled, unrotated parent at (30,
    // 50) this is (-30, -50). It relies on the parent's global transform being up to date.
    position = to_parent.apply({0, 0});
    size = l->size;
    // The position has just changed, so the transform must be rebuilt, or points would still be
    // mapped by the old place.
    update_global(parent ? parent->global_transform() : Affine2{});
  }
  // Comes last because anchored children are placed against the size set above.
  Control::arrange_children();
}

}  // namespace eng
