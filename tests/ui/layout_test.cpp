#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ui_fixture.h"

namespace eng::test {
namespace {

using Layout = UiTest;

TEST_F(Layout, ListSpacingAlsoNegative) {
  for (double spacing : {8.0, 0.0, -4.0}) {
    UiLayer layer;
    layer.set_viewport({800, 600, 1});
    auto* list = layer.add<VBox>(spacing);
    list->position = {10, 20};
    Control* a = box(list, {50, 20});
    Control* b = box(list, {80, 30});
    Control* hidden = box(list, {90, 500});
    hidden->visible = false;
    Control* c = box(list, {40, 10});
    layer.layout();
    EXPECT_EQ(a->position.y, 0) << spacing;
    EXPECT_EQ(b->position.y, 20 + spacing) << spacing;
    EXPECT_EQ(c->position.y, 50 + 2 * spacing) << spacing;  // the hidden child takes no room
    EXPECT_EQ(list->size, Vec2(80, 60 + 2 * spacing)) << spacing;
    EXPECT_EQ(a->size.x, 80) << "children fill the list's width";
    EXPECT_EQ(c->global_transform().apply({0, 0}), Vec2(10, 70 + 2 * spacing));
  }
}

TEST_F(Layout, RowExpandFitAndAlignment) {
  auto* row = ui.add<HBox>(10);
  row->min_size = {400, 60};
  Control* back = box(row, {100, 40});
  Control* title = box(row, {50, 20});
  title->expand_h = true;
  title->fit_v = Fit::CENTER;
  Control* spacer = box(row, {100, 10});
  spacer->fit_v = Fit::END;
  ui.layout();
  EXPECT_EQ(back->rect().size, Vec2(100, 60));
  EXPECT_EQ(title->position, Vec2(110, 20));
  EXPECT_EQ(title->size, Vec2(180, 20));  // 400 - 100 - 100 - 2 × 10
  EXPECT_EQ(spacer->position, Vec2(300, 50));

  title->expand_h = false;
  row->alignment = Align::CENTER;
  ui.layout();
  EXPECT_EQ(back->position.x, 65);  // (400 - 270) / 2
  row->alignment = Align::END;
  ui.layout();
  EXPECT_EQ(spacer->position.x, 300);
  EXPECT_EQ(back->position.x, 130);
}

TEST_F(Layout, WrapRowBreaksAndCentresLines) {
  auto* row = ui.add<WrapRow>();
  row->spacing = 12;
  row->line_spacing = 10;
  row->min_size = {300, 0};
  std::vector<Control*> items;
  for (int i = 0; i < 5; ++i) items.push_back(box(row, {100, i == 1 ? 60.0 : 50.0}));
  for (Control* c : items) c->fit_v = Fit::CENTER;
  ui.layout();
  // 100 + 12 + 100 = 212 fits in 300, a third item does not.
  EXPECT_EQ(items[0]->position, Vec2(44, 5));  // centred in a line 60 high
  EXPECT_EQ(items[1]->position, Vec2(156, 0));
  EXPECT_EQ(items[2]->position, Vec2(44, 70));
  EXPECT_EQ(items[3]->position, Vec2(156, 70));
  EXPECT_EQ(items[4]->position, Vec2(100, 130));  // alone on the last line, centred
  EXPECT_EQ(row->size, Vec2(300, 180));

  row->size = {700, 0};  // wide enough for all five on one line
  ui.layout();
  EXPECT_EQ(items[4]->position.y, 5);
  EXPECT_EQ(row->size.y, 60);
}

TEST_F(Layout, CentringAndFullWindow) {
  auto* center = ui.add<CenterContainer>();
  center->fill_parent();
  Control* c = box(center, {100, 50});
  auto* full = c->add<FullWindow>();
  ui.layout();
  EXPECT_EQ(center->size, Vec2(800, 600));
  EXPECT_EQ(c->position, Vec2(350, 275));
  // Full-window wherever its parent is.
  EXPECT_EQ(full->global_transform().apply({0, 0}), Vec2(0, 0));
  EXPECT_EQ(full->size, Vec2(800, 600));
  ui.set_viewport({1000, 400, 1});
  ui.layout();
  EXPECT_EQ(c->position, Vec2(450, 175));
  EXPECT_EQ(full->size, Vec2(1000, 400));
}

TEST_F(Layout, MinimumSizesWinOverWhatIsAsked) {
  StyleBox style;
  style.set_margins(18, 18, 10, 10);
  auto* panel = ui.add<Panel>(style);
  panel->position = {5, 5};
  panel->size = {10, 10};  // too small: grows to its content
  auto* list = panel->add<VBox>(4);
  box(list, {200, 30});
  Control* big = box(list, {20, 20});
  big->min_size = {260, 40};
  ui.layout();
  EXPECT_EQ(panel->size, Vec2(260 + 36, 74 + 20));
  EXPECT_EQ(list->position, Vec2(18, 10));
  // Anchored children keep at least their minimum size too.
  Control* anchored = box(&ui, {300, 100});
  anchored->set_anchors({0, 1, 1, 1}, {0, -34}, {0, -8});
  ui.layout();
  EXPECT_EQ(anchored->position, Vec2(0, 566));
  EXPECT_EQ(anchored->size, Vec2(800, 100));
}

TEST_F(Layout, LabelsWrapToTheirWidthOrCutOff) {
  const std::string text = "Slam the slipper on the mice before they eat the whole cheese wedge";
  auto* list = ui.add<VBox>();
  list->min_size = {220, 0};
  auto* wrapped = list->add<Label>(text);
  wrapped->style.overflow = TextOverflow::WRAP;
  auto* plain = list->add<Label>("Wave 3");
  ui.layout();
  const double lh = game_font()->metrics(26).line_height;
  ASSERT_GT(wrapped->lines().size(), 2u);
  std::string joined;
  for (const TextLine& l : wrapped->lines()) {
    EXPECT_LE(l.width, 220 + 1e-6) << l.text;
    joined += (joined.empty() ? "" : " ") + l.text;
  }
  EXPECT_EQ(joined, text);  // breaks only at spaces, nothing lost
  EXPECT_NEAR(wrapped->size.y, lh * double(wrapped->lines().size()), 1e-6);
  EXPECT_NEAR(plain->position.y, wrapped->size.y + 4, 1e-6);  // the list made room for all lines

  // Wider: fewer lines; a word wider than the label is broken, never overflowing it.
  size_t narrow_lines = wrapped->lines().size();
  list->min_size = {500, 0};
  ui.layout();
  EXPECT_LT(wrapped->lines().size(), narrow_lines);
  wrapped->text = "Ааааааааааааааааааааааааааааааааааааааааааааааааааааа";
  ui.layout();
  EXPECT_GT(wrapped->lines().size(), 1u);
  for (const TextLine& l : wrapped->lines()) EXPECT_LE(l.width, 500 + 1e-6);

  // Cut off: the name stays on one line within the width.
  auto* name = ui.add<Label>("A very long player name that will not fit");
  name->style.overflow = TextOverflow::CLIP;
  name->size = {120, 30};
  ui.layout();
  ASSERT_EQ(name->lines().size(), 1u);
  EXPECT_LE(name->lines()[0].width, 120);
  EXPECT_GT(name->lines()[0].width, 80);
  EXPECT_EQ(name->text.rfind(name->lines()[0].text, 0), 0u);
  EXPECT_EQ(name->combined_min_size().x, 0);
  // Without wrapping a label is as wide as its text.
  EXPECT_NEAR(plain->combined_min_size().x, game_font()->measure("Wave 3", 26), 1e-6);
}

TEST_F(Layout, TextSizeAndFontAreInherited) {
  auto* panel = ui.add<Control>();
  panel->font_size = 40;
  auto* inner = panel->add<Label>("x");
  auto* own = panel->add<Label>("x");
  own->style.size = 18;
  EXPECT_EQ(inner->text_size(), 40);
  EXPECT_EQ(own->text_size(), 18);
  EXPECT_EQ(inner->effective_font(), game_font());
  UiLayer bare;
  auto* orphan = bare.add<Label>("no font anywhere");
  EXPECT_EQ(orphan->effective_font(), nullptr);
  bare.layout();  // still lays out, from estimated sizes
  EXPECT_GT(orphan->size.x, 0);
}

TEST_F(Layout, ScrollAreaClampsItsScroll) {
  auto* area = ui.add<ScrollArea>();
  area->position = {100, 100};
  area->size = {300, 200};
  auto* list = area->add<VBox>(0);
  std::vector<Control*> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(box(list, {100, 50}));
  ui.layout();
  EXPECT_EQ(area->max_scroll(), 300);
  EXPECT_EQ(list->size.x, 300 - area->gutter);  // room for the bar
  area->scroll_to(1000);
  EXPECT_EQ(area->scroll, 300);
  area->scroll_to(-20);
  EXPECT_EQ(area->scroll, 0);

  InputEvent wheel;
  wheel.type = InputType::SCROLL;
  wheel.position = {150, 150};
  wheel.scroll = {0, -1};  // one notch down
  EXPECT_TRUE(ui.input(wheel));
  EXPECT_EQ(area->scroll, 60);
  ui.layout();
  EXPECT_EQ(list->position.y, -60);

  // Rows scrolled out of the area can be neither seen nor clicked: row 1 now spans
  // y = 90..140 in the window, the area starts at 100.
  EXPECT_FALSE(rows[1]->has_window_point({150, 95}));
  EXPECT_TRUE(rows[1]->has_window_point({150, 105}));

  // The content shrinks: the scroll clamps, and a list that fits does not scroll.
  area->scroll = 300;
  for (int i = 3; i < 10; ++i) rows[size_t(i)]->visible = false;
  ui.layout();
  EXPECT_EQ(area->max_scroll(), 0);
  EXPECT_EQ(area->scroll, 0);
  EXPECT_EQ(list->size, Vec2(300, 200));
  wheel.position = {150, 280};  // below the rows
  EXPECT_FALSE(ui.input(wheel)) << "nothing to scroll: the wheel goes on to the game";
}

TEST_F(Layout, WrappedTextInsideAScrollAreaGetsItsHeight) {
  auto* area = ui.add<ScrollArea>();
  area->size = {300, 100};
  auto* list = area->add<VBox>(0);
  auto* l = list->add<Label>(
      "One two three four five six seven eight nine ten eleven twelve thirteen fourteen "
      "fifteen sixteen seventeen eighteen nineteen twenty");
  l->style.overflow = TextOverflow::WRAP;
  ui.layout();
  EXPECT_GT(l->lines().size(), 3u);
  EXPECT_NEAR(area->max_scroll(), l->size.y - 100, 1e-6);
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

// The page frame: a header row whose title takes the width left between a back button and a
// balancing spacer, and a scroll area taking the height left under it, its list the full width.
TEST_F(Layout, ChildrenTakeTheFreeWidthAndHeight) {
  StyleBox style;
  style.set_margins(18, 18, 10, 10);
  auto* panel = ui.add<Panel>(style);
  panel->set_rect({{10, 14}, {780, 572}});
  auto* list = panel->add<VBox>(10);
  auto* header = list->add<HBox>(12);
  Control* back = box(header, {130, 52});
  auto* title = header->add<Label>("Leaderboard");
  title->style.align = HAlign::CENTER;
  title->expand_h = true;
  Control* spacer = box(header, {130, 0});
  auto* area = list->add<ScrollArea>();
  area->expand_v = true;
  auto* rows = area->add<VBox>(8);
  box(rows, {0, 40});
  ui.layout();
  EXPECT_EQ(header->size.x, 780 - 36);
  EXPECT_EQ(title->position.x, 130 + 12);
  EXPECT_EQ(title->size.x, 780 - 36 - 2 * 130 - 2 * 12);
  EXPECT_EQ(spacer->position.x + spacer->size.x, header->size.x);
  EXPECT_NEAR(title->global_transform().apply(title->size * 0.5).x, 10 + 780 / 2.0, 1e-9)
      << "the title stands in the middle of the panel";
  EXPECT_EQ(area->position.y, back->size.y + 10);
  EXPECT_EQ(area->size.y, 572 - 20 - 52 - 10);
  EXPECT_EQ(rows->size.x, area->size.x) << "a list that fits takes the full width";
}

// Only rows in sight are drawn: a long list costs little to paint, and a row half in sight is
// still drawn.
TEST_F(Layout, RowsScrolledOutOfSightAreNotDrawn) {
  auto* area = ui.add<ScrollArea>();
  area->set_rect({{0, 100}, {300, 200}});
  auto* list = area->add<VBox>(0);
  std::vector<ColorRect*> rows;
  for (int i = 0; i < 200; ++i) {
    rows.push_back(list->add<ColorRect>(Color{1, 0, 0, 1}));
    rows.back()->min_size = {0, 50};
    rows.back()->color.g = i / 1000.0f;  // tells the rows apart in the vertices
  }
  area->scroll = 1025;  // row 20 is half scrolled away, rows 21 to 24 show, 25 is half in
  ui.layout();
  Painter p;
  ui.paint(p);
  std::set<int> drawn;
  for (const UiVertex& v : p.vertices())
    if (v.mode == float(PaintMode::BOX) && v.color[0] > 0.99f)
      drawn.insert(int(std::lround(v.color[1] * 1000)));
  for (int i = 20; i <= 25; ++i) EXPECT_TRUE(drawn.count(i)) << "row " << i << " is in sight";
  EXPECT_LT(drawn.size(), 12u) << "rows far out of sight were drawn";
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

// Before their first layout wrapping rows and wrapped buttons have no width yet; measured as a
// column of lines then, they would make a panel placed by hand grow for good.
TEST_F(Layout, APanelPlacedByHandKeepsItsSizeAroundWrappingContent) {
  auto* panel = ui.add<Panel>();
  panel->set_rect({{20, 20}, {760, 150}});
  auto* list = panel->add<VBox>(10);
  auto* options = list->add<WrapRow>();
  options->spacing = 12;
  for (int i = 0; i < 4; ++i) box(options, {170, 52});
  auto* revive = list->add<Button>("WATCH AN AD — GET THE CHEESE BACK");
  revive->text_style.overflow = TextOverflow::WRAP;
  ui.layout();
  EXPECT_EQ(panel->size, Vec2(760, 150));
  EXPECT_EQ(options->size.y, 52) << "four options fit on one line";
  const double lh = game_font()->metrics(26).line_height;
  EXPECT_NEAR(revive->size.y, lh + revive->style_normal.margin_size().y, 1e-6)
      << "the text fits on one line across the panel";
}

}  // namespace
}  // namespace eng::test
