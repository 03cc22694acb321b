// Screens are rebuilt by queueing the old rows for removal and adding new ones in the same frame:
// until the frame ends the old rows are still children, and must neither take room, nor draw,
// nor catch the pointer. A text field that goes away takes the keyboard focus with it.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "ui_fixture.h"

namespace eng::test {
namespace {

using Removal = UiTest;

TEST_F(Removal, QueuedRowsTakeNoRoomDrawNothingAndCatchNoPointer) {
  auto* list = ui.add<VBox>(10);
  list->position = {100, 100};
  auto* old_row = list->add<ColorRect>(Color{1, 0, 0, 1});
  old_row->min_size = {200, 50};
  auto* old_button = old_row->add<Button>("old");
  old_button->set_rect({{0, 0}, {200, 50}});
  old_row->queue_free();
  auto* fresh = list->add<Button>("new");
  fresh->min_size = {200, 50};
  int old_presses = 0, new_presses = 0;
  old_button->pressed.connect([&] { ++old_presses; });
  fresh->pressed.connect([&] { ++new_presses; });

  ui.layout();
  EXPECT_EQ(fresh->position.y, 0) << "the new row takes the old one's place";
  EXPECT_EQ(list->size.y, 50);
  EXPECT_TRUE(click({150, 120}));
  EXPECT_EQ(new_presses, 1);
  EXPECT_EQ(old_presses, 0);
  for (Control* c : ui.controls_at({150, 120})) EXPECT_NE(c, old_button);

  Painter p;
  ui.paint(p);
  for (const UiVertex& v : p.vertices())
    EXPECT_FALSE(v.color[0] > 0.99f && v.color[1] < 0.01f) << "the queued red row was drawn";
}

TEST_F(Removal, AScrollAreaShowsItsNewContentAtOnce) {
  auto* area = ui.add<ScrollArea>();
  area->set_rect({{0, 0}, {300, 200}});
  auto* old_list = area->add<VBox>();
  box(old_list, {100, 900});
  old_list->queue_free();
  auto* list = area->add<VBox>();
  box(list, {100, 250});
  ui.layout();
  EXPECT_EQ(area->content(), list);
  EXPECT_EQ(area->max_scroll(), 50);
}

// The ways a focused name field can go away while the player types.
TEST(FocusLeaves, WhenTheFieldIsHiddenOrRemoved) {
  struct Case {
    const char* what;
    void (*go)(Control* panel, TextField* field);
  } cases[] = {
      {"field hidden", [](Control*, TextField* f) { f->visible = false; }},
      {"its panel hidden", [](Control* p, TextField*) { p->visible = false; }},
      {"field queued for removal", [](Control*, TextField* f) { f->queue_free(); }},
      {"its panel queued for removal", [](Control* p, TextField*) { p->queue_free(); }},
  };
  for (const Case& k : cases) {
    SceneTree tree;
    auto* ui = tree.root().add<UiLayer>();
    ui->set_viewport({800, 600, 1});
    auto* panel = ui->add<Control>();
    auto* field = panel->add<TextField>();
    field->set_rect({{10, 10}, {300, 50}});
    field->grab_focus();
    ASSERT_TRUE(field->has_focus()) << k.what;
    k.go(panel, field);
    EXPECT_EQ(ui->focused(), nullptr) << k.what;
    EXPECT_FALSE(ui->input(InputEvent::text('p'))) << k.what << ": the key reaches the game";
    tree.step(1.0 / 60);  // a removed field is destroyed here
    EXPECT_EQ(ui->focused(), nullptr) << k.what;
    EXPECT_FALSE(ui->input(InputEvent::key_down(Key('P')))) << k.what;
  }
}

TEST(FocusLeaves, AHiddenFieldShownAgainIsNotFocused) {
  SceneTree tree;
  auto* ui = tree.root().add<UiLayer>();
  auto* field = ui->add<TextField>();
  field->grab_focus();
  field->visible = false;
  tree.step(1.0 / 60);
  field->visible = true;
  EXPECT_FALSE(field->has_focus());
  EXPECT_FALSE(ui->input(InputEvent::text('p')));
  EXPECT_EQ(field->text(), "");
}

TEST_F(Removal, AButtonHiddenUnderThePointerEntersAgainWhenShown) {
  auto* b = ui.add<Button>("II");
  b->set_rect({{100, 100}, {60, 56}});
  int enters = 0;
  b->pointer_entered.connect([&] { ++enters; });
  ui.input(InputEvent::motion({120, 120}));
  EXPECT_EQ(enters, 1);
  b->visible = false;
  ui.update(0.016);
  EXPECT_FALSE(b->hovered());
  b->visible = true;
  ui.input(InputEvent::motion({121, 120}));
  EXPECT_EQ(enters, 2);
  EXPECT_EQ(b->state(), Button::State::HOVER);
}

}  // namespace
}  // namespace eng::test
