#pragma once
// Slams: the slipper's slams and what they score. A click slams at once or waits until the
// slipper is back and cooled down; each landing shakes the view, sounds by what it struck, and
// hits the mice under the sole (the shockwave upgrade stuns those around). Kills score their
// kind's points times the number killed at once; kills, combos, helmets and the score count
// towards the achievements.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/world.h"

namespace game {

class Mouse;
struct Stage;

class Slams {
 public:
  static constexpr double BASE_COOLDOWN = 0.36;

  explicit Slams(Stage& stage) : s(stage) {}

  // The cooldown and the nibble sound's spacing run down.
  void tick(double dt);
  // A queued click slams once the slipper is free and cooled down.
  void fire_queued();
  // A click on the table at p: slams now, or queues when the slipper is busy.
  void click(const PickResult& p);
  void slam(const PickResult& p);
  void on_impact(eng::Vec3 pos, Surface on);
  void count_kill(Mouse& m);
  void score_changed();
  void on_nibble(Mouse& m);

  double cooldown = 0;
  std::optional<PickResult> queued;
  std::optional<PickResult> slam_pick;
  int miss_streak = 0;
  double nibble_snd_t = 0;

 private:
  void print_impact(eng::Vec3 pos, Surface on, size_t hits) const;
  bool under(const Mouse& m, const std::vector<eng::Vec3>& refs, double reach) const;

  Stage& s;
};

}  // namespace game
