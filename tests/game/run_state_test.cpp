// The run's state as the profile keeps it (its text, what a snapshot takes and gives back) and
// the achievements' counted rules.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/io/config_file.h"
#include "engine/io/json.h"
#include "game/achievements.h"
#include "game/game.h"
#include "game/run_snapshot.h"

namespace game {
namespace {

RunState busy_run() {
  RunState run;
  run.wave = 7;
  run.score = 5120;
  run.kills = 88;
  run.revives = 1;
  run.secs = 301.5;
  run.upgrades[Upgrade::BIG] = 2;
  run.upgrades[Upgrade::TRAP] = 3;
  run.upgrades[Upgrade::SHOCK] = 1;
  run.stats[Stat::SLAMS] = 140;
  run.stats[Stat::KILLS] = 88;
  run.stats[Stat::COMBO_MAX] = 3;
  run.stats[Stat::BITES] = 41;
  run.wave_start_score = 4000;
  run.wave_start_kills = 70;
  return run;
}

// The text older builds wrote and read: key names and order are the file's.
TEST(SavedRunText, ASnapshotWritesTheKeysInTheFilesOrder) {
  CheeseState cheese;
  cheese.hp = 62.5;
  cheese.bites.push_back({0.1, 0.3, -0.6, 0.19, 0.19, 4});
  struct Case {
    bool cards;
    const char* text;
  } cases[] = {
      // Mid-wave: the wave is played again from its start, so its score and kills are saved.
      {false,
       R"({"wave":7,"cards":false,"score":4000,"kills":70,)"
       R"("cheese":{"bites":[[0.1,0.3,-0.6,0.19,0.19,4.0]],"hp":62.5},)"
       R"("upgrades":{"big":2,"quick":0,"fresh":0,"trap":3,"shock":1},"revives":1,"secs":301.5,)"
       R"("stats":{"slams":140,"hits":0,"kills":88,"combo_max":3,"helmets":0,"trap_kills":0,)"
       R"("bites":41}})"},
      // On the cards: the run as it stands.
      {true,
       R"({"wave":7,"cards":true,"score":5120,"kills":88,)"
       R"("cheese":{"bites":[[0.1,0.3,-0.6,0.19,0.19,4.0]],"hp":62.5},)"
       R"("upgrades":{"big":2,"quick":0,"fresh":0,"trap":3,"shock":1},"revives":1,"secs":301.5,)"
       R"("stats":{"slams":140,"hits":0,"kills":88,"combo_max":3,"helmets":0,"trap_kills":0,)"
       R"("bites":41}})"},
  };
  for (const Case& c : cases) {
    std::string text = eng::dump_json(RunSnapshot::capture(busy_run(), c.cards, cheese).to_json());
    EXPECT_EQ(text, c.text) << "cards " << c.cards;
  }
}

TEST(SavedRunText, RestoreGivesTheRunBackWithLevelsWithinTheirLimits) {
  RunState run = busy_run();
  RunState back;
  RunSnapshot::capture(run, true, {}).restore(back);
  EXPECT_EQ(back.score, run.score);
  EXPECT_EQ(back.kills, run.kills);
  EXPECT_EQ(back.revives, run.revives);
  EXPECT_EQ(back.secs, run.secs);
  EXPECT_EQ(back.upgrades, run.upgrades);
  EXPECT_EQ(back.stats, run.stats);

  // A hand-edited file: levels past their limits, a newer game's upgrade and tally, a bad type.
  RunSnapshot r = RunSnapshot::from_json(
      *eng::parse_json(R"({"upgrades": {"big": 9, "quick": 4, "trap": 99, "shock": -2,
                          "wings": 3, "fresh": 12}, "stats": {"hits": "many", "naps": 5,
                          "kills": 1e12}})"));
  r.restore(back);
  EXPECT_EQ(back.upgrades[Upgrade::BIG], 4);
  EXPECT_EQ(back.upgrades[Upgrade::QUICK], 4);
  EXPECT_EQ(back.upgrades[Upgrade::TRAP], 5);
  EXPECT_EQ(back.upgrades[Upgrade::SHOCK], 0);
  EXPECT_EQ(back.upgrades[Upgrade::FRESH], 12);  // no limit of its own
  EXPECT_EQ(back.stats[Stat::HITS], 0);
  EXPECT_EQ(back.stats[Stat::KILLS], RunSnapshot::MAX_COUNT);
}

class AchievementRules : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.unix = 1800000000;
    eng::set_clock(&clock_);
    game_.achievement.connect([this](std::string id) { unlocked_.push_back(id); });
  }
  void TearDown() override { eng::set_clock(nullptr); }

  eng::FixedClock clock_;
  Game game_;  // no file: nothing is written
  std::vector<std::string> unlocked_;
};

