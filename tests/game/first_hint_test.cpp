// The hint of a player's first run: over the first mouse on the table, in play only, gone with
// the first squashed mouse and never shown again.
#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "tests/game/main_fixture.h"

namespace main_test {
namespace {

using game::Main;
using game::Mouse;

bool hint_shows(Flow& f) {
  return f.hud()->first_hint->visible;
}

// The screen point the hint's pointer stands on; the hint's box lies above it.
eng::Vec2 hint_tip(Flow& f) {
  eng::Control* h = f.hud()->first_hint;
  eng::Vec2 tip = f.hud()->first_hint_point;
  EXPECT_GE(tip.x, h->position.x);
  EXPECT_LE(tip.x, h->position.x + h->size.x);
  EXPECT_NEAR(tip.y, h->position.y + h->size.y, 1.0);
  return tip;
}

Mouse* landed_mouse(Flow& f) {
  for (Mouse* m : f.main->alive_mice())
    if (m->state != Mouse::S::HOP) return m;
  return nullptr;
}

TEST(FirstHint, OnlyAPlayersFirstRunGetsIt) {
  struct Case {
    const char* what;
    int64_t games, kills;
    bool shows;
  };
  const Case cases[] = {{"a new player", 0, 0, true},
                        {"after a game over", 1, 0, false},
                        {"after a kill", 0, 3, false}};
  for (const Case& c : cases) {
    Flow f;
    f.game.games_played = c.games;
    f.game.totals["kills"] = c.kills;
    f.run(3.0);
    EXPECT_FALSE(hint_shows(f)) << c.what << ": the menu's mice get none";
    f.main->start_game();
    EXPECT_EQ(f.run_until([&] { return hint_shows(f); }, 6.0), c.shows) << c.what;
  }
}

TEST(FirstHint, PointsAtTheFirstMouseUntilOneIsSquashedThenNeverAgain) {
  Flow f;
  f.main->start_game();
  ASSERT_TRUE(f.run_until([&] { return hint_shows(f); }, 6.0));
  f.step();
  Mouse* first = landed_mouse(f);
  ASSERT_TRUE(first);
  auto* text = f.hud()->first_hint->find_as<eng::Label>("hint_text");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "Tap the mice!");
  // The pointer stands just over the mouse (perspective shifts a point over a mouse near the
  // window's side a little outwards), the box kept inside the window.
  eng::Vec2 at = f.screen_of(first->position());
  EXPECT_NEAR(hint_tip(f).x, at.x, 60.0);
  EXPECT_GE(f.hud()->first_hint->position.x, 0);
  EXPECT_LE(f.hud()->first_hint->position.x + f.hud()->first_hint->size.x, 1280);
  EXPECT_LT(hint_tip(f).y, at.y);
  EXPECT_GT(hint_tip(f).y, at.y - 120);

  // Hidden while paused; back when play goes on.
  f.main->set_paused(true);
  f.step();
  EXPECT_FALSE(hint_shows(f));
  f.main->set_paused(false);
  f.step();
  EXPECT_TRUE(hint_shows(f));

  // The first squash ends it, for this run and every later one.
  f.probe().slams().on_impact(first->position(), game::Surface::TABLE);
  ASSERT_EQ(f.game.totals["kills"], 1);
  f.step();
  EXPECT_FALSE(hint_shows(f));
  f.run(3.0);
  EXPECT_FALSE(hint_shows(f));
  f.main->to_menu();
  f.main->start_game();
  EXPECT_FALSE(f.run_until([&] { return hint_shows(f); }, 5.0));
}

}  // namespace
}  // namespace main_test
