// Waves: the drawn lists, their schedule, the clear with its bonus and cards, the loss, and the
// revive, on the whole headless game flow.
#include <gtest/gtest.h>

#include <cmath>

#include "game/run_snapshot.h"
#include "tests/game/main_fixture.h"

using game::Main;
using GS = game::Main::GS;
using main_test::Flow;

namespace {

// Each comparison adds 0 or 1. Kings are counted apart because the expected counts below cover
// only the other mice.
int kings_in(const std::vector<game::SpawnEntry>& list) {
  int n = 0;
  for (const auto& e : list) n += e.kind == game::Kind::KING;
  return n;
}

// Eats the whole cheese through its own bites, as the mice would.
void eat_all(game::Cheese& cheese) {
  // The amount is one more than all the health left, so a single call finishes the cheese whatever
  // its state. Callers read the game state straight afterwards, so the loss has to be handled
  // inside this call and not on a later frame.
  int id = cheese.new_bite({0.3, 0.4, -0.6}, 0.3);
  cheese.eat(id, cheese.hp + 1);
}

}  // namespace

TEST(Waves, ListsFollowTheirRulesOverManySeeds) {
  Flow f;
  struct Case {
    // The count column leaves the kings out. Its values fit 5 + 3 * wave with a ceiling of 70:
    // wave 10 gives 35, while wave 25 would give 80 and stays at 70. Kings come on multiples of
    // five, one more each time, so wave 25 has five and wave 26 none.
    int wave, kings, count;
  } cases[] = {{1, 0, 8},   {2, 0, 11},  {4, 0, 17}, {5, 1, 20},
               {10, 2, 35}, {25, 5, 70}, {26, 0, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wave);
    for (uint64_t seed = 1; seed <= 60; ++seed) {
      // Reseeding before each list ties a failure to one wave and one seed, whatever was drawn
      // earlier.
      f.probe().stage().rng.seed_with(seed);
      std::vector<game::SpawnEntry> list = f.probe().waves().make_wave(c.wave);
      EXPECT_EQ(kings_in(list), c.kings);
      int others = int(list.size()) - c.kings;
      // A pack is added whole. One of five mice begun with a single place left overruns the count
      // by four.
      EXPECT_GE(others, c.count);
      EXPECT_LE(others, c.count + 4) << "a pack may run four past the count";
      for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].kind == game::Kind::KING) {
          EXPECT_DOUBLE_EQ(list[i].gap, 2.0);
        }
        if (c.wave <= 2) {
          // For wave 2 the expected value is the entry's own kind, so only wave 1 is held to greys
          // here.
          EXPECT_EQ(list[i].kind, c.wave == 1 ? game::Kind::GREY : list[i].kind);
          EXPECT_NE(list[i].gap, 0.16) << "no packs before wave 3";
        }
        if (c.wave == 1) {
          // Wave 1's base gap is 1.45 s, spread by 30 % either way: 1.45 * 0.7 = 1.015 and 1.45 *
          // 1.3 = 1.885.
          EXPECT_GE(list[i].gap, 1.015 - 1e-9);
          EXPECT_LE(list[i].gap, 1.885 + 1e-9);
        }
      }
    }
  }
}

TEST(Waves, PacksComeCloseTogetherAndRestAfter) {
  Flow f;
  int packs = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    f.probe().stage().rng.seed_with(seed);
    std::vector<game::SpawnEntry> list = f.probe().waves().make_wave(8);
    // The base gap shrinks by a tenth per wave, so wave 8 has seven reductions: about 0.694 s, and
    // a rest after a pack of about 1.25 s.
    double gap = 1.45 * std::pow(0.9, 7);
    for (size_t i = 0; i < list.size();) {
      // Each mouse of a pack but the last is followed by a gap of exactly 0.16. A pack of three
      // therefore shows two such gaps, j stops at i + 2, and the size is j - i + 1.
      size_t j = i;
      while (j < list.size() && list[j].gap == 0.16) ++j;
      if (j == i) {
        ++i;
        continue;
      }
      // Entries i..j: one pack; the last one carries the rest after the pack.
      ASSERT_LT(j, list.size());
      ++packs;
      EXPECT_GE(j - i + 1, 3u);
      EXPECT_LE(j - i + 1, 5u);
      EXPECT_NEAR(list[j].gap, gap * 1.8, 1e-12);
      for (size_t k = i; k <= j; ++k) {
        EXPECT_EQ(list[k].kind, list[i].kind);
        // The spread is measured from the pack's first mouse, not between neighbours.
        EXPECT_LE(std::abs(list[k].angle - list[i].angle), 0.44 + 1e-9);
      }
      i = j + 1;
    }
  }
  // Without packs the checks inside the loop would never run, and the test would pass having shown
  // nothing.
  EXPECT_GT(packs, 10);
}

