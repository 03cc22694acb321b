#pragma once
// Upgrades: the cards between waves and what each pick does. Offers are three at most, drawn
// from those not at their highest level (a fresh cheese only when it is bitten): a bigger
// slipper, a quicker one, a repaired cheese, one more mousetrap, a shockwave around each slam.
// The mousetraps stand on the table, catch the first landed mouse that steps on one, and are
// set again after a rest.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node3d.h"
#include "game/upgrade.h"

namespace game {

struct Stage;

// One mousetrap on the table: its model (a child of Main), the striking bar (may be none),
// whether it is set, and while not, the time until it is set again.
struct TrapRecord {
  eng::Node3D* node = nullptr;
  eng::Node3D* bar = nullptr;
  bool armed = true;
  double t = 0.0;
};

class Upgrades {
 public:
  static constexpr double BASE_RADIUS = 0.45;
  static constexpr double TRAP_REST = 5.0;
  static constexpr double TRAP_SCALE = 1.6;

  explicit Upgrades(Stage& stage) : s(stage) {}

  std::vector<UpgradeOption> options();
  // A card picked: ignored unless the cards are up; the next wave starts.
  void on_upgrade(Upgrade id);
  void add_trap();
  void update_traps(double dt);
  // Every trap leaves the table.
  void clear_traps();

  std::string trap_model = "assets/models/trap.glb";
  std::vector<TrapRecord> traps;
  bool trap_loaded = false;

 private:
  void swing_bar(TrapRecord& trap, double to, double secs);

  Stage& s;
};

}  // namespace game
