// The app tells the platform's text entry about the topmost focused text field after each event
// and each frame, and hands the entry's edits to that field.
#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_layer.h"

namespace {

TEST(TextEntry, FollowsTheFocusedFieldThroughTheApp) {
  eng::App app;
  eng::AppConfig cfg;
  cfg.headless = true;
  ASSERT_TRUE(app.open(cfg));
  eng::UiLayer below, above;
  app.add_layer(&below);
  app.add_layer(&above);
  auto* field = below.add<eng::TextField>("Мышь");
  field->max_length = 6;
  field->set_rect({{100, 200}, {300, 60}});

  EXPECT_FALSE(app.enter_text("x", 1)) << "no field has the focus";
  app.inject(eng::InputEvent::click({150, 220}));
  app.inject(eng::InputEvent::release({150, 220}));
  const eng::TextEntry& e = app.text_entry();
  ASSERT_TRUE(e.wanted) << "known as soon as the press is handled";
  EXPECT_EQ(e.position, (eng::Vec2{100, 200}));
  EXPECT_EQ(e.text, "Мышь");

  // The layer above has no focused field: the edit reaches the one below, within its limit.
  EXPECT_TRUE(app.enter_text("Мышь 42!", 8));
  EXPECT_EQ(field->text(), "Мышь 4");
  EXPECT_EQ(app.text_entry().text, "Мышь 4") << "the platform is told what the field took";

  field->visible = false;
  app.frame(1.0 / 60);
  EXPECT_FALSE(app.text_entry().wanted) << "a hidden field wants no text";
}

}  // namespace
