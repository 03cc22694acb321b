#pragma once
// Waves: the run's waves and their spawning. A wave is planned when it starts (its size, pace
// and mix of kinds grow with its number; every fifth brings King Rats), its mice come out one
// by one over the rim, and once none is left and the cheese still stands the wave is cleared:
// the cheese's bonus is paid and the upgrade cards follow.
#include <cstdint>
#include <string>
#include <vector>

#include "game/upgrade.h"

namespace game {

class Mouse;
struct Stage;

class Waves {
 public:
  static constexpr double CARDS_DELAY = 1.7;

  explicit Waves(Stage& stage) : s(stage) {}

  void start_wave(int64_t n);
  std::vector<SpawnEntry> make_wave(int64_t n);
  Kind pick_kind(int64_t n);
  // The mice due this frame come out; the wave is cleared when the last is gone.
  void spawn_due(double dt);
  void wave_cleared();
  // The cards for the wave after, or that wave at once when no upgrade is left to offer.
  void show_cards_or_next(int64_t next_wave);
  // A mouse of kind coming in at angle on the rim, at the wave's pace.
  Mouse* spawn(Kind kind, double angle);
  // The wave's number and the mice still to come or on the table, to the interface.
  void update_hud() const;
  // Nothing more comes out.
  void stop();

  std::vector<SpawnEntry> to_spawn;
  double spawn_t = 0;
  double speed_mult = 1.0;
  bool wave_running = false;

 private:
  Stage& s;
};

}  // namespace game
