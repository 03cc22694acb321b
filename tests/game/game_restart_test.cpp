// A profile written by the game itself, through its own flow, reads back identically when the
// game starts again: every field, and the same file when saved once more.
#include <gtest/gtest.h>

#include "engine/io/files.h"
#include "tests/game/game_profile_json.h"
#include "tests/game/main_fixture.h"

namespace {

using eng::Json;
using main_test::Flow;
using GS = game::Main::GS;

TEST(GameRestart, WhatTheGameSavesReadsBackIdentically) {
  Json before;
  {
    Flow f(false, {"--lang=ru"});
    f.main->start_game();
    ASSERT_TRUE(f.clear_wave());
    f.run(1.8);
    ASSERT_EQ(f.probe().stage().gs, GS::CARDS);
    f.probe().upgrades().on_upgrade(game::Upgrade::TRAP);
    ASSERT_EQ(f.probe().stage().gs, GS::PLAY);
    f.mouse_at(game::Kind::GREY, {0.9, 0, 0.4});
    f.click_at({0.9, 0, 0.4});  // a kill: counters and the first achievement
    f.run(0.5);
    f.game.cam_motion = false;  // as the menu's button does
    f.game.save();
    f.main->to_menu();  // saves the run
    ASSERT_FALSE(f.game.run.empty());
    ASSERT_GT(f.game.totals["kills"], 0);
    ASSERT_FALSE(f.game.ach.empty());
    before = game_test::profile_of(f.game);
  }
  std::string file = eng::read_file(Flow::save_path()).value_or("");
  ASSERT_FALSE(file.empty());

  Flow again(false, {}, true);
  EXPECT_EQ(game_test::profile_of(again.game), before);
  ASSERT_TRUE(again.game.save());
  EXPECT_EQ(eng::read_file(Flow::save_path()).value_or(""), file);
  Flow::forget_profile();
}

}  // namespace
