/*
 * Plans each wave, lets its mice out on time and closes it. start_wave fills to_spawn and
 * spawn_due empties it by the spawn_t clock; once the queue and the table are both empty,
 * wave_cleared pays the bonus and sets a timer that leads to the cards or straight to the next
 * wave.
 */
#include "game/waves.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "game/cheese.h"
#include "game/game.h"
#include "game/hud_port.h"
#include "game/mouse.h"
#include "game/run_snapshot.h"
#include "game/saved_run.h"
#include "game/slams.h"
#include "game/stage.h"
#include "game/text.h"
#include "game/upgrades.h"
#include "game/world.h"

namespace game {

void Waves::start_wave(int64_t n) {
  // The last wave the profile keeps repeats, so a saved run always reads back as it was.
  n = std::min(n, RunSnapshot::MAX_WAVE);
  RunState& run = s.run;
  run.wave = n;
  run.wave_start_score = run.score;
  run.wave_start_kills = run.kills;
  run.wave_start_hp = s.world->cheese->hp;
  s.game().reached(Counter::WAVE, n);
  to_spawn = make_wave(n);
  // Mice gain 3.5% speed a wave up to the cap: wave 13 gives 1.42, and from wave 14 on it is 1.45.
  speed_mult = std::min(1.45, 1.0 + 0.035 * double(n - 1));
  spawn_t = 1.7;
  wave_running = true;
  s.gs = GS::PLAY;
  bool boss = n % 5 == 0;
  s.hud->show_banner(fill(s.game().t("wave_big"), {n}), boss ? s.game().t("boss_wave") : "", 1.1);
  s.play("fanfare", -6);
  if (boss) s.play("alert", -6);
  update_hud();
  s.saved->save_run();
}

// Wave 1 plans 8 mice, and the count stops growing at 70, though a group drawn last may overshoot
// it. The base gap shrinks by a tenth per wave until it reaches 0.26 at wave 18.
std::vector<SpawnEntry> Waves::make_wave(int64_t n) {
  eng::Rng& rng = s.rng;
  int64_t count = std::min<int64_t>(5 + 3 * n, 70);
  double gap = std::max(0.26, 1.45 * std::pow(0.9, double(n - 1)));
  std::vector<SpawnEntry> list;
  int64_t i = 0;
  while (i < count) {
    double a = rng.randf() * eng::TAU;
    if (n >= 3 && rng.randf() < 0.22) {
      int64_t size = rng.randi_range(3, 5);
      Kind kind = pick_kind(n);
      for (int64_t k = 0; k < size; ++k)
        list.push_back({kind, a + rng.randf_range(-0.22, 0.22), 0.16});
      // The group comes out 0.16 s apart; its last mouse carries a longer pause before whatever
      // follows.
      list.back().gap = gap * 1.8;
      i += size;
    } else {
      Kind kind = pick_kind(n);
      list.push_back({kind, a, gap * rng.randf_range(0.7, 1.3)});
      i += 1;
    }
  }
  if (n % 5 == 0) {
    for (int64_t b = 0; b < n / 5; ++b) {
      int64_t l = int64_t(list.size());
      // Kings go in from a third of the way on: with 35 entries at wave 10 they land at 11 and 16.
      // The minimum keeps the place inside the list.
      int64_t at = std::min(l, l / 3 + 4 * b);
      list.insert(list.begin() + at, SpawnEntry{Kind::KING, rng.randf() * eng::TAU, 2.0});
    }
  }
  return list;
}

Kind Waves::pick_kind(int64_t n) {
  eng::Rng& rng = s.rng;
  std::vector<std::pair<Kind, double>> weights = {{Kind::GREY, 1.0}};
  double w = double(n);
  if (n >= 2) weights.push_back({Kind::RUNNER, 0.2 + 0.04 * w});
  if (n >= 3) weights.push_back({Kind::HELMET, 0.15 + 0.03 * w});
  if (n >= 4) weights.push_back({Kind::RAT, 0.1 + 0.03 * w});
  double sum = 0;
  for (const auto& [k, v] : weights) sum += v;
  // Walks the weights until the draw is used up. At wave 4 they are 1, 0.36, 0.27 and 0.22; a draw
  // of 1.3 leaves 0.3 after GREY, so RUNNER is chosen.
  double r = rng.randf() * sum;
  for (const auto& [k, v] : weights) {
    r -= v;
    if (r <= 0) return k;
  }
  return Kind::GREY;
}

void Waves::spawn_due(double dt) {
  spawn_t -= dt;
  while (!to_spawn.empty() && spawn_t <= 0) {
    SpawnEntry e = to_spawn.front();
    to_spawn.erase(to_spawn.begin());
    spawn(e.kind, e.angle);
    // Adding to the clock instead of resetting it keeps the overshoot, so a long frame may release
    // several mice.
    spawn_t += e.gap;
  }
  if (to_spawn.empty() && s.alive_mice().empty() && !s.world->cheese->gone) wave_cleared();
  update_hud();
}

void Waves::wave_cleared() {
  RunState& run = s.run;
  wave_running = false;
  s.gs = GS::CARDS;
  // A click queued as the last mouse died would otherwise slam on its own in the next wave.
  s.slams->queued.reset();
  double hp = s.world->cheese->hp;
  // Whole cheese points times the wave: 72.6 left at wave 4 pays 288.
  int64_t bonus = int64_t(std::floor(std::max(hp, 0.0))) * run.wave;
  run.score += bonus;
  s.slams->score_changed();
  if (run.wave >= 3 && hp >= run.wave_start_hp - 0.001) {
    s.game().unlock(Ach::UNTOUCHED);
    if (run.wave % 5 == 0) s.game().unlock(Ach::BOSS_CLEAN);
  }
  if (hp < 5.0) s.game().unlock(Ach::LAST_CRUMB);
  s.saved->save_run();
  s.saved->submit(false);
  s.hud->show_banner(s.game().t("cleared"), fill(s.game().t("bonus"), {bonus}), 1.0);
  s.play("victory", -6);
  s.owner->tree()->create_timer(
      CARDS_DELAY,
      [this] {
        // The state is checked again because the run may have left the cards during the delay.
        if (s.gs == GS::CARDS) show_cards_or_next(s.run.wave + 1);
      },
      s.owner);
}

void Waves::show_cards_or_next(int64_t next_wave) {
  std::vector<UpgradeOption> opts = s.upgrades->options();
  if (opts.empty())
    start_wave(next_wave);
  else
    s.hud->show_cards(opts);
}

Mouse* Waves::spawn(Kind kind, double angle) {
  auto* m = s.mice_node->add<Mouse>();
  // The callback copies the slams pointer, so s.slams must be wired before the first spawn.
  m->setup(kind, s.world, angle, speed_mult,
           {s.fx, s.services.sfx, [slams = s.slams](Mouse& eater) { slams->on_nibble(eater); }});
  return m;
}

void Waves::update_hud() const {
  s.hud->set_wave(s.run.wave, int64_t(to_spawn.size() + s.alive_mice().size()));
}

// Leaves the flow's state and the mice already out as they are.
void Waves::stop() {
  to_spawn.clear();
  wave_running = false;
}

}  // namespace game
