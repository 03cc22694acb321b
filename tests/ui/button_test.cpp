/*
 * Checks how a button sizes itself around wrapped text and which colours it paints while disabled.
 * The wrapping tests run a layout, then compare the button's size with the font's own measurements
 * plus the margins set by a shared helper. The disabled test paints the layer into vertices and
 * reads the colours back, so it judges what is drawn rather than the style fields. Its steps build
 * on one another: the pointer position and colour overrides set early still hold later.
 */
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace eng::test {
namespace {

using ButtonLook = UiTest;

const char* const LONG_TEXT = "WATCH AN AD — GET THE CHEESE BACK";

// Puts one space back at each line break, so the result equals the source text only if every break
// fell on a single space and no word was cut.
std::string joined(const std::vector<TextLine>& lines) {
  std::string s;
  for (const TextLine& l : lines) s += (s.empty() ? "" : " ") + l.text;
  return s;
}

// The margins take 18 + 18 = 36 from the width and 10 + 10 = 20 from the height, the numbers the
// tests add back. Hover and pressed share the style so that the room for text is the same in those
// states.
Button* wrapped_button(Control* parent, const char* text) {
  auto* b = parent->add<Button>(text);
  b->text_style.overflow = TextOverflow::WRAP;
  b->style_normal.set_margins(18, 18, 10, 10);
  b->style_hover = b->style_pressed = b->style_normal;
  return b;
}

TEST_F(ButtonLook, WrappedTextBreaksBetweenWordsAndTheButtonGrowsTaller) {
  auto* list = ui.add<VBox>(14);
  list->min_size = {600, 0};
  auto* revive = wrapped_button(list, LONG_TEXT);
  revive->min_size = {440, 78};
  revive->fit_h = Fit::CENTER;
  auto* below = box(list, {100, 20});
  ui.layout();
  TextBlock probe;
  const auto& lines = probe.lines(game_font(), revive->text, revive->text_size(),
                                  TextOverflow::WRAP, revive->size.x - 36);
  EXPECT_EQ(revive->size.x, 440);
  ASSERT_GE(lines.size(), 2u);
  for (const TextLine& l : lines) EXPECT_LE(l.width, 440 - 36 + 1e-6) << l.text;
  EXPECT_EQ(joined(lines), LONG_TEXT);
  const double lh = game_font()->metrics(revive->text_size()).line_height;
  // The minimum height holds until the text outgrows it: at a line height of 31, two lines need 2
  // * 31 + 20 = 82, more than 78.
  EXPECT_NEAR(revive->size.y, std::max(78.0, lh * double(lines.size()) + 20), 1e-6);
  EXPECT_NEAR(below->position.y, revive->size.y + 14, 1e-6) << "the list made room for it";
}

TEST_F(ButtonLook, AWrappedButtonWithNoWidthGivenIsAsWideAsItsWidestWord) {
  auto* center = ui.add<CenterContainer>();
  center->fill_parent();
  auto* b = wrapped_button(center, "GET THE CHEESE BACK");
  ui.layout();
  const double widest = game_font()->measure("CHEESE", 26);
  EXPECT_NEAR(b->size.x, widest + 36, 1e-6);
  const double lh = game_font()->metrics(26).line_height;
  EXPECT_NEAR(b->size.y, 4 * lh + 20, 1e-6) << "one word a line, none broken";
  // Without wrapping the text stays on one line.
  b->text_style.overflow = TextOverflow::NONE;
  ui.layout();
  EXPECT_NEAR(b->size.x, game_font()->measure("GET THE CHEESE BACK", 26) + 36, 1e-6);
  EXPECT_NEAR(b->size.y, lh + 20, 1e-6);
}

// The colours a disabled button paints: its box and its text.
struct Painted {
  // No painted colour is negative, so -1 left in a field means that no vertex of that kind was
  // drawn.
  float box_alpha = -1, box_red = -1, text_alpha = -1, text_red = -1;
};
Painted paint_button(UiLayer& ui) {
  ui.layout();
  Painter p;
  ui.paint(p);
  Painted out;
  // Later vertices overwrite earlier ones, so this suits a layer holding a single button.
  for (const UiVertex& v : p.vertices()) {
    if (v.mode == float(PaintMode::BOX)) out.box_alpha = v.color[3], out.box_red = v.color[0];
    if (v.mode == float(PaintMode::TEXT)) out.text_alpha = v.color[3], out.text_red = v.color[0];
  }
  return out;
}

TEST_F(ButtonLook, DisabledLook) {
  auto* b = ui.add<Button>("REVIVE");
  b->set_rect({{100, 100}, {300, 80}});
  b->style_normal.bg_color = {0.35, 0.8, 0.35, 1};
  b->style_hover.bg_color = {0.5, 0.9, 0.45, 1};
  b->text_style.color = {0.3, 0.13, 0.02, 1};
  Painted on = paint_button(ui);
  EXPECT_FLOAT_EQ(on.box_alpha, 1);
  EXPECT_FLOAT_EQ(on.box_red, 0.35f);

  b->disabled = true;
  ui.input(InputEvent::motion({150, 150}));
  EXPECT_EQ(b->state(), Button::State::DISABLED) << "no hover look while disabled";
  Painted off = paint_button(ui);
  EXPECT_FLOAT_EQ(off.box_alpha, float(Button::DISABLED_FADE));
  EXPECT_GT(off.box_red, 0.35f) << "greyed: red moves towards the grey of green";
  EXPECT_FLOAT_EQ(off.text_alpha, float(Button::DISABLED_FADE));

  b->text_color_disabled = Color{0.5, 0.5, 0.5, 1};
  EXPECT_FLOAT_EQ(paint_button(ui).text_red, 0.5f);

  // A style of its own is drawn as it is, unfaded.
  StyleBox own;
  own.bg_color = {0.2, 0.2, 0.2, 0.9};
  b->style_disabled = own;
  Painted styled = paint_button(ui);
  EXPECT_FLOAT_EQ(styled.box_alpha, 0.9f);
  EXPECT_FLOAT_EQ(styled.box_red, 0.2f);
  EXPECT_FLOAT_EQ(styled.text_alpha, 1);

  // The pointer has rested at 150, 150 since the motion above, so hover returns without a new
  // event.
  b->disabled = false;
  EXPECT_EQ(b->state(), Button::State::HOVER);
}

}  // namespace
}  // namespace eng::test
