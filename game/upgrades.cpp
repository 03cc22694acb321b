/*
 * Draws the upgrade cards, applies the picked one and runs the mousetraps. Waves asks for options
 * once a wave is cleared; on_upgrade then raises the level in the run, applies what must change at
 * once and starts the next wave, which closes the card state to further picks. Traps live in the
 * traps list, which add_trap fills and update_traps steps.
 */
#include "game/upgrades.h"

#include <cmath>

#include "engine/core/tween.h"
#include "engine/gfx/glb.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/game.h"
#include "game/mouse.h"
#include "game/run_snapshot.h"
#include "game/slams.h"
#include "game/slipper.h"
#include "game/stage.h"
#include "game/waves.h"
#include "game/world.h"

namespace game {

std::optional<Upgrade> find_upgrade(std::string_view id) {
  for (size_t i = 0; i < UPGRADES.size(); ++i)
    if (id == UPGRADES[i]) return Upgrade(i);
  return std::nullopt;
}

// These limits must agree with the numbers tested in options(), which does not call this function.
int64_t upgrade_limit(Upgrade u) {
  if (u == Upgrade::BIG || u == Upgrade::QUICK) return 4;
  if (u == Upgrade::TRAP) return 5;
  if (u == Upgrade::SHOCK) return 3;
  return RunSnapshot::MAX_COUNT;
}

// Draws up to three different cards, removing each from the pool once drawn. An empty result means
// nothing is left to offer, and Waves then starts the next wave without cards.
std::vector<UpgradeOption> Upgrades::options() {
  RunState& run = s.run;
  std::vector<UpgradeOption> eligible;
  auto offer = [&](Upgrade id, bool ok, int64_t level) {
    if (ok) eligible.push_back({id, int(level)});
  };
  offer(Upgrade::BIG, run.upgrades[Upgrade::BIG] < 4, run.upgrades[Upgrade::BIG]);
  offer(Upgrade::QUICK, run.upgrades[Upgrade::QUICK] < 4, run.upgrades[Upgrade::QUICK]);
  offer(Upgrade::FRESH, s.world->cheese->hp < 88.0, 0);
  offer(Upgrade::TRAP, run.upgrades[Upgrade::TRAP] < 5, run.upgrades[Upgrade::TRAP]);
  offer(Upgrade::SHOCK, run.upgrades[Upgrade::SHOCK] < 3, run.upgrades[Upgrade::SHOCK]);
  std::vector<UpgradeOption> out;
  while (out.size() < 3 && !eligible.empty()) {
    size_t i = s.rng.randu32() % eligible.size();
    out.push_back(eligible[i]);
    eligible.erase(eligible.begin() + long(i));
  }
  return out;
}

void Upgrades::on_upgrade(Upgrade id) {
  RunState& run = s.run;
  // Only a pick from the cards counts: a stray call would skip a wave.
  if (s.gs != GS::CARDS) return;
  int64_t level = ++run.upgrades[id];
  if (id == Upgrade::BIG) {
    // Worked out from the base and the level, not from the current radius, so applying it twice
    // does not add up: level 2 gives 0.45 × 1.44 = 0.648.
    s.slipper->set_radius(BASE_RADIUS * std::pow(1.2, double(level)));
  } else if (id == Upgrade::FRESH) {
    s.world->cheese->repair(35.0);
    s.fx->crumb_burst({0, 0.9, 0}, 14, {1, 0.9, 0.5}, 1.2);
  } else if (id == Upgrade::TRAP) {
    add_trap();
    s.game().reached(Counter::TRAPS, int64_t(traps.size()));
  }
  s.game().reached(Counter::BIG_LEVEL, run.upgrades[Upgrade::BIG]);
  s.game().reached(Counter::QUICK_LEVEL, run.upgrades[Upgrade::QUICK]);
  // Comes last because start_wave saves the run, which must already hold the new level.
  s.waves->start_wave(run.wave + 1);
}

// Tries up to 40 random spots for one over 2.2 from the centre, at least 1.0 from other traps and
// 0.5 clear of each obstacle. If none fits, the last one tried is used.
void Upgrades::add_trap() {
  eng::Vec3 spot;
  for (int attempt = 0; attempt < 40; ++attempt) {
    double a = s.rng.randf() * eng::TAU;
    spot = s.world->rim_point(a, -s.rng.randf_range(1.2, 2.4)) + eng::Vec3{0, 0.005, 0};
    bool ok = std::hypot(spot.x, spot.z) > 2.2;
    for (const auto& t : traps) ok = ok && plane_distance(spot, t.node->position()) >= 1.0;
    for (const auto& o : s.world->obstacles)
      ok = ok && std::hypot(spot.x - o.x, spot.z - o.z) >= o.radius + 0.5;
    if (ok) break;
  }
  std::unique_ptr<eng::Node3D> model = eng::load_glb(trap_model);
  model->set_name("trap");
  model->set_position(spot);
  model->set_yaw(s.rng.randf() * eng::TAU);
  model->set_uniform_scale(TRAP_SCALE);
  auto* node = static_cast<eng::Node3D*>(s.owner->add_child(std::move(model)));
  // The tree owns the model; the record only borrows pointers to it and its bar.
  traps.push_back({node, node->find_as<eng::Node3D>("bar"), true, 0.0});
  s.fx->puff(spot + eng::Vec3{0, 0.05, 0}, 1.0);
  s.play("pop", -4);
}

void Upgrades::swing_bar(TrapRecord& trap, double to, double secs) {
  if (!trap.bar) return;
  eng::Node3D* bar = trap.bar;
  trap.node->create_tween()->tween_property<double>(
      [bar] { return bar->pitch(); }, [bar](double v) { bar->set_pitch(v); }, to, secs);
}

void Upgrades::clear_traps() {
  for (auto& trap : traps) trap.node->queue_free();
  traps.clear();
}

void Upgrades::update_traps(double dt) {
  RunState& run = s.run;
  for (auto& trap : traps) {
    if (!trap.armed) {
      trap.t -= dt;
      if (trap.t <= 0) {
        trap.armed = true;
        swing_bar(trap, 0.0, 0.3);
      }
      continue;
    }
    // A set trap reaches further for bigger mice: a radius of 0.5 gives 0.3 + 0.2 = 0.5. Mice
    // still hopping are passed over.
    eng::Vec3 at = trap.node->position();
    for (Mouse* m : s.alive_mice()) {
      if (m->state == Mouse::S::HOP) continue;
      if (plane_distance(m->position(), at) >= 0.3 + 0.4 * m->radius) continue;
      trap.armed = false;
      trap.t = TRAP_REST;
      swing_bar(trap, -eng::PI, 0.06);
      m->trap_kill();
      s.play("snap", -2);
      s.world->add_shake(0.05);
      s.fx->float_text(m->position(), s.game().t("snap"), {1, 0.8, 0.5}, 50);
      // Outside a wave in play a trap still snaps, but nothing is scored or counted.
      if (s.gs == GS::PLAY) {
        run.score += m->k ? m->k->score : 0;
        s.slams->count_kill(*m);
        ++run.stats[Stat::TRAP_KILLS];
        s.game().add_total(Total::TRAP_KILLS);
        s.slams->score_changed();
      }
      // One catch per snap; the trap is now unset and must rest first.
      break;
    }
  }
}

}  // namespace game
