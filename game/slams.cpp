/*
 * Turns clicks into slams and landings into hits, sounds and score. click either calls slam at
 * once or stores the pick in queued, which fire_queued releases when slipper and cooldown allow.
 * slam keeps its pick in slam_pick until on_impact uses it to find the mice struck. on_impact
 * settles the hits first and scores them afterwards, since the points depend on the number of
 * kills.
 */
#include "game/slams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/fx.h"
#include "game/game.h"
#include "game/hud_port.h"
#include "game/mouse.h"
#include "game/sfx.h"
#include "game/slipper.h"
#include "game/stage.h"
#include "game/text.h"
#include "game/waves.h"

namespace game {

void Slams::tick(double dt) {
  // Both timers may run below zero; they are compared with zero and set afresh when used.
  nibble_snd_t -= dt;
  cooldown -= dt;
}

void Slams::fire_queued() {
  if (queued && !s.slipper->busy() && cooldown <= 0 && s.gs == GS::PLAY) slam(*queued);
}

void Slams::click(const PickResult& p) {
  if (s.slipper->busy() || cooldown > 0) {
    // There is one place in the queue, so a later click replaces an earlier one.
    queued = p;
    return;
  }
  slam(p);
}

void Slams::slam(const PickResult& p) {
  RunState& run = s.run;
  slam_pick = p;
  s.slipper->slam(p.pos, p.on);
  // Each QUICK level cuts the cooldown by a fifth: 0.36 s becomes 0.288 s, then about 0.23 s.
  cooldown = BASE_COOLDOWN * std::pow(0.8, double(run.upgrades[Upgrade::QUICK]));
  // p may refer to the value inside queued, as it does from fire_queued, so the reset has to come
  // after the last use of p.
  queued.reset();
  if (s.gs == GS::PLAY) ++run.stats[Stat::SLAMS];
}

bool Slams::under(const Mouse& m, const std::vector<eng::Vec3>& refs, double reach) const {
  // The nearest reference point counts. The comparison is strict, so a reach of 0 catches no
  // mouse, which is how a missing shockwave stuns none.
  double d = 1e18;
  for (const auto& r : refs) d = std::min(d, plane_distance(m.position(), r));
  return d < reach;
}

void Slams::print_impact(eng::Vec3 pos, Surface on, size_t hits) const {
  double nearest = 99;
  for (Mouse* m : s.alive_mice()) nearest = std::min(nearest, plane_distance(m->position(), pos));
  std::fprintf(s.dbg_out, "AUTOTEST impact (%.2f, %.2f, %.2f) on=%s nearest=%.2f hits=%d\n", pos.x,
               pos.y, pos.z, surface_name(on), nearest, int(hits));
  std::fflush(s.dbg_out);
}

void Slams::on_impact(eng::Vec3 pos, Surface on) {
  RunState& run = s.run;
  const double radius = s.slipper->radius;
  s.world->add_shake(0.14);
  s.fx->dust_ring(pos, radius);
  s.fx->impact_flash(pos, radius);
  if (s.gs == GS::PLAY) {
    if (on == Surface::PROP) s.game().add_total(Total::CHINA);
    if (on == Surface::CHEESE) s.game().add_total(Total::CHEESE_SLAPS);
  }
  if (on == Surface::PLATE) {
    s.play(s.rng.randi_range(0, 1) ? "plate_1" : "plate_0", -4, s.rng.randf_range(0.9, 1.05));
  } else if (on == Surface::PROP) {
    s.play(s.rng.randi_range(0, 1) ? "plate_1" : "plate_0", -2, s.rng.randf_range(0.7, 0.85));
  } else if (on == Surface::CHEESE) {
    s.play("soft", -2, 0.8);
    s.fx->crumb_burst(pos + eng::Vec3{0, 0.03, 0}, 6);
  } else if (s.services.sfx) {
    s.services.sfx->thud();
  }
  int64_t shock_level = run.upgrades[Upgrade::SHOCK];
  // Level 1 reaches 2.25 times the slipper's radius and level 2 reaches 2.7 times.
  double shock = shock_level > 0 ? radius * (1.8 + 0.45 * double(shock_level)) : 0.0;
  std::vector<eng::Vec3> refs = {pos, pos};
  // On the cheese or a prop, the pick's ground point is tested beside the landing point, and a
  // mouse near either is struck. Elsewhere both entries are the same point.
  if (on == Surface::CHEESE || on == Surface::PROP) refs[0] = slam_pick ? slam_pick->ground : pos;
  slam_pick.reset();

  std::vector<Mouse*> hit_list, stun_list;
  for (Mouse* m : s.alive_mice()) {
    // The direct hit is tested first, so a mouse goes into one list at most and is not stunned on
    // top of a hit.
    if (under(*m, refs, radius + 0.6 * m->radius))
      hit_list.push_back(m);
    else if (under(*m, refs, shock))
      stun_list.push_back(m);
  }
  if (s.game().flag("dbg3")) print_impact(pos, on, hit_list.size());

  std::vector<Hit> results;
  int64_t n_kills = 0;
  // results runs parallel to hit_list, and the scoring loop relies on equal indices. This pass
  // must finish first because the multiplier needs the final n_kills.
  for (Mouse* m : hit_list) {
    results.push_back(m->hit(pos));
    if (results.back() == Hit::KILL) ++n_kills;
  }
  if (!hit_list.empty()) {
    s.play_var("squish", -2, 0.1);
    static const char* const SQUEAKS[] = {"squeak0", "squeak1", "squeak2"};
    s.play_var(SQUEAKS[s.rng.randi_range(0, 2)], -6, 0.2);
  }
  for (Mouse* m : stun_list) m->hit(pos, true);
  if (shock > 0) s.fx->dust_ring(pos, shock, {1.0, 0.9, 0.5, 0.45});
  // Outside play a slam still sounds and hits mice, but the score, statistics and miss streak stay
  // untouched.
  if (s.gs != GS::PLAY) return;

  run.stats[Stat::HITS] += int64_t(hit_list.size());
  // A slam that merely stuns is not a miss and ends the streak too.
  if (hit_list.empty() && stun_list.empty()) {
    s.game().reached(Counter::MISS_STREAK, ++miss_streak);
  } else {
    miss_streak = 0;
  }
  // Three kills worth 10 points each score 30 apiece, 90 together.
  int64_t mult = std::max<int64_t>(n_kills, 1);
  for (size_t i = 0; i < hit_list.size(); ++i) {
    Mouse& m = *hit_list[i];
    if (results[i] == Hit::KILL) {
      int64_t points = int64_t(m.k ? m.k->score : 0) * mult;
      run.score += points;
      count_kill(m);
      s.fx->float_text(m.position(), fill("+%d", {points}), {1, 0.95, 0.6}, 56);
    } else if (results[i] == Hit::HELMET) {
      s.play("clang", -4);
      ++run.stats[Stat::HELMETS];
      s.game().add_total(Total::HELMETS);
      s.fx->float_text(m.position(), s.game().t("helmet_off"), {1, 0.85, 0.3}, 48);
    }
  }
  if (n_kills >= 2) {
    const char* key = n_kills == 2 ? "double" : n_kills == 3 ? "triple" : "mega";
    s.fx->float_text(pos + eng::Vec3{0, 0.5, 0}, s.game().t(key), {1.0, 0.55, 0.2}, 80, 1.3);
    // The pitch climbs with the combo: 1.2 for two kills, 1.3 for three.
    s.play("found", -4, 1.0 + 0.1 * double(n_kills));
    s.world->add_shake(0.1);
    run.stats[Stat::COMBO_MAX] = std::max(run.stats[Stat::COMBO_MAX], n_kills);
    s.game().reached(Counter::COMBO, n_kills);
  }
  if (n_kills > 0) score_changed();
  s.waves->update_hud();
}

void Slams::count_kill(Mouse& m) {
  RunState& run = s.run;
  ++run.kills;
  ++run.stats[Stat::KILLS];
  s.game().add_total(Total::KILLS);
  if (m.kind == Kind::KING) s.game().add_total(Total::KINGS);
}

void Slams::score_changed() {
  RunState& run = s.run;
  s.hud->set_score(run.score);
  s.game().reached(Counter::SCORE, run.score);
}

void Slams::on_nibble(Mouse& m) {
  RunState& run = s.run;
  ++run.stats[Stat::BITES];
  if (s.fx)
    s.fx->crumb_burst(m.mouth_point(m.position().y + 0.1 * m.sc), 2, {1.0, 0.85, 0.45}, 0.5);
  // The timer is shared by the mice, so many bites at once make at most one sound per 0.09 s,
  // while each bite is counted.
  if (nibble_snd_t <= 0) {
    nibble_snd_t = 0.09;
    s.play_var("nibble", -8, 0.2);
  }
}

}  // namespace game