TEST(Waves, SpeedAndKindChancesGrowWithTheWave) {
  Flow f;
  struct Case {
    // The speeds follow 1 + 0.035 * (wave - 1) up to a ceiling of 1.45. Wave 13 gives 1.42; wave
    // 14 would give 1.455 and is cut to 1.45.
    int wave;
    double speed;
  } cases[] = {{1, 1.0}, {2, 1.035}, {5, 1.14}, {10, 1.315}, {13, 1.42}, {14, 1.45}, {40, 1.45}};
  for (const Case& c : cases) {
    f.probe().stage().gs = GS::PLAY;
    f.probe().waves().start_wave(c.wave);
    EXPECT_NEAR(f.probe().waves().speed_mult, c.speed, 1e-9) << c.wave;
  }
  // Wave 4's chances: grey 0.541, runner 0.195, helmet 0.146, rat 0.119.
  std::map<game::Kind, int> seen;
  // With this many draws a share's standard deviation is at most 0.0025, so the 0.015 tolerance
  // leaves six of them and chance hardly ever fails the test.
  const int n = 40000;
  for (int i = 0; i < n; ++i) ++seen[f.probe().waves().pick_kind(4)];
  EXPECT_NEAR(seen[game::Kind::GREY] / double(n), 0.541, 0.015);
  EXPECT_NEAR(seen[game::Kind::RUNNER] / double(n), 0.195, 0.015);
  EXPECT_NEAR(seen[game::Kind::HELMET] / double(n), 0.146, 0.015);
  EXPECT_NEAR(seen[game::Kind::RAT] / double(n), 0.119, 0.015);
  // count() is used because indexing the map would itself insert the missing kind.
  EXPECT_EQ(seen.count(game::Kind::KING), 0u);
}

TEST(Waves, WaveAchievementsComeWhenTheWaveStarts) {
  Flow f;
  f.probe().stage().gs = GS::PLAY;
  // Jumping straight to wave 12 must still grant both milestones passed on the way, so they can't
  // depend on a wave number being hit exactly.
  f.probe().waves().start_wave(12);
  EXPECT_TRUE(f.game.has_ach("wave5"));
  EXPECT_TRUE(f.game.has_ach("wave10"));
  EXPECT_FALSE(f.game.has_ach("wave20"));
}

