#pragma once
// A headless interface layer at 800 × 600 with the game's font, for layout and input tests.
#include <gtest/gtest.h>

#include "engine/text/utf8.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_layer.h"

namespace eng::test {

inline std::shared_ptr<Font> game_font() {
  static auto font = Font::load(TARVOLINE_PROJECT_DIR "/assets/fonts/Rubik.ttf");
  return font;
}

// A control of a fixed minimum size.
inline Control* box(Control* parent, Vec2 min, std::string name = {}) {
  auto* c = parent->add<Control>(std::move(name));
  c->min_size = min;
  return c;
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.set_viewport({800, 600, 1});
    ui.font = game_font();
    ui.font_size = 26;
  }
  bool click(Vec2 p) {
    bool a = ui.input(InputEvent::click(p));
    bool b = ui.input(InputEvent::release(p));
    EXPECT_EQ(a, b) << "press and release went different ways";
    return a;
  }
  UiLayer ui;
};

}  // namespace eng::test
