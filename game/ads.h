#pragma once
// Rewarded revives. Where no advertising plugin is in use (the desktop, the browser, the
// self-check run) every reward is granted at once, inside the call. With a plugin (Android
// builds) a request waits up to REWARD_WAIT for an advert, mutes the sound while it shows and
// rewards the player when it closes or fails, whatever happened: the reward runs exactly once
// per accepted request, and a plugin that never reports back is given AD_GUARD before the
// request ends as if the advert had closed.
#include <functional>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"

namespace game {

// The ad-unit identifier handed to the plugin.
#ifdef TARVOLINE_AD_UNIT
inline constexpr const char* UNIT = TARVOLINE_AD_UNIT;
#else
inline constexpr const char* UNIT = "tarvoline-revive";
#endif
inline constexpr double REWARD_WAIT = 8.0;  // longest wait for an advert to become ready
inline constexpr double WAIT_STEP = 0.25;   // the wait looks again this often
inline constexpr int WAIT_STEPS = 32;       // REWARD_WAIT in whole steps
inline constexpr double AD_GUARD = 120.0;   // longest an advert may show without an event

// The rewarded-video plugin of a platform. Its events come on the main loop.
class AdPlugin {
 public:
  virtual ~AdPlugin() = default;
  virtual void initialise(const std::string& unit) = 0;
  virtual bool is_ready() = 0;
  // Starts showing an advert; true when it started.
  virtual bool show() = 0;

  eng::Signal<> closed;
  eng::Signal<std::string> failed;  // the message is not used
};

// What Ads starts with.
struct AdsSetup {
  std::string platform;            // the platform's name; a plugin is used only on "Android"
  AdPlugin* plugin = nullptr;      // the platform's plugin, when the build has one
  bool autotest = false;           // the self-check run shows no adverts
  eng::SceneTree* tree = nullptr;  // times the wait (its timers run on while paused)
  std::function<void(bool)> duck;  // mutes (true) and unmutes (false) all sound
};

class Ads {
 public:
  // No plugin: every reward at once.
  Ads() = default;
  explicit Ads(const AdsSetup& setup);
  virtual ~Ads();
  Ads(const Ads&) = delete;
  Ads& operator=(const Ads&) = delete;

  // True when a rewarded-video plugin is in use.
  virtual bool available() const { return plugin_ != nullptr; }
  // Runs one reward request; cb runs exactly once, unless a request is already under way, in
  // which case the call is ignored.
  virtual void show_for_reward(std::function<void()> cb);
  // True while a reward request is under way.
  virtual bool is_busy() const { return busy_; }

 private:
  void next_step();
  void wait_step();
  void try_show();
  void on_ended();
  void give_reward();
  void duck(bool on);

  AdPlugin* plugin_ = nullptr;
  eng::SceneTree* tree_ = nullptr;
  std::function<void(bool)> duck_;
  std::function<void()> reward_;
  bool busy_ = false;
  int steps_ = 0;
  double wait_from_ = 0;
  eng::TimerHandle wait_, guard_;
  eng::Connection closed_conn_, failed_conn_;
};

}  // namespace game
