// The game flow around the waves: pause and focus, saving and continuing (also from a damaged
// profile), upgrades and mousetraps, and the attract mode behind the menu.
#include <gtest/gtest.h>

#include <cmath>

#include "game/run_snapshot.h"
#include "tests/game/main_fixture.h"

using eng::Vec3;
using game::Main;
using game::Mouse;
using GS = game::Main::GS;
using game::Upgrade;
using main_test::Flow;

namespace {

// Builds a press, never a release; echo marks it as the automatic repeat of a key held down.
eng::InputEvent key(eng::Key k, bool echo = false) {
  eng::InputEvent e;
  e.type = eng::InputType::KEY;
  e.key = k;
  e.pressed = true;
  e.echo = echo;
  return e;
}

// Eats the whole cheese through its own bite, as the mice would.
void lose(Flow& f) {
  // The 200 asked for is more than the 100 a whole cheese holds, so one call finishes it. In play
  // the flow reaches OVER inside that call, with no frame stepped, and put_in relies on this.
  int id = f.cheese()->new_bite({0.3, 0.4, -0.6}, 0.3);
  f.cheese()->eat(id, 200);
}

// Brings a fresh flow, still in the menu, to gs through the game's own transitions instead of
// writing the state. A failed ASSERT_EQ here returns from this helper alone, so the calling test
// carries on after it.
void put_in(Flow& f, GS gs) {
  if (gs == GS::MENU) return;
  f.main->start_game();
  if (gs == GS::CARDS) {
    // Straight after the start no mouse is out yet. With the list emptied too, the next frame
    // finds the wave cleared and goes to the cards.
    f.probe().waves().to_spawn.clear();
    f.step();
  } else if (gs == GS::OVER) {
    lose(f);
  }
  ASSERT_EQ(f.probe().stage().gs, gs);
}

}  // namespace

// Walks one flow per state through press, repeat, press and a direct request. In play and at the
// cards the second press lifts the pause; in the other two states there was never a pause to lift,
// so the same expectation holds for all four.
TEST(Pause, KeysPauseOnlyInPlayAndCards) {
  struct Case {
    GS gs;
    bool pauses;
  } cases[] = {{GS::MENU, false}, {GS::PLAY, true}, {GS::CARDS, true}, {GS::OVER, false}};
  for (const Case& c : cases) {
    Flow f;
    put_in(f, c.gs);
    f.main->unhandled_input(key(eng::Key::ESCAPE));
    EXPECT_EQ(f.tree.paused(), c.pauses) << int(c.gs);
    EXPECT_EQ(f.hud()->pause_panel->visible, c.pauses);
    f.main->unhandled_input(key(eng::Key('P'), true));  // a repeat does nothing
    EXPECT_EQ(f.tree.paused(), c.pauses);
    f.main->unhandled_input(key(eng::Key('P')));
    EXPECT_FALSE(f.tree.paused());
    // The interface asking for a pause in the menu or at the game over is refused too.
    f.main->set_paused(true);
    EXPECT_EQ(f.tree.paused(), c.pauses);
  }
}

// Pausing must freeze the mice and the slam cooldown, yet let the wait between a cleared wave and
// its cards run on.
TEST(Pause, NothingMovesButTheCardsTimerFires) {
  Flow f;
  f.main->start_game();
  // Long enough for the first mouse to be out; without one there would be no position to compare.
  f.run(2.5);
  ASSERT_FALSE(f.main->alive_mice().empty());
  Mouse* m = f.main->alive_mice()[0];
  Vec3 before = m->position();
  double cooldown = f.probe().slams().cooldown;
  f.main->set_paused(true);
  f.run(1.0);
  EXPECT_EQ(m->position(), before);
  // Compared exactly, not within a tolerance, so that even one frame's worth of countdown during
  // the pause would show.
  EXPECT_EQ(f.probe().slams().cooldown, cooldown);
  f.main->set_paused(false);

  // Cleared, then paused during the 1.7 s: the cards come on time.
  ASSERT_TRUE(f.clear_wave());
  f.main->set_paused(true);
  // clear_wave returns as soon as the state leaves PLAY, so the wait has just begun. 1.75 s is 105
  // frames, three more than the 102 that make up 1.7 s.
  f.run(1.75);
  EXPECT_TRUE(f.hud()->cards_root->visible);
}

