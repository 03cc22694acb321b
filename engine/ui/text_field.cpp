/*
 * Keeps a UTF-8 string and a caret counted in characters, and turns keys, clicks and whole-text
 * edits into changes of both. Character indexes become byte offsets through utf8::offset_of just
 * before the string is measured or edited. Typing and caret keys move the caret through set_caret,
 * which clamps to the current text, so the text has to grow before the caret can follow it. User
 * edits emit text_changed; set_text does not. draw and pointer_input derive the same scroll offset
 * from the caret, so a click finds the character drawn under it.
 */
#include "engine/ui/text_field.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/text/utf8.h"
#include "engine/ui/ui_layer.h"

namespace eng {

namespace {
// Control characters, lone surrogates and what lies past Unicode are not text (Tab, Enter and
// Backspace arrive as keys).
bool is_text(uint32_t cp) {
  return cp >= 0x20 && cp != 0x7F && cp <= 0x10FFFF && !(cp >= 0xD800 && cp < 0xE000);
}

std::vector<uint32_t> code_points(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) out.push_back(utf8::next(s, i));
  return out;
}
}  // namespace

// style_focused is copied once the shared look is set, so only the border differs and the text
// stays put when focus changes. max_length is still 0 here, so the initial text is taken whole.
TextField::TextField(std::string t, std::string name) : Control(std::move(name)) {
  style_normal.bg_color = {0.1, 0.1, 0.1, 0.9};
  style_normal.corner_radius = 8;
  style_normal.set_margins(12, 12, 6, 6);
  style_focused = style_normal;
  style_focused.border_width = 2;
  style_focused.border_color = {1, 1, 1, 1};
  set_text(t);
}

// Cuts on character boundaries and copies the original bytes: with max_length 2, "aéb" keeps its
// first three bytes.
void TextField::set_text(std::string_view t) {
  std::string out;
  size_t n = 0;
  for (size_t i = 0; i < t.size() && (max_length == 0 || n < max_length); ++n) {
    size_t start = i;
    utf8::next(t, i);
    out.append(t.substr(start, i - start));
  }
  text_ = std::move(out);
  caret_ = utf8::length(text_);
}

// An index past the end lands at the end, so Right can pass caret_ + 1 unchecked. Storing the
// layer's time restarts the blink, which shows the caret right after a move.
void TextField::set_caret(size_t c) {
  caret_ = std::min(c, utf8::length(text_));
  UiLayer* l = layer();
  blink_ = l ? l->time() : 0;
}

bool TextField::has_focus() const {
  UiLayer* l = layer();
  return l && l->focused() == this;
}

void TextField::grab_focus() {
  if (UiLayer* l = layer()) l->set_focus(this);
}

void TextField::release_focus() {
  if (UiLayer* l = layer(); l && l->focused() == this) l->set_focus(nullptr);
}

// Leaves the caret in place but restarts its blink, so it is visible as soon as focus arrives.
void TextField::focus_changed(bool) {
  set_caret(caret_);
}

void TextField::insert(uint32_t cp) {
  if (max_length && utf8::length(text_) >= max_length) return;
  std::string enc;
  utf8::append(enc, cp);
  text_.insert(utf8::offset_of(text_, caret_), enc);
  set_caret(caret_ + 1);
  text_changed.emit(text_);
}

// Leaves the caret alone. At or past the end, as with Delete after the last character, nothing
// changes and nothing is emitted.
void TextField::erase_at(size_t index) {
  size_t a = utf8::offset_of(text_, index), b = utf8::offset_of(text_, index + 1);
  if (a >= text_.size()) return;
  text_.erase(a, b - a);
  text_changed.emit(text_);
}

