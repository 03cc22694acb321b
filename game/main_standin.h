#pragma once
// What the mice and the slipper need of the game flow until it exists: the effects layer, the
// report of each nibble, and a way to the sound service. The game flow's own `Main` replaces
// this file; it keeps these names.
#include <functional>
#include <map>
#include <string>

#include "engine/core/node3d.h"
#include "game/fx.h"
#include "game/mouse.h"

namespace game {

// Sound requests of the actors: name, volume in dB, pitch spread. Nothing plays while unset.
inline std::function<void(const std::string&, double, double)> standin_play_var;

inline void mouse_play_var(const std::string& name, double vol_db, double spread) {
  if (standin_play_var) standin_play_var(name, vol_db, spread);
}

class Main : public eng::Node3D {
 public:
  Main() : eng::Node3D("main") {}

  Fx* fx = nullptr;
  std::map<std::string, int> stats;  // "bites": nibbles reported
  double _nibble_snd_t = 0;

  // A mouse took a nibble: crumbs from its mouth, a bite counted, the nibble sound at most
  // every 0.09 s however many mice eat.
  void on_nibble(Mouse& m) {
    ++stats["bites"];
    if (fx) fx->crumb_burst(m.mouth_point(m.position().y + 0.1 * m.sc), 2, {1.0, 0.85, 0.45}, 0.5);
    if (_nibble_snd_t <= 0) {
      _nibble_snd_t = 0.09;
      mouse_play_var("nibble", -8, 0.2);
    }
  }

  void update(double dt) override { _nibble_snd_t -= dt; }
};

}  // namespace game