// Losing the focus takes the run in every case below, but whether it also pauses depends on the
// state, the options and a showing video.
TEST(Pause, FocusLossSavesAndPausesOnlyInPlay) {
  struct Case {
    const char* what;
    GS gs;
    std::vector<std::string> args;
    bool ads_busy;
    bool pauses;
  } cases[] = {
      {"play", GS::PLAY, {}, false, true},
      {"cards", GS::CARDS, {}, false, false},
      {"autotest", GS::PLAY, {"--autotest"}, false, false},
      {"tour alone", GS::PLAY, {"--tour"}, false, true},
      {"video showing", GS::PLAY, {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flow is built with the held advertisement, because its busy flag reaches the game only
    // when it is the one in the services.
    Flow f(true, c.args);
    f.ad_ads.busy = c.ads_busy;
    put_in(f, c.gs);
    // Counted after put_in, since starting a game already saves once.
    int saves = f.probe().saved().run_saves;
    f.tree.notify(eng::Notification::FOCUS_OUT);
    EXPECT_EQ(f.tree.paused(), c.pauses);
    // Under autotest nothing is written, but the run is still taken.
    EXPECT_EQ(f.probe().saved().run_saves, saves + 1);
  }
  // In the menu there is no run to take, so even a request to close the window must leave the
  // counter and the stored run untouched.
  Flow menu;
  menu.tree.notify(eng::Notification::CLOSE_REQUEST);
  EXPECT_EQ(menu.probe().saved().run_saves, 0);
  EXPECT_TRUE(menu.game.run.empty());
}

// Follows run_saves through a whole wave. The counter is what matters here, as a needless extra
// save would leave the same file behind and go unnoticed.
TEST(Saving, OnceAtEachOccasionAndNowhereElse) {
  Flow f;
  f.main->start_game();
  EXPECT_EQ(f.probe().saved().run_saves, 1) << "the wave start";
  // 4.9 s is 294 frames, just short of the 300 that make 5 s; the 0.2 s that follows adds 12 and
  // crosses the mark once.
  f.run(4.9);
  EXPECT_EQ(f.probe().saved().run_saves, 1);
  f.run(0.2);
  EXPECT_EQ(f.probe().saved().run_saves, 2) << "every 5 s of play";
  f.main->set_paused(true);
  // Longer than the whole 5 s interval, so a timer that ran on during the pause would be sure to
  // save.
  f.run(6);
  EXPECT_EQ(f.probe().saved().run_saves, 2) << "paused time does not count";
  f.main->set_paused(false);
  ASSERT_TRUE(f.clear_wave());
  // Read afresh, because clearing the wave may take long enough for more of the periodic saves.
  int at_clear = f.probe().saved().run_saves;
  // Stays inside the 1.7 s before the cards.
  f.run(1.0);
  EXPECT_EQ(f.probe().saved().run_saves, at_clear) << "nothing while the cards are due";
  f.main->to_menu();
  EXPECT_EQ(f.probe().saved().run_saves, at_clear + 1);
  // Again more than one interval, this time in the menu; the second to_menu has no run to save
  // either.
  f.run(8);
  f.main->to_menu();
  EXPECT_EQ(f.probe().saved().run_saves, at_clear + 1) << "nothing in the menu";
}

// The first flow plays and leaves to the menu, which saves; its scope then ends, and a second flow
// reads the same file. Both a run left in mid-wave and one left at its cards are tried.
TEST(Saving, ARunContinuesFromTheFileAfterARestart) {
  struct Case {
    bool at_cards;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at_cards);
    int64_t wave, start_score;
    double hp;
    {
      Flow f;
      f.main->start_game();
      f.probe().upgrades().on_upgrade(game::Upgrade::BIG);  // ignored: not at the cards
      ASSERT_EQ(f.probe().run().wave, 1);
      // A pick is accepted only at the cards and starts the next wave, so the state is set by hand
      // before each one. Two picks take the run from wave 1 to wave 3.
      f.probe().stage().gs = GS::CARDS;
      f.probe().upgrades().on_upgrade(game::Upgrade::TRAP);
      f.probe().stage().gs = GS::CARDS;
      f.probe().upgrades().on_upgrade(game::Upgrade::BIG);
      ASSERT_EQ(f.probe().run().wave, 3);
      f.probe().run().score = 500;  // mid-wave points: a continued wave starts over from its start
      f.cheese()->hp = 61.5;
      if (c.at_cards) {
        f.probe().waves().to_spawn.clear();
        f.step();
        ASSERT_EQ(f.probe().stage().gs, GS::CARDS);
      }
      // The expected values are taken before to_menu, while the run is still in play. At the cards
      // the current score must survive; in mid-wave it is the score the wave began with, so the
      // 500 set above is dropped.
      wave = f.probe().run().wave;
      start_score = c.at_cards ? f.probe().run().score : f.probe().run().wave_start_score;
      hp = f.cheese()->hp;
      f.main->to_menu();
    }
    // keep_profile stops the constructor from deleting the file that the first flow wrote.
    Flow again(false, {}, true);
    ASSERT_FALSE(again.game.run.empty());
    again.probe().on_play();
    EXPECT_EQ(again.probe().run().score, start_score);
    EXPECT_NEAR(again.cheese()->hp, hp, 1e-9);
    EXPECT_EQ(again.probe().run().upgrades[game::Upgrade::TRAP], 1);
    EXPECT_EQ(again.probe().upgrades().traps.size(), 1u);
    // One BIG level multiplies the radius by 1.2: 0.45 becomes 0.54.
    EXPECT_NEAR(again.probe().stage().slipper->radius, 0.54, 1e-12);
    if (c.at_cards) {
      // Two outcomes are accepted for a run saved at its cards: the cards are shown again, or the
      // game has already gone on to the following wave.
      EXPECT_TRUE(again.probe().stage().gs == GS::CARDS ? again.hud()->cards_root->visible
                                                        : again.probe().run().wave == wave + 1);
    } else {
      EXPECT_EQ(again.probe().stage().gs, GS::PLAY);
      EXPECT_EQ(again.probe().run().wave, wave);
    }
  }
}

// A run saved at its cards at the last wave the profile keeps, continued and carried on: the
// waves stay within that bound, so every save of it reads back as it was.
TEST(Saving, ARunAtTheLastWaveStaysWithinTheBound) {
  constexpr int64_t LAST = game::RunSnapshot::MAX_WAVE;
  {
    Flow f;
    f.main->start_game();
    // Jumps straight to the last wave; playing up to it would take far too long.
    f.probe().waves().start_wave(LAST);
    f.probe().waves().to_spawn.clear();
    f.step();
    ASSERT_EQ(f.probe().stage().gs, GS::CARDS);
    f.main->to_menu();
  }
  Flow again(false, {}, true);
  EXPECT_EQ(again.game.run["wave"], LAST);
  EXPECT_EQ(again.game.run["cards"], true);
  again.probe().on_play();
  // Continuing may stop at the cards or go straight on. A pick is made in the first case, so both
  // ways meet in PLAY.
  if (again.probe().stage().gs == GS::CARDS)
    again.probe().upgrades().on_upgrade(game::Upgrade::BIG);
  ASSERT_EQ(again.probe().stage().gs, GS::PLAY);
  // Going on from the last wave repeats it instead of counting up, and the stored run holds the
  // same number.
  EXPECT_EQ(again.probe().run().wave, LAST);
  EXPECT_EQ(again.game.run["wave"], LAST);
  EXPECT_EQ(game::RunSnapshot::from_json(again.game.run).wave, LAST);
}

// Puts broken runs in front of on_play and checks what is left after the repair: numbers are
// brought into range, and values of the wrong type fall back to those of a new run. The score, for
// example, stops at 2147483647, the largest signed 32-bit integer.
TEST(Saving, ADamagedRunStillGivesAPlayableGame) {
  struct Case {
    const char* what;
    const char* run;
    int64_t wave, score;
    size_t traps;
    // The radius reveals the BIG level that was restored: 0.45 * 1.2^4 = 0.93312, so a level of
    // 1000000000 was cut to 4. Health of -20 becomes 1, which keeps the cheese from being gone at
    // the start.
    double radius, hp;
  } cases[] = {
      {"huge wave", R"({"wave": 1e9})", 1000, 0, 0, 0.45, 100},
      {"negative wave", R"({"wave": -4, "score": -10})", 1, 0, 0, 0.45, 100},
      {"text score", R"({"wave": 2, "score": "lots"})", 2, 0, 0, 0.45, 100},
      {"huge score", R"({"wave": 2, "score": 1e30})", 2, 2147483647, 0, 0.45, 100},
      {"huge integer", R"({"wave": 18446744073709551615})", 1000, 0, 0, 0.45, 100},
      {"huge levels", R"({"upgrades": {"trap": 1e9, "big": 1000000000, "quick": -3}})", 1, 0, 5,
       0.93312, 100},
      {"levels not a map", R"({"upgrades": [1, 2], "stats": "x"})", 1, 0, 0, 0.45, 100},
      {"negative cheese", R"({"cheese": {"hp": -20, "bites": []}})", 1, 0, 0, 0.45, 1},
      {"cheese not a map", R"({"cheese": 7})", 1, 0, 0, 0.45, 100},
      {"bad bites", R"({"cheese": {"hp": 50, "bites": [[0, 0.4, -0.6, 100, -1, 3], [1, 2]]}})", 1,
       0, 0, 0.45, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flow f;
    // Set in memory, past the profile file, so the test reaches the repair of the values and not
    // the reading of the file.
    f.game.run = eng::Json::parse(c.run);
    f.probe().on_play();
    EXPECT_EQ(f.probe().stage().gs, GS::PLAY);
    EXPECT_EQ(f.probe().run().wave, c.wave);
    EXPECT_EQ(f.probe().run().score, c.score);
    EXPECT_EQ(f.probe().upgrades().traps.size(), c.traps);
    EXPECT_NEAR(f.probe().stage().slipper->radius, c.radius, 1e-9);
    EXPECT_NEAR(f.cheese()->hp, c.hp, 1e-9);
    // This also fails for a cooldown that is not a number, since any comparison with NaN is false.
    EXPECT_GE(f.probe().slams().cooldown, -1.0);
    for (const auto& b : f.cheese()->bites) {
      EXPECT_GE(b.rmax, game::RunSnapshot::MIN_BITE_R);
      EXPECT_LE(b.rmax, game::RunSnapshot::MAX_BITE_R);
    }
    // Half a second of real frames, to show that the repaired state can be played and not just
    // loaded.
    f.run(0.5);
    // The next save writes the repaired run.
    f.probe().saved().save_run();
    game::RunSnapshot saved = game::RunSnapshot::from_json(f.game.run);
    EXPECT_EQ(saved.wave, c.wave);
    EXPECT_LE(f.game.run["upgrades"]["trap"].get<int64_t>(), 5);
  }
}

// Two separate reasons to refuse a save, each met with the state forced to PLAY so that the state
// itself cannot be the reason.
TEST(Saving, NoRunIsTakenWithoutAWaveOrWithTheCheeseGone) {
  Flow f;
  f.probe().stage().gs = GS::PLAY;  // wave 0
  f.probe().saved().save_run();
  EXPECT_TRUE(f.game.run.empty());
  put_in(f, GS::OVER);
  // Emptied first, so that anything found in it afterwards can only come from the save below.
  f.game.run = eng::Json::object();
  f.probe().stage().gs = GS::PLAY;
  f.probe().saved().save_run();
  EXPECT_TRUE(f.game.run.empty()) << "the cheese is gone";
}

// The top levels are 4 for BIG and QUICK, 5 for TRAP and 3 for SHOCK; an upgrade at its top is no
// longer offered. FRESH depends on the cheese instead: at 88.0 it is not offered, at 87.9 it is.
TEST(Upgrades, OffersFollowLevelsAndTheCheese) {
  struct Case {
    const char* what;
    int big, quick, trap, shock;
    double hp;
    std::vector<game::Upgrade> eligible;
  } cases[] = {
      {"all maxed, cheese fine", 4, 4, 5, 3, 88.0, {}},
      {"all maxed, cheese eaten", 4, 4, 5, 3, 87.9, {Upgrade::FRESH}},
      {"two left", 4, 2, 5, 1, 95, {Upgrade::QUICK, Upgrade::SHOCK}},
      {"fresh start",
       0,
       0,
       0,
       0,
       100,
       {Upgrade::BIG, Upgrade::QUICK, Upgrade::TRAP, Upgrade::SHOCK}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flow f;
    f.probe().run().upgrades[game::Upgrade::BIG] = c.big;
    f.probe().run().upgrades[game::Upgrade::QUICK] = c.quick;
    f.probe().run().upgrades[game::Upgrade::TRAP] = c.trap;
    f.probe().run().upgrades[game::Upgrade::SHOCK] = c.shock;
    f.cheese()->hp = c.hp;
    // With four eligible upgrades and three places the offer can differ from call to call, so the
    // rules are checked over many draws.
    for (int draw = 0; draw < 20; ++draw) {
      std::vector<game::UpgradeOption> opts = f.probe().upgrades().options();
      // At most three cards, and fewer when less is eligible: two left give two cards, none left
      // gives an empty offer.
      EXPECT_EQ(opts.size(), std::min<size_t>(3, c.eligible.size()));
      for (size_t i = 0; i < opts.size(); ++i) {
        EXPECT_NE(std::find(c.eligible.begin(), c.eligible.end(), opts[i].id), c.eligible.end());
        for (size_t j = 0; j < i; ++j) EXPECT_NE(opts[i].id, opts[j].id);
        // A card carries the level already owned, not the one it would lead to; FRESH reports 0.
        EXPECT_EQ(opts[i].level,
                  opts[i].id == Upgrade::FRESH ? 0 : int(f.probe().run().upgrades[opts[i].id]));
      }
    }
  }
}

// With every level at its top and the cheese still whole there is nothing to offer. The flow still
// passes through CARDS for the usual wait, then starts wave 2 without showing any cards.
TEST(Upgrades, AllMaxedGoesStraightToTheNextWave) {
  Flow f;
  f.main->start_game();
  for (auto id : {Upgrade::BIG, Upgrade::QUICK}) f.probe().run().upgrades[id] = 4;
  f.probe().run().upgrades[game::Upgrade::TRAP] = 5;
  f.probe().run().upgrades[game::Upgrade::SHOCK] = 3;
  f.probe().waves().to_spawn.clear();
  f.step();
  ASSERT_EQ(f.probe().stage().gs, GS::CARDS);
  f.run(1.75);
  EXPECT_EQ(f.probe().stage().gs, GS::PLAY);
  EXPECT_EQ(f.probe().run().wave, 2);
  EXPECT_FALSE(f.hud()->cards_root->visible);
}

TEST(Upgrades, PicksApplyAndStrayPicksAreIgnored) {
  Flow f;
  f.main->start_game();
  // Each pick returns to PLAY, so CARDS is set again every time. The radius grows from 0.45 to
  // 0.54, 0.648, 0.7776 and 0.93312.
  for (int i = 0; i < 4; ++i) {
    f.probe().stage().gs = GS::CARDS;
    f.probe().upgrades().on_upgrade(game::Upgrade::BIG);
  }
  EXPECT_NEAR(f.probe().stage().slipper->radius, 0.93312, 1e-12);
  EXPECT_TRUE(f.game.has_ach("fully_loaded"));
  int64_t wave = f.probe().run().wave;
  f.probe().upgrades().on_upgrade(game::Upgrade::QUICK);  // in PLAY: a stray call
  EXPECT_EQ(f.probe().run().wave, wave);
  EXPECT_EQ(f.probe().run().upgrades[game::Upgrade::QUICK], 0);
  f.probe().stage().gs = GS::CARDS;

  // Low enough that the gain is not cut off at full health: 40 and the 35 added make 75.
  f.cheese()->hp = 40;
  f.probe().upgrades().on_upgrade(game::Upgrade::FRESH);
  EXPECT_NEAR(f.cheese()->hp, 75, 1e-9);
}

TEST(Traps, TheFifthByCardUnlocksButRestoredOnesDoNot) {
  Flow f;
  f.main->start_game();
  // Five picks by card are the way to the achievement; the second half of the test gets the same
  // five traps from a stored run and must not earn it.
  for (int i = 0; i < 5; ++i) {
    f.probe().stage().gs = GS::CARDS;
    f.probe().upgrades().on_upgrade(game::Upgrade::TRAP);
  }
  EXPECT_EQ(f.probe().upgrades().traps.size(), 5u);
  EXPECT_TRUE(f.game.has_ach("trap_house"));
  for (size_t i = 0; i < f.probe().upgrades().traps.size(); ++i) {
    Vec3 a = f.probe().upgrades().traps[i].node->position();
    // Distances are measured flat on the table. The traps keep more than 2.2 from the centre and
    // at least 1.0 from one another, so two never share a spot.
    EXPECT_GT(std::hypot(a.x, a.z), 2.2);
    for (size_t j = 0; j < i; ++j) {
      Vec3 b = f.probe().upgrades().traps[j].node->position();
      EXPECT_GE(std::hypot(a.x - b.x, a.z - b.z), 1.0);
    }
  }

  Flow restored;
  restored.game.run = {{"wave", 4}, {"upgrades", {{"trap", 5}}}};
  restored.probe().on_play();
  EXPECT_EQ(restored.probe().upgrades().traps.size(), 5u);
  EXPECT_FALSE(restored.game.has_ach("trap_house"));
}

TEST(Traps, CatchOneMouseAFrameThenRest) {
  struct Case {
    const char* what;
    Mouse::S state;
    bool caught;
  } cases[] = {{"hopping", Mouse::S::HOP, false},
               {"stunned", Mouse::S::STUN, true},
               {"running", Mouse::S::RUN, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flow f;
    f.main->start_game();
    f.probe().waves().to_spawn.clear();
    f.probe().stage().gs = GS::CARDS;
    f.probe().upgrades().on_upgrade(game::Upgrade::TRAP);
    // The pick has started the next wave and filled the list again, so it is emptied a second
    // time.
    f.probe().waves().to_spawn.clear();
    Vec3 at = f.probe().upgrades().traps[0].node->position();
    Mouse* m = f.mouse_at(game::Kind::RAT, at);
    m->state = c.state;
    // Gives the stun time left to run, so the mouse is not in that state with its timer at zero.
    if (c.state == Mouse::S::STUN) m->stun_t = 5;
    int64_t score = f.probe().run().score;
    // Called directly with no time passing, so neither the mouse nor any timer moves and the
    // mouse's state alone decides.
    f.probe().upgrades().update_traps(0.0);
    EXPECT_EQ(!m->alive(), c.caught);
    EXPECT_EQ(f.probe().run().score - score, c.caught ? 30 : 0) << "a rat's points, no multiplier";
  }

  // Two mice at one trap: the earlier one now, the other one after the 5 s rest.
  Flow f;
  f.main->start_game();
  f.probe().stage().gs = GS::CARDS;
  f.probe().upgrades().on_upgrade(game::Upgrade::TRAP);
  Vec3 at = f.probe().upgrades().traps[0].node->position();
  Mouse* first = f.mouse_at(game::Kind::GREY, at);
  // Within reach of the same trap as the first, so it escapes only because a trap takes one mouse
  // at a time.
  Mouse* second = f.mouse_at(game::Kind::GREY, at + Vec3{0.05, 0, 0});
  f.probe().upgrades().update_traps(0.0);
  EXPECT_FALSE(first->alive());
  EXPECT_TRUE(second->alive());
  // 4.9 of the 5 s leaves 0.1, and the 0.2 that follows uses it up. That call only sets the trap
  // again; the catch comes with the next one, even though no time passes in it.
  f.probe().upgrades().update_traps(4.9);
  f.probe().upgrades().update_traps(0.2);  // set again: catches nothing this frame
  EXPECT_TRUE(second->alive());
  f.probe().upgrades().update_traps(0.0);
  EXPECT_FALSE(second->alive());
}

// Traps go on working at the game over, but neither the score nor the lifetime kill count may
// change there.
TEST(Traps, AfterTheLossTheyCatchForNoPoints) {
  Flow f;
  f.main->start_game();
  f.probe().stage().gs = GS::CARDS;
  f.probe().upgrades().on_upgrade(game::Upgrade::TRAP);
  Vec3 at = f.probe().upgrades().traps[0].node->position();
  lose(f);
  ASSERT_EQ(f.probe().stage().gs, GS::OVER);
  Mouse* m = f.mouse_at(game::Kind::GREY, at);
  int64_t score = f.probe().run().score, kills = f.game.totals["kills"];
  f.probe().upgrades().update_traps(0.0);
  EXPECT_FALSE(m->alive());
  EXPECT_EQ(f.probe().run().score, score);
  EXPECT_EQ(f.game.totals["kills"], kills);
}

TEST(Attract, AtMostFiveAliveAndTheCheeseComesBack) {
  Flow f;
  size_t most = 0;
  bool slammed = false;
  // 2400 frames, 40 s of the menu. The slipper is looked at after every frame because a slam is
  // too short to be caught by a single check at the end.
  for (int i = 0; i < 60 * 40; ++i) {
    f.step();
    most = std::max(most, f.main->alive_mice().size());
    slammed = slammed || f.probe().stage().slipper->busy();
  }
  EXPECT_EQ(f.probe().stage().gs, GS::MENU);
  EXPECT_LE(most, 5u);
  // A lower bound as well, so that an empty table cannot pass.
  EXPECT_GE(most, 3u);
  EXPECT_TRUE(slammed);
  EXPECT_EQ(f.probe().run().score, 0);
  EXPECT_EQ(f.game.totals["kills"], 0) << "the attract mode counts no kills";

  // Eaten out in the menu: whole again at once, no game over.
  int id = f.cheese()->new_bite({0.3, 0.4, -0.6}, 0.3);
  // More than a whole cheese, as in lose, but here the state is MENU; the cheese is full again
  // before eat returns.
  f.cheese()->eat(id, 500);
  EXPECT_EQ(f.probe().stage().gs, GS::MENU);
  EXPECT_DOUBLE_EQ(f.cheese()->hp, game::Cheese::MAX_HP);
  EXPECT_FALSE(f.cheese()->gone);
  f.run(1.0);
}

TEST(Flow, MidnightOnlyBeforeFour) {
  struct Case {
    int hour;
    bool unlocked;
  } cases[] = {{0, true}, {3, true}, {4, false}, {23, false}};
  for (const Case& c : cases) {
    Flow f;
    // The flow's clock function reads this field when it is called, so setting it after
    // construction but before start_game is enough.
    f.hour = c.hour;
    f.main->start_game();
    EXPECT_EQ(f.game.has_ach("midnight"), c.unlocked) << c.hour;
  }
}

// Mice taken off the table this frame are gone for every rule at once.
TEST(Flow, MiceRemovedThisFrameAreNotCounted) {
  Flow f;
  f.main->start_game();
  f.probe().stage().gs = GS::CARDS;
  f.probe().upgrades().on_upgrade(game::Upgrade::TRAP);
  Vec3 at = f.probe().upgrades().traps[0].node->position();
  f.mouse_at(game::Kind::GREY, at);
  // A second mouse away from the trap, so the check after the revive covers the whole table.
  f.mouse_at(game::Kind::GREY, {3, 0, 0});
  lose(f);
  ASSERT_EQ(f.probe().stage().gs, GS::OVER);
  f.probe().saved().revive();
  // No frame has been stepped since the revive, so removed mice must already be left out of the
  // list at this point.
  EXPECT_TRUE(f.main->alive_mice().empty());
  int64_t score = f.probe().run().score;
  f.probe().upgrades().update_traps(0.0);
  EXPECT_EQ(f.probe().run().score, score) << "a trap pays nothing for a mouse already removed";
  // Still armed: the trap was not spent on a mouse that no longer counts.
  EXPECT_TRUE(f.probe().upgrades().traps[0].armed);
}
