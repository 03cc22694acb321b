#include "game/ads.h"

#include <algorithm>

namespace game {

Ads::Ads(const AdsSetup& setup) {
  if (setup.platform != "Android" || !setup.plugin || setup.autotest || !setup.tree) return;
  plugin_ = setup.plugin;
  tree_ = setup.tree;
  duck_ = setup.duck;
  closed_conn_ = plugin_->closed.connect([this] { on_ended(); });
  failed_conn_ = plugin_->failed.connect([this](const std::string&) { on_ended(); });
  plugin_->initialise(UNIT);
}

Ads::~Ads() {
  closed_conn_.disconnect();
  failed_conn_.disconnect();
  wait_.cancel();
  guard_.cancel();
}

void Ads::show_for_reward(std::function<void()> cb) {
  if (busy_) return;
  if (!plugin_) {
    if (cb) cb();
    return;
  }
  busy_ = true;
  reward_ = std::move(cb);
  steps_ = 0;
  if (plugin_->is_ready()) return try_show();
  plugin_->show();  // nudges a plugin that loads on demand; its answer means nothing yet
  wait_from_ = tree_->time();
  next_step();
}

void Ads::next_step() {
  // Each step is due a whole number of steps after the call, so frame lengths never add up
  // to a longer wait.
  double due = wait_from_ + (steps_ + 1) * WAIT_STEP;
  double left = std::max(0.0, due - tree_->time() - 1e-9);
  wait_ = tree_->create_timer(left, [this] { wait_step(); });
}

void Ads::wait_step() {
  ++steps_;
  if (plugin_->is_ready() || steps_ >= WAIT_STEPS) return try_show();
  next_step();
}

void Ads::try_show() {
  if (plugin_->is_ready()) {
    duck(true);
    if (plugin_->show()) {
      // The reward comes with the closed or failed event, or when the guard runs out.
      guard_ = tree_->create_timer(AD_GUARD, [this] { on_ended(); });
      return;
    }
    duck(false);
  }
  give_reward();
}

void Ads::on_ended() {
  wait_.cancel();
  guard_.cancel();
  duck(false);
  give_reward();
}

void Ads::give_reward() {
  busy_ = false;
  std::function<void()> cb = std::move(reward_);
  reward_ = nullptr;
  if (cb) cb();
}

void Ads::duck(bool on) {
  if (duck_) duck_(on);
}

}  // namespace game
