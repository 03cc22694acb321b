/*
 * Holds the common look of the interface: small builders that add a styled widget to a parent and
 * return it for further changes, plus colour, text and sound helpers. Boxes and buttons take their
 * frames from _style, and _button is _dress_button applied to a new button. The text helpers work
 * on UTF-8, and the sound helpers accept a null Sfx and then stay silent.
 */
#include "game/hud_style.h"

#include "engine/text/utf8.h"
#include "game/sfx.h"

namespace game {

// Gives each box the common margins and shadow; a caller that wants others changes the returned
// copy, as _row_panel does.
eng::StyleBox _style(eng::Color bg, eng::Color edge, int radius, int border) {
  eng::StyleBox s;
  s.bg_color = bg;
  s.border_color = edge;
  s.corner_radius = radius;
  s.border_width = border;
  s.set_margins(STYLE_MARGIN_X, STYLE_MARGIN_X, STYLE_MARGIN_Y, STYLE_MARGIN_Y);
  s.set_shadow(SHADOW_COL, SHADOW_SIZE, {0, SHADOW_OFFSET_Y});
  return s;
}

eng::Label* _label(eng::Control* parent, std::string text, double size, eng::Color col,
                   double outline) {
  auto* l = parent->add<eng::Label>(std::move(text));
  l->style.size = size;
  l->style.color = col;
  l->style.outline = outline;
  l->style.outline_color = OUTLINE_COL;
  l->style.align = eng::HAlign::CENTER;
  // Labels let the pointer through, so one lying over a button does not take its presses.
  l->pointer_filter = eng::PointerFilter::IGNORE;
  return l;
}

eng::Button* _button(eng::Control* parent, Sfx* sfx, std::string text, double size, eng::Color bg,
                     eng::Color bgh) {
  return _dress_button(parent->add<eng::Button>(std::move(text)), sfx, size, bg, bgh);
}

// Also serves a button made elsewhere. The pressed look is the normal colour darkened, so callers
// choose two colours only. Each call connects the hover sound, so dressing a button twice would
// play it twice.
eng::Button* _dress_button(eng::Button* b, Sfx* sfx, double size, eng::Color bg, eng::Color bgh) {
  b->text_style.size = size;
  b->text_style.color = BTN_TEXT_COL;
  b->text_style.align = eng::HAlign::CENTER;
  b->style_normal = _style(bg, BTN_EDGE, BTN_RADIUS, BTN_BORDER);
  b->style_hover = _style(bgh, BTN_EDGE_H, BTN_RADIUS, BTN_BORDER);
  b->style_pressed = _style(bg.darkened(BTN_PRESS_DARKEN), BTN_EDGE, BTN_RADIUS, BTN_BORDER);
  if (sfx) b->pointer_entered.connect([sfx] { sfx->play(HOVER_SOUND, HOVER_DB); }, b);
  return b;
}

eng::Panel* _panel(eng::Control* parent) {
  return parent->add<eng::Panel>(_style(C_DARK, C_EDGE, PANEL_RADIUS, PANEL_BORDER));
}

// Returns the inner container, so a child added to the result is centred in the window whatever
// the size of parent.
eng::CenterContainer* _center(eng::Control* parent) {
  auto* window = parent->add<eng::FullWindow>();
  auto* c = window->add<eng::CenterContainer>();
  c->fill_parent();
  return c;
}

eng::ColorRect* _dim(eng::Control* parent, double alpha, std::string name) {
  auto* r = parent->add<eng::ColorRect>(DIM_COL.with_alpha(alpha), std::move(name));
  r->fill_parent();
  // Catches the pointer, so nothing beneath can be pressed. Add it before the panel it backs, or
  // it would cover that panel.
  r->pointer_filter = eng::PointerFilter::STOP;
  return r;
}

// f = 0 gives a and f = 1 gives b; a channel going from 0.2 to 1.0 at f = 0.25 gives 0.4. f is not
// clamped.
eng::Color blend(eng::Color a, eng::Color b, double f) {
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
          a.a + (b.a - a.a) * f};
}

eng::Color card_col(std::string_view id) {
  for (const auto& c : CARD_COL)
    if (id == c.id) return c.col;
  return CARD_COL_DEFAULT;
}

namespace {

// Maps one code point to its capital and returns everything it has no rule for unchanged, digits
// and capitals included.
uint32_t upper_cp(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // 0xF7 is the division sign, which sits among the letters.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // Latin-1 letters
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Latin Extended-A pairs: upper even, lower odd, except the run 0x139-0x148 and 0x179-0x17E.
    bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // 0x101 is odd in an ordinary pair and becomes 0x100; 0x13A is even in a shifted run and
    // becomes 0x139.
    if (odd_upper ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
    return c;
  }
  if (c >= 0x430 && c <= 0x44F) return c - 32;   // а..я
  // This block lies 80 above its capitals: 0x451 becomes 0x401.
  if (c >= 0x450 && c <= 0x45F) return c - 80;   // ѐ..џ (ё, і, ї, ў ...)
  if (c >= 0x460 && c <= 0x4FF && c % 2 == 1) {  // paired letters beyond the basic set
    if (c >= 0x482 && c <= 0x489) return c;      // signs, not letters
    // Capitals are odd in this run, and only odd values get here, so they stay as they are. The
    // even small letters are handled below: 0x4C2 becomes 0x4C1.
    if (c >= 0x4C1 && c <= 0x4CE) return c % 2 == 0 ? c - 1 : c;
    return c - 1;
  }
  if (c >= 0x4C1 && c <= 0x4CE && c % 2 == 0) return c - 1;
  return c;
}

}  // namespace

std::string upper_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) eng::utf8::append(out, upper_cp(eng::utf8::next(utf8, i)));
  return out;
}

// Keeps a number or a dash on the same line as the word before it. It matches the "%d"
// placeholder, not digits, so it belongs before fill.
std::string bind_words(std::string_view text) {
  std::string out(text);
  for (std::string_view next : {"%d", "\xE2\x80\x94"}) {  // a number, a dash "—"
    std::string gap(1, ' ');
    gap.append(next);
    // The no-break space is two bytes, so the text grows by one at each change. Resuming at +
    // gap.size() lands on the last byte of the match just made, so no later gap is missed.
    for (size_t at = out.find(gap); at != std::string::npos; at = out.find(gap, at + gap.size()))
      out.replace(at, 1, "\xC2\xA0");  // no-break space
  }
  return out;
}

void play_sound(Sfx* sfx, const std::string& name, double vol_db) {
  if (sfx) sfx->play(name, vol_db);
}

void play_cue(Sfx* sfx, const SoundCue& cue) {
  if (sfx) sfx->play(cue.name, cue.db, cue.pitch);
}

}  // namespace game
