/*
 * Carries a run between memory, the profile's JSON and the game-over panel. During play, tick_play
 * saves snapshots through save_run, and continue_run restores one and hands over to the waves.
 * on_eaten_out closes the run, submits its score and starts the over_t countdown, which tick_over
 * turns into the panel. From there revive can put the same run back into play. s.gs decides which
 * of these steps may act, and over_count ties late callbacks to their own game over.
 */
#include "game/saved_run.h"

#include <algorithm>
#include <cmath>

#include "game/ads.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/game.h"
#include "game/hud_port.h"
#include "game/net.h"
#include "game/run_snapshot.h"
#include "game/slams.h"
#include "game/slipper.h"
#include "game/stage.h"
#include "game/text.h"
#include "game/upgrades.h"
#include "game/waves.h"
#include "game/world.h"

namespace game {

void SavedRun::tick_play(double dt) {
  s.run.secs += dt;
  snap_t += dt;
  if (snap_t > SNAP_EVERY) {
    snap_t = 0;
    save_run();
  }
}

void SavedRun::tick_over(double dt) {
  // A negative over_t means no countdown is running, so the panel is shown once, on the tick that
  // crosses zero.
  if (over_t >= 0) {
    over_t -= dt;
    if (over_t < 0) {
      s.hud->show_over(s.run.score, s.run.wave, new_best, revive_mode(), ranks);
      s.play("defeat", -4);
    }
  }
}

RunSnapshot SavedRun::snapshot() const {
  return RunSnapshot::capture(s.run, s.gs == GS::CARDS, s.world->cheese->get_state());
}

void SavedRun::save_run() {
  RunState& run = s.run;
  // Once on_eaten_out has set OVER, a late save does nothing here, so the finished run cannot
  // refill the emptied profile entry.
  if (s.gs != GS::PLAY && s.gs != GS::CARDS) return;
  if (run.wave < 1 || s.world->cheese->gone) return;
  s.game().run = snapshot().to_json();
  s.game().save();
  ++run_saves;
}

void SavedRun::continue_run() {
  RunState& run = s.run;
  RunSnapshot r = RunSnapshot::from_json(s.game().run);
  r.restore(run);
  // Each BIG level multiplies the radius by 1.2, so two levels give 1.44 times BASE_RADIUS.
  s.slipper->set_radius(Upgrades::BASE_RADIUS * std::pow(1.2, double(run.upgrades[Upgrade::BIG])));
  for (int64_t i = 0; i < run.upgrades[Upgrade::TRAP]; ++i) s.upgrades->add_trap();
  s.world->cheese->set_state(r.cheese);
  s.hud->set_hp_shown(s.world->cheese->hp / Cheese::MAX_HP);
  s.hud->set_score(run.score);
  // A stored wave below 1 is raised to 1, the first wave that save_run accepts.
  int64_t w = std::max<int64_t>(r.wave, 1);
  if (r.cards) {
    run.wave = w;
    s.gs = GS::CARDS;
    s.waves->update_hud();
    // The cards belong to the cleared wave w, so what follows is w + 1: a run saved on the cards
    // of wave 4 goes on to wave 5.
    s.waves->show_cards_or_next(w + 1);
  } else {
    s.gs = GS::PLAY;
    s.waves->start_wave(w);
  }
}

void SavedRun::on_eaten_out() {
  RunState& run = s.run;
  if (s.gs == GS::MENU) {
    s.world->cheese->reset();
    return;
  }
  s.gs = GS::OVER;
  // The count must rise before submit, which captures it to recognise its own reply.
  ++over_count;
  s.waves->stop();
  s.slams->queued.reset();
  s.world->cheese->crumble();
  s.fx->crumb_burst({0, 0.5, 0}, 30, {1, 0.85, 0.45}, 1.4);
  s.play("crumble", -2);
  s.play("sad", -4);
  s.hud->hide_cards();
  new_best = s.game().record(run.score, run.wave);
  s.game().run = eng::Json::object();
  s.game().save();
  // Emptied before submit, whose reply fills it again; clearing afterwards could wipe a reply that
  // had already come.
  ranks = eng::Json::object();
  submit(true);
  over_t = OVER_DELAY;
}

void SavedRun::submit(bool final) {
  RunState& run = s.run;
  if (!s.services.net) return;
  ScoreEntry e;
  e.score = run.score;
  e.wave = run.wave;
  e.kills = run.kills;
  e.revives = run.revives;
  e.secs = int64_t(std::floor(std::clamp(run.secs, 0.0, RunSnapshot::MAX_SECS)));
  e.final = final;
  eng::Handle<eng::Node3D> owner(s.owner);
  int over = over_count;
  s.services.net->submit(e, [this, owner, final, over](bool ok, const eng::Json& reply) {
    // A reply is dropped if the owner node is gone, the player has revived, or another game over
    // has begun since.
    if (!owner.get() || !ok || !final || s.gs != GS::OVER || over_count != over) return;
    ranks = reply;
    // If the panel is not up yet, the stored ranks reach it through show_over in tick_over.
    if (s.hud->over_shown()) s.hud->set_over_ranks(reply);
  });
}

std::string SavedRun::revive_mode() const {
  const RunState& run = s.run;
  if (run.wave < REVIVE_FROM_WAVE) return "";
  if (s.services.ads && s.services.ads->available()) return "ad";
  return run.revives == 0 ? "free" : "";
}

void SavedRun::on_revive_pressed() {
  if (s.gs != GS::OVER || revive_mode().empty()) return;
  s.hud->set_revive_waiting(true);
  eng::Handle<eng::Node3D> owner(s.owner);
  int over = over_count;
  auto reward = [this, owner, over] {
    // The count rejects a reward from an earlier game over, and revive checks the state itself, so
    // a repeated reward after a revive has no effect.
    if (owner.get() && over_count == over) revive();
  };
  if (s.services.ads)
    s.services.ads->show_for_reward(reward);
  else
    reward();
}

void SavedRun::revive() {
  RunState& run = s.run;
  if (s.gs != GS::OVER) return;
  s.hud->set_revive_waiting(false);
  s.hud->hide_over();
  // Stops a countdown still running, which would otherwise open the panel during the replayed
  // wave.
  over_t = -1;
  ++run.revives;
  s.game().add_total(Total::REVIVES);
  for (size_t i = 0; i < s.mice_node->child_count(); ++i) {
    auto* m = dynamic_cast<eng::Node3D*>(s.mice_node->child(i));
    if (!m || m->is_queued_for_removal()) continue;
    s.fx->puff(m->position() + eng::Vec3{0, 0.1, 0}, 0.8);
    m->queue_free();
  }
  s.world->cheese->reset();
  s.hud->set_hp_shown(0);
  s.fx->crumb_burst({0, 0.9, 0}, 24, {1, 0.9, 0.5}, 1.4);
  s.play("unlock", -2);
  s.gs = GS::PLAY;
  s.slams->miss_streak = 0;
  s.waves->start_wave(run.wave);
  s.hud->show_banner(s.game().t("cheese_back"), fill(s.game().t("wave_big"), {run.wave}), 1.2);
}

}  // namespace game
