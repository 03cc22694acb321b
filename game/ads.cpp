#include "game/ads.h"

namespace game {

void Ads::show_for_reward(std::function<void()> cb) {
  // No plugin in use: the reward comes at once, inside the call.
  if (cb) cb();
}

}  // namespace game
