/*
 * Plays a tween's steps in order: advance() gives the frame's time to every tweener of the current
 * step, carries what is left into the next step and counts a loop when the list wraps. Callbacks
 * fire from inside step(), so the tween can be killed halfway through a step.
 */
#include "engine/core/tween.h"

#include <algorithm>

namespace eng {
namespace {

class IntervalTweener : public Tweener {
 public:
  explicit IntervalTweener(double d) { duration_ = d; }
};

class CallbackTweener : public Tweener {
 public:
  explicit CallbackTweener(std::function<void()> cb) : cb_(std::move(cb)) {}

 protected:
  void complete() override {
    if (cb_) cb_();
  }

 private:
  std::function<void()> cb_;
};

}  // namespace

double Tweener::step(double dt) {
  // A finished tweener returns all of dt, so it never lowers the remainder of a step whose other
  // tweeners still run.
  if (finished_) return dt;
  elapsed_ += dt;
  if (elapsed_ < delay_) return -1;
  if (!started_) {
    started_ = true;
    begin();
  }
  double t = elapsed_ - delay_;
  if (t < duration_) {
    apply(ease(trans_, ease_, t / duration_));
    return -1;
  }
  apply(1.0);
  finished_ = true;
  complete();
  // With a duration of 0.3, 0.25 already elapsed and a dt of 0.1, t is 0.35 and 0.05 is left.
  return t - duration_;
}

Tweener& Tween::tween_interval(double dur) {
  return add(std::make_unique<IntervalTweener>(dur));
}

Tweener& Tween::tween_callback(std::function<void()> cb) {
  return add(std::make_unique<CallbackTweener>(std::move(cb)));
}

bool Tween::bound_alive_and_running(bool tree_paused) const {
  if (!bound_) return mode_ == ProcessMode::ALWAYS || !tree_paused;
  Node* n = bound_->node;
  if (!n || !n->is_live()) return false;
  if (mode_ == ProcessMode::ALWAYS) return true;
  return n->can_process();
}

void Tween::start_step() {
  for (auto& tw : steps_[current_]) tw->start();
  step_started_ = true;
}

bool Tween::advance(double dt, bool tree_paused) {
  if (dead_ || done_) return false;
  if (bound_ && (!bound_->node || !bound_->node->is_live())) {
    dead_ = true;
    return false;
  }
  if (!bound_alive_and_running(tree_paused)) return true;
  if (steps_.empty()) {
    done_ = true;
    finished.emit();
    return false;
  }
  // Time left over by a finished step flows into the next one. An endless loop whose steps take
  // no time stops after one pass per frame.
  double budget = dt;
  double pass_start = -1;
  while (!dead_) {
    if (current_ == 0 && !step_started_) pass_start = budget;
    if (!step_started_) start_step();
    double left;
    bool all_done = true;
    double min_left = budget;
    for (auto& tw : steps_[current_]) {
      double r = tw->step(budget);
      if (dead_) return false;  // a callback killed us
      if (r < 0)
        all_done = false;
      else
        min_left = std::min(min_left, r);
    }
    if (!all_done) return true;
    left = min_left;
    step_started_ = false;
    ++current_;
    if (current_ >= steps_.size()) {
      current_ = 0;
      ++loops_done_;
      loop_finished.emit(loops_done_);
      if (loops_ > 0 && loops_done_ >= loops_) {
        done_ = true;
        finished.emit();
        return false;
      }
      // pass_start stays -1 for a pass begun in an earlier frame, so this stops just those passes
      // that began in this call and used up nothing.
      if (pass_start >= 0 && left >= pass_start) return true;  // a loop that takes no time
    }
    budget = left;
  }
  return false;
}

}  // namespace eng
