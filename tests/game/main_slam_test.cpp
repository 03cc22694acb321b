// Slams: clicks and the queue, what a landing hits and stuns, points with the combo multiplier,
// the miss streak, and the diagnostic line.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/main_fixture.h"

using eng::Vec3;
using game::Main;
using game::Mouse;
using GS = game::Main::GS;
using main_test::Flow;

namespace {

// A game in play with nothing scheduled, so only the test's own mice are on the table.
struct Board : Flow {
  explicit Board(std::vector<std::string> args = {}) : Flow(false, std::move(args)) {
    main->start_game();
    // One mouse still to come, far off, keeps the wave from clearing.
    probe().waves().to_spawn = {{game::Kind::GREY, 0.0, 1.0}};
    // A spawn time far beyond any test's length keeps the remaining mouse from ever coming out.
    probe().waves().spawn_t = 1e9;
  }
  // Slams at p on the given surface and waits for the landing.
  void slam(Vec3 p, game::Surface on = game::Surface::TABLE, Vec3 ground = {}) {
    // On the cheese or a prop the point that was hit lies above the table, so the caller gives the
    // ground point separately; elsewhere the two are the same.
    Vec3 g = on == game::Surface::CHEESE || on == game::Surface::PROP ? ground : p;
    probe().slams().slam(game::PickResult{p, on, g});
    // Rounds to 5 frames, enough for the slipper to land.
    run(0.09);
  }
  // Sees only sounds still playing, so it has to be asked soon after the landing.
  bool has_pitch(const std::string& name, double pitch) const {
    auto p = playing(name);
    return std::any_of(p.begin(), p.end(), [&](double v) { return std::abs(v - pitch) < 1e-6; });
  }
};

}  // namespace