TEST_F(AchievementRules, ACounterUnlocksEveryRuleItReachesInTheTablesOrderOnce) {
  using Ids = std::vector<std::string>;
  struct Case {
    Counter counter;
    int64_t value;
    Ids want;  // new unlocks, in order
  } cases[] = {
      {Counter::KILLS, 0, {}},
      {Counter::KILLS, 99, {"first_squash"}},
      {Counter::KILLS, 100, {"mice100"}},
      {Counter::KILLS, 20000, {"mice1000", "mice10000"}},
      {Counter::COMBO, 1, {}},
      {Counter::COMBO, 3, {"double", "triple"}},
      {Counter::COMBO, 9, {"mega", "penta"}},
      {Counter::WAVE, 25, {"wave5", "wave10", "wave20"}},
      {Counter::SCORE, 9999, {}},
      {Counter::MISS_STREAK, 10, {"whiff"}},
      {Counter::QUICK_LEVEL, 3, {}},
      {Counter::QUICK_LEVEL, 4, {"fully_loaded"}},
      {Counter::BIG_LEVEL, 4, {}},  // either slipper upgrade earns it, once
      {Counter::TRAPS, 4, {}},
      {Counter::TRAPS, 5, {"trap_house"}},
  };
  for (const Case& c : cases) {
    unlocked_.clear();
    game_.reached(c.counter, c.value);
    EXPECT_EQ(unlocked_, c.want) << int(c.counter) << " at " << c.value;
  }
}

TEST_F(AchievementRules, LifetimeTotalsApplyTheirRulesAsTheyGrow) {
  game_.add_total(Total::CHINA, 24);
  EXPECT_FALSE(game_.has_ach(Ach::CHINA_SHOP));
  game_.add_total(Total::CHINA);
  game_.add_total(Total::KINGS, 5);
  game_.add_total(Total::REVIVES, 0);  // a count that did not move reaches nothing new
  EXPECT_EQ(unlocked_, (std::vector<std::string>{"china_shop", "king", "kings5"}));
  EXPECT_EQ(game_.totals["china"], 25);
}

TEST(AchievementTable, RulesOfOneCounterRiseAndEventAchievementsHaveNone) {
  for (size_t i = 0; i < std::size(ACH_RULES); ++i) {
    for (size_t j = i + 1; j < std::size(ACH_RULES); ++j) {
      if (ACH_RULES[i].counter == ACH_RULES[j].counter) {
        EXPECT_LT(ACH_RULES[i].at, ACH_RULES[j].at) << ach_id(ACH_RULES[j].ach);
      }
    }
  }
  // Those earned by an event have no rule; every other has one.
  for (size_t a = 0; a < ACHIEVEMENTS.size(); ++a) {
    bool ruled = false;
    for (const AchRule& rule : ACH_RULES) ruled = ruled || rule.ach == Ach(a);
    bool event = Ach(a) == Ach::UNTOUCHED || Ach(a) == Ach::BOSS_CLEAN ||
                 Ach(a) == Ach::LAST_CRUMB || Ach(a) == Ach::MIDNIGHT || Ach(a) == Ach::TOP10;
    EXPECT_EQ(ruled, !event) << ACHIEVEMENTS[a];
  }
  EXPECT_EQ(find_ach("kings5"), Ach::KINGS5);
  EXPECT_EQ(find_ach("kings"), std::nullopt);
}

TEST(AchievementIds, OnesFromANewerGameAreKeptAndWrittenBack) {
  auto file =
      eng::ConfigFile::from_text("[ach]\nids = {\"double\":7,\"golden_slipper\":9}\n; end\n");
  ASSERT_TRUE(file);
  Game g;
  g.read_profile(*file);
  g.unlock(Ach::WHIFF);
  Game back;
  back.read_profile(g.profile_file());
  EXPECT_EQ(back.ach_ids(), (std::vector<std::string>{"double", "golden_slipper", "whiff"}));
  EXPECT_EQ(back.ach["golden_slipper"], 9);
}

}  // namespace
}  // namespace game
