// The plausibility bounds never refuse a run the game's rules allow: the headless game flow is
// played by two automatic players, one that clears every wave as fast as the rules let it (every
// mouse dies the moment it lands) and one that slams where the most mice stand, revives once and
// plays to the end; every entry they submit must pass.
#include <gtest/gtest.h>

#include "server/plausibility.h"
#include "tests/game/main_fixture.h"

namespace {

using GS = game::Main::GS;
using main_test::Flow;

srv::ScoreRequest as_request(const game::ScoreEntry& e) {
  srv::ScoreRequest q;
  q.score = e.score;
  q.wave = e.wave;
  q.kills = e.kills;
  q.revives = e.revives;
  q.secs = e.secs;
  q.final = e.final;
  return q;
}

void expect_plausible(const std::vector<game::ScoreEntry>& entries) {
  ASSERT_FALSE(entries.empty());
  for (const game::ScoreEntry& e : entries) {
    std::string why;
    EXPECT_TRUE(srv::plausible(as_request(e), why))
        << why << ": score " << e.score << " wave " << e.wave << " kills " << e.kills << " revives "
        << e.revives << " secs " << e.secs;
  }
}

// After a clear: the next wave as soon as the cards would come.
void next_wave(Flow& f) {
  f.run(1.8);
  if (f.probe().stage().gs == GS::CARDS) f.probe().waves().start_wave(f.probe().run().wave + 1);
}

TEST(GameRuns, TheFastestClearsArePlausible) {
  Flow f;
  f.main->start_game();
  while (f.probe().run().wave < 24) {
    ASSERT_TRUE(f.clear_wave(120)) << "wave " << f.probe().run().wave;
    next_wave(f);
  }
  expect_plausible(f.net.entries);
  const game::ScoreEntry& last = f.net.entries.back();
  EXPECT_GE(last.wave, 23);
  std::printf("fastest clears: wave %lld cleared after %lld s of play\n",
              static_cast<long long>(last.wave), static_cast<long long>(last.secs));
}

// Slams at the landed mouse with the most others within the slipper's reach.
bool slam_best(Flow& f) {
  if (f.probe().stage().gs != GS::PLAY || f.probe().slams().cooldown > 0 ||
      f.probe().stage().slipper->busy())
    return false;
  const auto mice = f.main->alive_mice();
  const game::Mouse* best = nullptr;
  int best_n = 0;
  for (const game::Mouse* m : mice) {
    if (m->state == game::Mouse::S::HOP) continue;
    int n = 0;
    for (const game::Mouse* o : mice) {
      const eng::Vec3 d = o->position() - m->position();
      if (o->state != game::Mouse::S::HOP && d.x * d.x + d.z * d.z < 0.25) ++n;
    }
    if (n > best_n) best = m, best_n = n;
  }
  if (!best) return false;
  f.click_at(best->position());
  return true;
}

TEST(GameRuns, ASlammingPlayerWithARevivePlayedToTheEndIsPlausible) {
  Flow f;
  f.main->start_game();
  int losses = 0;
  for (double t = 0; t < 1500 && losses < 2; t += Flow::DT) {
    slam_best(f);
    f.step();
    if (f.probe().stage().gs == GS::CARDS) next_wave(f);
    if (f.probe().stage().gs == GS::OVER) {
      ++losses;
      f.run(2.0);
      f.probe().saved().on_revive_pressed();  // the free revive, from wave 3 on
    }
  }
  expect_plausible(f.net.entries);
  const game::ScoreEntry& last = f.net.entries.back();
  EXPECT_GT(last.kills, 20);
  std::printf("slamming player: score %lld at wave %lld, %lld kills, %lld revives, %lld s\n",
              static_cast<long long>(last.score), static_cast<long long>(last.wave),
              static_cast<long long>(last.kills), static_cast<long long>(last.revives),
              static_cast<long long>(last.secs));
}

}  // namespace
