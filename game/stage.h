#pragma once
// Stage: what the rules of a run act on, wired by Main. It holds the scene's parts (kitchen,
// effects, the mice's holder, slipper, interface), the services, the one random generator all
// rules draw from (so a fixed seed replays a whole run), the flow's state, the run's state and
// the four rule units, which reach each other through it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/core/rng.h"
#include "game/run_snapshot.h"
#include "game/services.h"

namespace game {

class Fx;
class Game;
class HudPort;
class Mouse;
class SavedRun;
class Slams;
class Slipper;
class Upgrades;
class Waves;
class World;

// The distance between two points seen from above.
inline double plane_distance(eng::Vec3 a, eng::Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// The flow's states: the menu (with the attract mode), a wave in play, the upgrade cards
// between waves, and game over.
enum class GS { MENU, PLAY, CARDS, OVER };

struct Stage {
  Services services;
  eng::Node3D* owner = nullptr;  // Main: holds the traps, owns the timers and late replies
  World* world = nullptr;
  Fx* fx = nullptr;
  eng::Node3D* mice_node = nullptr;
  Slipper* slipper = nullptr;
  HudPort* hud = nullptr;
  std::FILE* dbg_out = stdout;  // where the slam diagnostics go
  eng::Rng rng;
  GS gs = GS::MENU;
  RunState run;

  Waves* waves = nullptr;
  Slams* slams = nullptr;
  Upgrades* upgrades = nullptr;
  SavedRun* saved = nullptr;

  Game& game() const { return *services.game; }

  // Mice queued for removal (a revive or a cleared board this frame) are gone for the rules,
  // though they stay children until the frame ends.
  std::vector<Mouse*> alive_mice() const;

  // Sounds through the sound service (silent without one).
  void play(const std::string& name, double vol_db = 0.0, double pitch = 1.0) const;
  void play_var(const std::string& name, double vol_db = 0.0, double spread = 0.12) const;
};

}  // namespace game
