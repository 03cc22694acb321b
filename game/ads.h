#pragma once
// Rewarded revives. Where no advertising plugin is in use (the desktop, the browser, the
// self-check run) every reward is granted at once, inside the call.
#include <functional>

namespace game {

class Ads {
 public:
  virtual ~Ads() = default;

  // True when a rewarded-video plugin is in use.
  virtual bool available() const { return false; }
  // Runs one reward request; cb runs exactly once, unless a request is already under way, in
  // which case the call is ignored.
  virtual void show_for_reward(std::function<void()> cb);
  // True while a reward request is under way.
  virtual bool is_busy() const { return false; }
};

}  // namespace game