// The scripted run: a cleared wave, a card, a lost cheese, a revive.
TEST(Waves, ARunFromClearToReviveAndTheSecondLoss) {
  Flow f;
  f.main->start_game();
  ASSERT_EQ(f.probe().stage().gs, GS::PLAY);
  EXPECT_EQ(f.probe().waves().to_spawn.size(), 8u);
  // The two checks stand on either side of 1.7 s, so rounding in the frame times can't tip them.
  f.run(1.68);
  EXPECT_TRUE(f.main->alive_mice().empty()) << "the first mouse comes out 1.7 s after the start";
  f.step(3);
  EXPECT_EQ(f.main->alive_mice().size(), 1u);

  // 1. Wave 1 cleared: cards pending, the bonus paid and saved, the run submitted.
  f.cheese()->hp = 37.9;
  int64_t score_before = f.probe().run().score;
  ASSERT_TRUE(f.clear_wave());
  EXPECT_EQ(f.probe().stage().gs, GS::CARDS);
  // The bonus is the whole part of the cheese's health: 37.9 pays 37.
  EXPECT_EQ(f.probe().run().score, score_before + 37);
  game::RunSnapshot saved = game::RunSnapshot::from_json(f.game.run);
  EXPECT_TRUE(saved.cards);
  EXPECT_EQ(saved.score, f.probe().run().score) << "between waves the bonus is saved";
  ASSERT_EQ(f.net.entries.size(), 1u);
  EXPECT_FALSE(f.net.entries[0].final);
  f.run(1.6);
  EXPECT_FALSE(f.hud()->cards_root->visible);
  f.run(0.15);
  ASSERT_TRUE(f.hud()->cards_root->visible) << "the cards come 1.7 s after the clear";

  // 2. A card, then wave 2.
  std::vector<eng::Button*> cards = f.hud()->card_buttons();
  ASSERT_FALSE(cards.empty());
  // The press takes effect at once: state, wave and panel are checked with no frame in between.
  cards[0]->pressed.emit();
  EXPECT_EQ(f.probe().stage().gs, GS::PLAY);
  EXPECT_EQ(f.probe().run().wave, 2);
  EXPECT_FALSE(f.hud()->cards_root->visible);

  // 3. The cheese eaten at wave 3: the run removed, recorded, submitted as final.
  ASSERT_TRUE(f.clear_wave());
  f.run(1.8);
  // If the game still waits for a card, one is taken. Otherwise it must have moved on by itself,
  // and the wave check below holds both ways to 3.
  if (f.probe().stage().gs == GS::CARDS) {
    std::vector<eng::Button*> next = f.hud()->card_buttons();
    ASSERT_FALSE(next.empty());
    next[0]->pressed.emit();
  }
  ASSERT_EQ(f.probe().run().wave, 3);
  // A known score lets the record, the final submission and the revived run be compared with one
  // number.
  f.probe().run().score = 1234;
  eat_all(*f.cheese());
  EXPECT_EQ(f.probe().stage().gs, GS::OVER);
  EXPECT_TRUE(f.game.run.empty());
  EXPECT_EQ(f.game.best_score, 1234);
  EXPECT_TRUE(f.net.entries.back().final);
  EXPECT_EQ(f.net.entries.back().score, 1234);
  f.run(1.75);
  EXPECT_FALSE(f.hud()->over->visible);
  f.run(0.1);
  ASSERT_TRUE(f.hud()->over->visible) << "the panel comes 1.8 s after the loss";
  ASSERT_EQ(f.probe().saved().revive_mode(), "free");

  // 4. The free revive: same wave and score, a full cheese, the run saved again.
  ASSERT_NE(f.hud()->revive_btn, nullptr);
  f.hud()->revive_btn->pressed.emit();
  EXPECT_EQ(f.probe().stage().gs, GS::PLAY);
  EXPECT_EQ(f.probe().run().wave, 3);
  EXPECT_EQ(f.probe().run().score, 1234);
  EXPECT_EQ(f.probe().run().revives, 1);
  EXPECT_DOUBLE_EQ(f.cheese()->hp, game::Cheese::MAX_HP);
  EXPECT_FALSE(f.game.run.empty());
  EXPECT_TRUE(f.game.has_ach("second_wind"));
  EXPECT_TRUE(f.main->alive_mice().empty()) << "the mice left are puffed away";

  // The second loss offers nothing more.
  eat_all(*f.cheese());
  // The first revive raised the counter to 1, which uses up the free offer.
  EXPECT_EQ(f.probe().saved().revive_mode(), "");
}

TEST(Waves, ClearingGivesItsAchievements) {
  struct Case {
    int wave;
    double start_hp, end_hp;
    bool untouched, boss_clean, last_crumb;
  } cases[] = {
      {2, 100, 100, false, false, false}, {3, 90, 90, true, false, false},
      {5, 60, 60, true, true, false},     {5, 60, 59, false, false, false},
      {4, 20, 4.9, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wave);
    Flow f;
    f.main->start_game();
    // This has to come before start_wave, since the health at the wave's start is what the end is
    // compared with.
    f.cheese()->hp = c.start_hp;
    f.probe().waves().start_wave(c.wave);
    // With nobody left to come and no mouse out yet, the next step finds the wave cleared.
    f.probe().waves().to_spawn.clear();
    f.cheese()->hp = c.end_hp;
    f.step();
    ASSERT_EQ(f.probe().stage().gs, GS::CARDS);
    EXPECT_EQ(f.game.has_ach("untouched"), c.untouched);
    EXPECT_EQ(f.game.has_ach("boss_clean"), c.boss_clean);
    EXPECT_EQ(f.game.has_ach("last_crumb"), c.last_crumb);
  }
}