// A grey is worth 10 and the sum is multiplied by the number killed at once: three give 30 * 3 =
// 90, five give 50 * 5 = 250. The sound rises by 0.1 per mouse, from 1.2 for two to 1.5 for five.
TEST(Slams, CombosMultiplyAndUnlock) {
  struct Case {
    int greys;
    int64_t score;
    double found_pitch;  // 0: no combo
    std::vector<const char*> unlocked, not_unlocked;
  } cases[] = {
      {1, 10, 0, {"first_squash"}, {"double"}},
      {2, 40, 1.2, {"double"}, {"triple"}},
      {3, 90, 1.3, {"double", "triple"}, {"mega"}},
      {5, 250, 1.5, {"double", "triple", "mega", "penta"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.greys);
    Board b;
    // Around the slam point, apart enough that crowding does not push them out of reach.
    for (int i = 0; i < c.greys; ++i) {
      double a = eng::TAU * i / c.greys;
      double r = c.greys == 1 ? 0.0 : 0.3;
      b.mouse_at(game::Kind::GREY, {3.0 + r * std::cos(a), 0, r * std::sin(a)});
    }
    b.slam({3, 0, 0});
    EXPECT_EQ(b.probe().run().score, c.score);
    EXPECT_EQ(b.probe().run().kills, c.greys);
    // A single kill is not a combo and leaves the record at 0, not 1.
    EXPECT_EQ(b.probe().run().stats[game::Stat::COMBO_MAX], c.greys >= 2 ? c.greys : 0);
    if (c.found_pitch > 0) {
      EXPECT_TRUE(b.has_pitch("found", c.found_pitch));
    } else {
      // 1.1 is what the same rule would give for a combo of one.
      EXPECT_FALSE(b.has_pitch("found", 1.1));
    }
    for (const char* id : c.unlocked) EXPECT_TRUE(b.game.has_ach(id)) << id;
    for (const char* id : c.not_unlocked) EXPECT_FALSE(b.game.has_ach(id)) << id;
  }
}

TEST(Slams, AKillAndAHelmetMakeNoCombo) {
  Board b;
  b.mouse_at(game::Kind::GREY, {3, 0, 0});
  Mouse* helmeted = b.mouse_at(game::Kind::HELMET, {3.1, 0, 0.1});
  // Midway between the two mice, about 0.07 from each, so both are hit. The helmet survives, and
  // the score of 10 shows that it did not raise the multiplier.
  b.slam({3.05, 0, 0.05});
  EXPECT_EQ(b.probe().run().score, 10);
  EXPECT_TRUE(helmeted->alive());
  EXPECT_EQ(b.probe().run().stats[game::Stat::HELMETS], 1);
  EXPECT_TRUE(b.game.has_ach("clang"));
  EXPECT_FALSE(b.game.has_ach("double"));
}

TEST(Slams, MissesCountUntilSomethingIsTouched) {
  Board b;
  for (int i = 0; i < 9; ++i) {
    b.slam({3, 0, 0});
    // Lets the slam and its 0.36 s cooldown pass before the next one.
    b.run(0.5);
  }
  EXPECT_FALSE(b.game.has_ach("whiff"));
  b.slam({3, 0, 0});
  EXPECT_TRUE(b.game.has_ach("whiff"));
  EXPECT_EQ(b.probe().slams().miss_streak, 10);

  // A shockwave that only stuns is not a miss.
  b.run(0.5);
  b.probe().run().upgrades[game::Upgrade::SHOCK] = 1;
  // 0.9 from the slam point, well outside the slipper's 0.45 radius, so the shockwave alone
  // reaches it. That resets the streak without counting as a hit.
  Mouse* m = b.mouse_at(game::Kind::GREY, {3.9, 0, 0});
  b.slam({3, 0, 0});
  EXPECT_EQ(m->state, Mouse::S::STUN);
  EXPECT_EQ(b.probe().slams().miss_streak, 0);
  EXPECT_EQ(b.probe().run().stats[game::Stat::HITS], 0);
}

TEST(Slams, ASlamOnTheCheeseReachesTheMouseWhereTheRayMeetsThePlate) {
  Board b;
  // About 1.2 away from the point hit on the cheese, measured flat, so the mouse can only die
  // through the ground point passed along with it.
  Vec3 foot{0.6, 0.05, -1.75};
  Mouse* hidden = b.mouse_at(game::Kind::GREY, foot);
  b.slam({0.2, 0.85, -0.6}, game::Surface::CHEESE, foot);
  EXPECT_FALSE(hidden->alive());
  EXPECT_EQ(b.probe().run().score, 10);
  EXPECT_EQ(b.game.totals["cheese_slaps"], 1);
}

TEST(Slams, OutsidePlayTheySquashButScoreNothing) {
  Board b;
  b.probe().stage().gs = GS::CARDS;
  Mouse* m = b.mouse_at(game::Kind::GREY, {3, 0, 0});
  // A prop is slammed so that the china total is put to the test along with the score and the
  // kills.
  b.slam({3, 0, 0}, game::Surface::PROP, {3, 0, 0});
  EXPECT_FALSE(m->alive());
  EXPECT_EQ(b.probe().run().score, 0);
  EXPECT_EQ(b.probe().run().kills, 0);
  EXPECT_EQ(b.probe().run().stats[game::Stat::HITS], 0);
  EXPECT_EQ(b.game.totals["kills"], 0);
  EXPECT_EQ(b.game.totals["china"], 0);
}

TEST(Slams, TheDiagnosticLineComesBeforeTheHits) {
  Board b({"--dbg3"});
  b.mouse_at(game::Kind::GREY, {3.2, 0, 0});
  b.slam({3, 0, 0});
  // Equality with the whole output proves that one landing writes one line. The nearest distance
  // is 3.2 - 3 = 0.20, taken while the mouse was still alive.
  EXPECT_EQ(b.dbg_output(), "AUTOTEST impact (3.00, 0.00, 0.00) on=table nearest=0.20 hits=1\n");
  b.run(0.5);
  b.slam({-3, 0, 0});
  // 99.00 stands in when no mouse is left to measure. The output now holds both lines, hence the
  // search instead of a comparison.
  EXPECT_NE(b.dbg_output().find("nearest=99.00 hits=0"), std::string::npos);
}

TEST(Clicks, OnlyInPlayAndOnlyOnTheTable) {
  Board b;
  Vec3 p{2, 0, 1};
  struct Case {
    const char* what;
    std::function<void(Board&)> before;
  } cases[] = {
      {"menu", [](Board& x) { x.main->to_menu(); }},
      {"paused", [](Board& x) { x.main->set_paused(true); }},
      {"cards", [](Board& x) { x.probe().stage().gs = GS::CARDS; }},
  };
  for (const Case& c : cases) {
    // A new board for every case, so no slam or waiting click is carried over from another.
    Board x;
    c.before(x);
    x.click_at(p);
    EXPECT_EQ(x.probe().run().stats[game::Stat::SLAMS], 0) << c.what;
    EXPECT_FALSE(x.probe().slams().queued) << c.what;
    EXPECT_FALSE(x.probe().stage().slipper->busy()) << c.what;
  }
  // Off the table: dropped, and a waiting click stays.
  b.click_at(p);
  // The click before it has already started a slam, so this one has to wait.
  b.click_at({-2, 0, -1});
  ASSERT_TRUE(b.probe().slams().queued);
  b.main->click({2, 2});  // the window's corner looks at the floor
  ASSERT_TRUE(b.probe().slams().queued);
  EXPECT_NEAR(b.probe().slams().queued->pos.x, -2, 0.01);
}

TEST(Clicks, ThreeClicksDuringOneSlamGiveOneSlamAtTheLast) {
  Board b;
  b.click_at({2, 0, 1});
  EXPECT_EQ(b.probe().run().stats[game::Stat::SLAMS], 1);
  b.step();
  b.click_at({-2, 0, 1});
  b.click_at({1, 0, -2.5});
  b.click_at({-1.5, 0, 2});
  // Three clicks came during the slam and none has started another; each replaced the one waiting
  // before it.
  EXPECT_EQ(b.probe().run().stats[game::Stat::SLAMS], 1);
  ASSERT_TRUE(b.run_until([&] { return b.probe().run().stats[game::Stat::SLAMS] == 2; }, 2.0));
  ASSERT_TRUE(b.probe().slams().slam_pick);
  EXPECT_NEAR(b.probe().slams().slam_pick->pos.x, -1.5, 0.01);
  EXPECT_NEAR(b.probe().slams().slam_pick->pos.z, 2, 0.01);
  // Time enough for a further slam, had one of the earlier clicks been kept.
  b.run(2.0);
  EXPECT_EQ(b.probe().run().stats[game::Stat::SLAMS], 2);
}

// A click still waiting when the last mouse dies must not slam by itself in the next wave.
TEST(Clicks, AClickWaitingAtTheClearIsForgotten) {
  Board b;
  // Drops the board's far-off mouse, so the one placed next is the last and its death clears the
  // wave. It must be on the table before the next frame, or the wave would clear at once.
  b.probe().waves().to_spawn.clear();
  b.mouse_at(game::Kind::GREY, {3, 0, 0});
  b.click_at({3, 0, 0});
  b.step();
  b.click_at({-2, 0, 1});
  ASSERT_TRUE(b.probe().slams().queued);
  ASSERT_TRUE(b.run_until([&] { return b.probe().stage().gs == GS::CARDS; }, 1.0));
  EXPECT_FALSE(b.probe().slams().queued);
  // Takes whichever upgrade is offered first, as it only serves to start the next wave.
  b.probe().upgrades().on_upgrade(b.probe().upgrades().options().at(0).id);
  b.run(1.0);
  EXPECT_EQ(b.probe().run().stats[game::Stat::SLAMS], 1);
}

// Each level multiplies the cooldown by 0.8: 0.36, then 0.288, down to 0.147456 at level 4. It is
// read straight after the click, before any frame can count it down.
TEST(Clicks, TheCooldownFollowsTheQuickLevel) {
  struct Case {
    int level;
    double cooldown;
  } cases[] = {{0, 0.36}, {1, 0.288}, {2, 0.2304}, {3, 0.18432}, {4, 0.147456}};
  for (const Case& c : cases) {
    Board b;
    b.probe().run().upgrades[game::Upgrade::QUICK] = c.level;
    b.click_at({2, 0, 1});
    EXPECT_NEAR(b.probe().slams().cooldown, c.cooldown, 1e-12);
  }
}
