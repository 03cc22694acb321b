#pragma once
// MainProbe: the one way into a Main's insides, for the self-check tour and the tests. It
// hands out the stage and the rule units as they are (to read, and to set a scene up), and
// the flow's private steps the tour drives by name.
#include "game/hud.h"
#include "game/main.h"

namespace game {

class MainProbe {
 public:
  explicit MainProbe(Main& main) : m_(main) {}

  Stage& stage() const { return m_.stage_; }
  RunState& run() const { return m_.stage_.run; }
  Waves& waves() const { return m_.waves_; }
  Slams& slams() const { return m_.slams_; }
  Upgrades& upgrades() const { return m_.upgrades_; }
  SavedRun& saved() const { return m_.saved_; }

  // The menu's play button: the saved run continued, or a new game.
  void on_play() const { m_.on_play(); }

 private:
  Main& m_;
};

}  // namespace game