TEST(Waves, ReviveOffersByWaveAndAdvertisement) {
  struct Case {
    bool ads;
    int wave, revives;
    const char* mode;
  } cases[] = {{false, 2, 0, ""}, {false, 3, 0, "free"}, {false, 3, 1, ""},
               {true, 2, 0, ""},  {true, 3, 0, "ad"},    {true, 9, 4, "ad"}};
  for (const Case& c : cases) {
    Flow f(c.ads);
    f.probe().run().wave = c.wave;
    f.probe().run().revives = c.revives;
    // Without advertisements there is one free revive, from wave 3 on. With them the wave limit is
    // the same, but four earlier revives don't end the offer.
    EXPECT_EQ(f.probe().saved().revive_mode(), c.mode)
        << c.ads << " " << c.wave << " " << c.revives;
  }
}

TEST(Waves, TheFreeReviveStaysUsedAcrossASavedAndContinuedRun) {
  {
    Flow f;
    f.main->start_game();
    f.probe().waves().start_wave(3);
    eat_all(*f.cheese());
    f.run(1.9);
    // The wait before this outlasts the 1.8 s until the panel appears, so the revive is asked for
    // when a player could ask.
    f.probe().saved().on_revive_pressed();
    ASSERT_EQ(f.probe().run().revives, 1);
    f.main->to_menu();  // saves
  }
  Flow again(false, {}, true);
  // Without a stored run the check on the revive counter would say nothing about continuing.
  ASSERT_FALSE(again.game.run.empty());
  again.probe().on_play();
  EXPECT_EQ(again.probe().run().revives, 1);
  eat_all(*again.cheese());
  EXPECT_EQ(again.probe().saved().revive_mode(), "");
}

TEST(Waves, LateRewardsAndRankRepliesAreDropped) {
  Flow f(true);
  f.main->start_game();
  f.probe().waves().start_wave(4);
  eat_all(*f.cheese());
  // The final reply before the panel exists is kept for it.
  eng::Json ranks = {{"day", {{"rank", 3}}}, {"all", {{"rank", 40}}}};
  f.net.answer_last(true, ranks);
  EXPECT_EQ(f.probe().saved().ranks, ranks);
  f.run(1.9);
  f.probe().saved().on_revive_pressed();
  // The video is left unfinished: its reward callback stays pending while the player goes to the
  // menu and starts another run.
  ASSERT_TRUE(f.ad_ads.reward);
  f.main->to_menu();
  f.main->start_game();
  f.probe().waves().start_wave(3);
  eat_all(*f.cheese());  // a new game over, waiting for its own video
  f.ad_ads.grant();      // the first game over's reward, long after
  EXPECT_EQ(f.probe().stage().gs, GS::OVER) << "a reward from an earlier game over revives nothing";
  // Were the reward not tied to the game over that asked for it, the counter would now be 1 and
  // play would have resumed.
  EXPECT_EQ(f.probe().run().revives, 0);
}

TEST(Waves, AReplyFromAnEarlierGameOverDoesNotFillThisOne) {
  Flow f;
  f.main->start_game();
  f.probe().waves().start_wave(3);
  eat_all(*f.cheese());
  // The callback is copied out before pop_back destroys the stored one, so it can be called after
  // the second loss.
  auto old_reply = f.net.held.back();
  f.net.held.pop_back();
  f.run(1.9);
  f.probe().saved().on_revive_pressed();
  eat_all(*f.cheese());  // the second game over
  old_reply(true, {{"day", {{"rank", 1}}}, {"all", {{"rank", 1}}}});
  // An accepted old reply would show ranks from the first loss on the second loss's panel.
  EXPECT_TRUE(f.probe().saved().ranks.empty());
}
