#pragma once
// SavedRun: the run kept in the profile, its end and its second chance. The run is saved every
// few seconds in play, on each wave's start and clearing, and when the game leaves the run;
// it is continued from the menu. When the cheese is eaten out the run is over: the records
// are kept, the score goes to the score service, and after a pause the game-over panel shows,
// offering a revive from the third wave on (through a rewarded advertisement when one is
// available, else once for free), which brings the cheese back and replays the wave.
#include <cstdint>
#include <string>

#include "engine/io/json.h"

namespace game {

struct RunSnapshot;
struct Stage;

class SavedRun {
 public:
  static constexpr int REVIVE_FROM_WAVE = 3;
  static constexpr double SNAP_EVERY = 5.0;
  static constexpr double OVER_DELAY = 1.8;

  explicit SavedRun(Stage& stage) : s(stage) {}

  // In play: the run's time runs and the run is saved every SNAP_EVERY seconds.
  void tick_play(double dt);
  // After game over: the panel shows once OVER_DELAY has passed.
  void tick_over(double dt);

  RunSnapshot snapshot() const;
  void save_run();
  // The saved run taken up again, on its wave's start or its cards.
  void continue_run();
  void on_eaten_out();
  // The run's score to the score service; final at game over, when the reply carries ranks.
  void submit(bool final);
  // "ad", "free", or "" when no revive is offered.
  std::string revive_mode() const;
  void on_revive_pressed();
  void revive();

  double snap_t = 0;
  double over_t = -1;
  bool new_best = false;
  eng::Json ranks = eng::Json::object();
  // Counts game overs, so a late reply can tell whether it still belongs to this one.
  int over_count = 0;
  // Profile writes of the saved run (for the tests and the tour's checks).
  int run_saves = 0;

 private:
  Stage& s;
};

}  // namespace game