void TextField::enter_text(std::string_view wanted, size_t caret) {
  const std::vector<uint32_t> was = code_points(text_), now = code_points(wanted);
  // The edit is what lies between the longest common start and end.
  size_t head = 0, tail = 0;
  while (head < was.size() && head < now.size() && was[head] == now[head]) ++head;
  // Limiting the tail to what the head left keeps the two from overlapping: from "aa" to "aaa" the
  // head takes 2, the tail 0, and one "a" is inserted.
  while (tail < was.size() - head && tail < now.size() - head &&
         was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
    ++tail;
  const size_t kept = head + tail;
  std::string out;
  for (size_t k = 0; k < head; ++k) utf8::append(out, was[k]);
  size_t added = 0;
  bool all_taken = true;
  // With max_length 5, "abcd" and a wanted "abXYcd" give head 2, tail 2 and kept 4: X is added, Y
  // is dropped and the caret goes to 3.
  for (size_t k = head; k < now.size() - tail; ++k) {
    if (!is_text(now[k]) || (max_length && kept + added >= max_length)) {
      all_taken = false;
      continue;
    }
    utf8::append(out, now[k]);
    ++added;
  }
  for (size_t k = was.size() - tail; k < was.size(); ++k) utf8::append(out, was[k]);
  const bool changed = out != text_;
  text_ = std::move(out);
  set_caret(all_taken ? caret : head + added);
  if (changed) text_changed.emit(text_);
}

bool TextField::key_input(const InputEvent& e) {
  if (e.type == InputType::TEXT) {
    if (is_text(e.codepoint)) insert(e.codepoint);
    return true;
  }
  if (e.type != InputType::KEY) return false;
  if (e.key == Key::ESCAPE || (e.key >= Key::F1 && e.key <= Key::F12)) return false;
  if (!e.pressed) return true;
  switch (e.key) {
    case Key::BACKSPACE:
      if (caret_ > 0) {
        // Steps back first, so caret_ is then the index of the character to erase and text_changed
        // handlers see the final caret.
        set_caret(caret_ - 1);
        erase_at(caret_);
      }
      break;
    case Key::DELETE:
      erase_at(caret_);
      break;
    case Key::LEFT:
      if (caret_ > 0) set_caret(caret_ - 1);
      break;
    case Key::RIGHT:
      set_caret(caret_ + 1);
      break;
    case Key::HOME:
      set_caret(0);
      break;
    case Key::END:
      set_caret(utf8::length(text_));
      break;
    case Key::ENTER:
      if (!e.echo) submitted.emit(text_);
      break;
    default:
      break;
  }
  return true;
}

// Where the text starts in the inner box when it fits there.
double TextField::text_start_x(double inner_w, double text_w) const {
  if (text_style.align == HAlign::CENTER) return (inner_w - text_w) / 2;
  if (text_style.align == HAlign::RIGHT) return inner_w - text_w;
  return 0;
}

// Asks for room for the caret and one line, not for the text, which scrolls when longer. Using
// style_normal throughout keeps the minimum size the same with and without focus.
Vec2 TextField::content_min_size() const {
  FontMetrics m = text_metrics(effective_font().get(), text_size());
  return Vec2{caret_width, m.line_height} + style_normal.margin_size();
}

void TextField::draw(Painter& p) {
  const StyleBox& s = current_style();
  p.draw_style_box(s, {{}, size});
  auto face = effective_font();
  double ts = text_size();
  Rect2 inner{
      s.margin_origin(),
      {std::max(0.0, size.x - s.margin_size().x), std::max(0.0, size.y - s.margin_size().y)}};
  FontMetrics m = text_metrics(face.get(), ts);
  double text_w = text_width(face.get(), text_, ts);
  // In an inner width of 100 with a 150 wide text and caret_width 2, a caret_x of 120 gives x0 =
  // -22, so the caret fills 98 to 100; a caret_x of 50 gives x0 = 0.
  double caret_x =
      text_width(face.get(), std::string_view(text_).substr(0, utf8::offset_of(text_, caret_)), ts);
  // Longer than the field: scrolled just enough to keep the caret in view.
  double x0 = text_w > inner.size.x ? std::min(0.0, inner.size.x - caret_width - caret_x)
                                    : text_start_x(inner.size.x, text_w);
  // Centres the line in the box, then the glyphs in the line: inner height 30, line height 20,
  // ascent 12 and descent 4 give 5 + 2 + 12 = 19.
  double baseline = inner.position.y + (inner.size.y - m.line_height) / 2 +
                    (m.line_height - m.ascent - m.descent) / 2 + m.ascent;
  p.push_clip(
      Rect2{p.transform().apply(inner.position), inner.size * p.transform().scale_factor()});
  p.draw_text(face, {inner.position.x + x0, baseline}, text_, ts, text_style.color,
              text_style.outline, text_style.outline_color);
  // The caret is drawn after the clip ends: behind text that just fills the field it lies beyond
  // the inner box and would be cut off.
  p.pop_clip();
  if (has_focus()) {
    UiLayer* l = layer();
    double t = l ? l->time() - blink_ : 0;
    bool on = std::fmod(t, 1.0) < 0.6;  // blinks once a second, steady just after a change
    if (on) {
      double cx = inner.position.x + x0 + caret_x;
      p.fill_rect({{cx, baseline - m.ascent}, {caret_width, m.ascent + m.descent}}, caret_color);
    }
  }
}

bool TextField::pointer_input(const InputEvent& e, Vec2 local) {
  if (!e.is_left_press()) return e.type == InputType::POINTER_BUTTON;
  grab_focus();
  // Put the caret at the character boundary nearest to the click.
  auto face = effective_font();
  const StyleBox& s = current_style();
  double inner_w = std::max(0.0, size.x - s.margin_size().x);
  double ts = text_size();
  double text_w = text_width(face.get(), text_, ts);
  double caret_x =
      text_width(face.get(), std::string_view(text_).substr(0, utf8::offset_of(text_, caret_)), ts);
  // Must match the offset in draw. It uses the caret from before the click, so set_caret has to
  // wait until the search is done.
  double x0 = text_w > inner_w ? std::min(0.0, inner_w - caret_width - caret_x)
                               : text_start_x(inner_w, text_w);
  double x = local.x - s.margin_left - x0;
  size_t best = 0;
  double best_d = 1e18;
  size_t n = utf8::length(text_);
  // k includes n so that the end can be chosen; on a tie the earlier boundary wins. With
  // boundaries at 0, 10 and 18, an x of 15 is 15, 5 and 3 away, so the caret goes to 2.
  for (size_t k = 0; k <= n; ++k) {
    double d = std::abs(
        text_width(face.get(), std::string_view(text_).substr(0, utf8::offset_of(text_, k)), ts) -
        x);
    if (d < best_d) best_d = d, best = k;
  }
  set_caret(best);
  return true;
}

}  // namespace eng
