#include <gtest/gtest.h>

#include <cmath>

#include "ui_fixture.h"

namespace eng::test {
namespace {

using Input = UiTest;

// What reaches which control, and the game, for each filter of a control lying over a button.
TEST_F(Input, PointerFiltersDecideWhoGetsTheClick) {
  struct Case {
    PointerFilter cover;
    bool button_pressed, cover_offered, taken;
  } cases[] = {
      {PointerFilter::IGNORE, true, false, true},
      {PointerFilter::PASS, true, true, true},
      {PointerFilter::STOP, false, true, true},
  };
  for (const Case& k : cases) {
    UiLayer layer;
    layer.set_viewport({800, 600, 1});
    auto* button = layer.add<Button>("OK");
    button->set_rect({{100, 100}, {200, 80}});
    // A sibling drawn over the button (a toast, a dim layer, a centring container).
    struct Recorder : Control {
      int offered = 0;
      bool pointer_input(const InputEvent&, Vec2) override { return ++offered, false; }
    };
    auto* cover = layer.add<Recorder>();
    cover->fill_parent();
    cover->pointer_filter = k.cover;
    int presses = 0;
    button->pressed.connect([&] { ++presses; });
    bool taken = layer.input(InputEvent::click({150, 120}));
    layer.input(InputEvent::release({150, 120}));
    EXPECT_EQ(presses == 1, k.button_pressed) << int(k.cover);
    EXPECT_EQ(cover->offered > 0, k.cover_offered) << int(k.cover);
    EXPECT_EQ(taken, k.taken) << int(k.cover);
    // Away from the button only a stopping cover takes the click; otherwise the game gets it.
    EXPECT_EQ(layer.input(InputEvent::click({600, 500})), k.cover == PointerFilter::STOP);
    layer.input(InputEvent::release({600, 500}));
  }
}

TEST_F(Input, ButtonPressesOnReleaseOverItAndTellsWhenThePointerEnters) {
  auto* b = ui.add<Button>("PLAY");
  b->set_rect({{100, 100}, {200, 80}});
  int presses = 0, enters = 0;
  b->pressed.connect([&] { ++presses; });
  b->pointer_entered.connect([&] { ++enters; });
  EXPECT_FALSE(ui.input(InputEvent::motion({50, 50})));
  EXPECT_TRUE(ui.input(InputEvent::motion({150, 150})));
  EXPECT_TRUE(ui.input(InputEvent::motion({160, 150})));
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(b->state(), Button::State::HOVER);
  EXPECT_TRUE(click({150, 150}));
  EXPECT_EQ(presses, 1);

  // Pressed on it, released elsewhere: no press, and the release does not reach the game.
  EXPECT_TRUE(ui.input(InputEvent::click({150, 150})));
  EXPECT_EQ(b->state(), Button::State::PRESSED);
  EXPECT_TRUE(ui.input(InputEvent::motion({500, 500})));
  EXPECT_NE(b->state(), Button::State::PRESSED);
  EXPECT_TRUE(ui.input(InputEvent::release({500, 500})));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(ui.pointer_holder(), nullptr);

  ui.input(InputEvent::motion({10, 10}));
  ui.input(InputEvent::motion({150, 150}));
  EXPECT_EQ(enters, 2);

  b->disabled = true;
  EXPECT_TRUE(click({150, 150})) << "a disabled button still keeps the click from the game";
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(b->state(), Button::State::DISABLED);
  // A button never takes the keyboard focus.
  EXPECT_EQ(ui.focused(), nullptr);
}

// The pointer shows a hand over what can be pressed and a text cursor over a name field; an
// arrow elsewhere, over a disabled button, over a dim layer lying on a button, and once the
// control under it has gone.
TEST_F(Input, PointerShapeFollowsTheControlUnderIt) {
  auto* b = ui.add<Button>("PLAY");
  b->set_rect({{100, 100}, {200, 80}});
  auto* field = ui.add<TextField>("name");
  field->set_rect({{100, 300}, {300, 60}});
  auto* dim = ui.add<Control>();
  dim->set_rect({{500, 0}, {300, 600}});
  dim->pointer_filter = PointerFilter::STOP;
  auto* covered = ui.add<Button>("UNDER");  // drawn under the dim layer's later sibling
  covered->set_rect({{550, 100}, {100, 60}});
  ui.move_child(covered, 0);
  auto over = [&](Vec2 p) {
    ui.input(InputEvent::motion(p));
    return ui.pointer_shape();
  };
  struct Case {
    const char* what;
    Vec2 at;
    PointerShape want;
  };
  const Case cases[] = {{"nothing", {50, 50}, PointerShape::ARROW},
                        {"button", {150, 150}, PointerShape::HAND},
                        {"field", {150, 320}, PointerShape::TEXT},
                        {"dim layer over a button", {600, 120}, PointerShape::ARROW}};
  for (const Case& c : cases) EXPECT_EQ(over(c.at), c.want) << c.what;

  over({150, 150});
  b->disabled = true;
  EXPECT_EQ(ui.pointer_shape(), PointerShape::ARROW);
  b->disabled = false;
  EXPECT_EQ(ui.pointer_shape(), PointerShape::HAND);
  b->visible = false;  // e.g. a card taken: the screen hides under a still pointer
  ui.update(1.0 / 60);
  EXPECT_EQ(ui.pointer_shape(), PointerShape::ARROW);
}

TEST_F(Input, HitTestingFollowsScaleAndRotation) {
  auto* b = ui.add<Button>();
  b->set_rect({{300, 200}, {100, 40}});
  b->pivot = {50, 20};
  struct Case {
    Vec2 scale;
    double rotation;
    Vec2 point;
    bool hit;
  } cases[] = {
      {{1, 1}, 0, {305, 205}, true},
      {{0.5, 0.5}, 0, {305, 205}, false},  // shrunk about its centre
      {{0.5, 0.5}, 0, {350, 220}, true},
      {{2, 2}, 0, {255, 185}, true},       // grown past its rectangle
      {{1, 1}, PI / 2, {350, 250}, true},  // standing upright: 40 wide, 100 tall
      {{1, 1}, PI / 2, {310, 220}, false},
      {{1, 1}, PI / 4, {380, 250}, true},   // along the tilted long side
      {{1, 1}, PI / 4, {305, 205}, false},  // a corner of the upright box
  };
  for (const Case& k : cases) {
    b->scale = k.scale;
    b->rotation = k.rotation;
    EXPECT_EQ(!ui.controls_at(k.point).empty(), k.hit)
        << k.scale.x << " " << k.rotation << " at " << k.point.x << "," << k.point.y;
  }
  // Drawing follows the same transform: the box's corners are where hit testing says.
  b->rotation = PI / 2;
  b->scale = {1, 1};
  ui.layout();
  Vec2 corner = b->global_transform().apply({0, 0});
  EXPECT_NEAR(corner.x, 370, 1e-9);
  EXPECT_NEAR(corner.y, 170, 1e-9);
}

TEST_F(Input, OpacityIsInheritedByChildren) {
  auto* panel = ui.add<ColorRect>(Color{1, 0, 0, 1});
  panel->set_rect({{0, 0}, {100, 100}});
  panel->opacity = 0.5;
  auto* child = panel->add<ColorRect>(Color{0, 1, 0, 0.8});
  child->set_rect({{10, 10}, {20, 20}});
  child->opacity = 0.5;
  EXPECT_DOUBLE_EQ(child->opacity_in_tree(), 0.25);
  ui.layout();
  Painter p;
  ui.paint(p);
  ASSERT_FALSE(p.vertices().empty());
  float max_green_alpha = 0, max_red_alpha = 0;
  for (const UiVertex& v : p.vertices()) {
    if (v.color[1] > 0.9f) max_green_alpha = std::max(max_green_alpha, v.color[3]);
    if (v.color[0] > 0.9f) max_red_alpha = std::max(max_red_alpha, v.color[3]);
  }
  EXPECT_FLOAT_EQ(max_red_alpha, 0.5f);
  EXPECT_FLOAT_EQ(max_green_alpha, 0.8f * 0.25f);
  // Invisible or fully transparent: nothing drawn below it.
  panel->opacity = 0;
  ui.paint(p);
  EXPECT_TRUE(p.vertices().empty());
}

TEST_F(Input, ScrollWheelOverAButtonScrollsTheAreaAroundIt) {
  auto* area = ui.add<ScrollArea>();
  area->size = {300, 200};
  auto* list = area->add<VBox>(0);
  std::vector<Button*> rows;
  for (int i = 0; i < 8; ++i) {
    auto* b = list->add<Button>("row");
    b->min_size = {0, 50};
    rows.push_back(b);
  }
  InputEvent wheel;
  wheel.type = InputType::SCROLL;
  wheel.position = {100, 60};
  wheel.scroll = {0, -2};
  EXPECT_TRUE(ui.input(wheel));
  EXPECT_EQ(area->scroll, 120);

  // A finger that moves on from a button drags the list and presses nothing.
  int presses = 0;
  for (Button* b : rows) b->pressed.connect([&] { ++presses; });
  InputEvent down = InputEvent::click({100, 150});
  down.touch = true;
  EXPECT_TRUE(ui.input(down));
  for (double y : {140.0, 120.0, 90.0}) {
    InputEvent move = InputEvent::motion({100, y});
    move.touch = true;
    ui.input(move);
  }
  InputEvent up = InputEvent::release({100, 90});
  up.touch = true;
  EXPECT_TRUE(ui.input(up));
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(area->scroll, 180);
  // A plain tap still presses.
  EXPECT_TRUE(click({100, 150}));
  EXPECT_EQ(presses, 1);
}

TEST_F(Input, KeysGoToTheFocusedFieldOnly) {
  auto* field = ui.add<TextField>();
  field->set_rect({{100, 100}, {300, 60}});
  auto* b = ui.add<Button>("x");
  b->set_rect({{100, 300}, {100, 50}});
  EXPECT_FALSE(ui.input(InputEvent::key_down(Key('P')))) << "no focus: keys go to the game";
  EXPECT_TRUE(click({150, 120}));
  EXPECT_EQ(ui.focused(), field);
  EXPECT_TRUE(ui.input(InputEvent::key_down(Key('P'))));
  EXPECT_TRUE(ui.input(InputEvent::text('P')));
  EXPECT_FALSE(ui.input(InputEvent::key_down(Key::ESCAPE)));
  EXPECT_EQ(field->text(), "P");
  // A click elsewhere (on a button or on nothing) takes the focus away.
  click({150, 320});
  EXPECT_EQ(ui.focused(), nullptr);
  field->grab_focus();
  EXPECT_EQ(ui.focused(), field);
  field->visible = false;
  EXPECT_FALSE(ui.input(InputEvent::text('x')));
  EXPECT_EQ(field->text(), "P");
}

TEST_F(Input, TheFocusedFieldIsTheLayersTextEntry) {
  auto* field = ui.add<TextField>("Сыр");
  field->set_rect({{100, 100}, {300, 60}});
  auto* b = ui.add<Button>("x");
  b->set_rect({{100, 300}, {100, 50}});
  EXPECT_FALSE(ui.text_entry().wanted);
  EXPECT_FALSE(ui.enter_text("x", 1)) << "no field has the focus";
  click({150, 120});
  TextEntry e = ui.text_entry();
  EXPECT_TRUE(e.wanted);
  EXPECT_EQ(e.position, (Vec2{100, 100}));
  EXPECT_EQ(e.size, (Vec2{300, 60}));
  EXPECT_EQ(e.text, "Сыр");
  EXPECT_TRUE(ui.enter_text("Сыры", 4));
  EXPECT_EQ(field->text(), "Сыры");
  EXPECT_EQ(ui.text_entry().caret, 4u);
  click({150, 320});
  EXPECT_FALSE(ui.text_entry().wanted) << "the focus went with the click elsewhere";
}

}  // namespace
}  // namespace eng::test
