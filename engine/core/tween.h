#pragma once
// Property animation. A tween is a list of steps run one after another; the tweeners of one
// step run side by side. parallel() joins the next tweener to the step before, set_parallel(true)
// joins all of them. Values reach the animated object through setter lambdas.
//
//   auto tw = node->create_tween();
//   tw->tween_value<double>([&](double s) { scale = s; }, 0.6, 1.0, 0.3)
//       .set_trans(Trans::BACK).set_ease(Ease::OUT);
//   tw->tween_interval(2.0);
//   tw->tween_callback([&] { hide(); });
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/math/color.h"
#include "engine/math/easing.h"
#include "engine/math/vec.h"

namespace eng {

class Tweener {
 public:
  virtual ~Tweener() = default;
  Tweener& set_trans(Trans t) {
    trans_ = t;
    return *this;
  }
  Tweener& set_ease(Ease e) {
    ease_ = e;
    return *this;
  }
  Tweener& set_delay(double d) {
    delay_ = d;
    return *this;
  }

  void start() {
    elapsed_ = 0;
    started_ = false;
    finished_ = false;
  }
  // Advances by dt; returns the time left over once finished (or a negative value while running).
  double step(double dt);
  bool finished() const { return finished_; }

 protected:
  virtual void begin() {}                  // the delay is over: read start values
  virtual void apply(double /*eased*/) {}  // 0..1 through the curve
  virtual void complete() {}               // callbacks fire here
  double duration_ = 0;
  Trans trans_ = Trans::LINEAR;
  Ease ease_ = Ease::IN_OUT;

 private:
  friend class Tween;
  double delay_ = 0, elapsed_ = 0;
  bool started_ = false, finished_ = false;
};

template <class T>
class ValueTweener : public Tweener {
 public:
  ValueTweener(std::function<T()> get, std::function<void(T)> set, T from, T to, double dur)
      : get_(std::move(get)), set_(std::move(set)), from_(from), to_(to) {
    duration_ = dur;
  }
  // Start from this value instead of the value the property has when the tweener begins.
  ValueTweener& from(T v) {
    from_ = v;
    get_ = nullptr;
    return *this;
  }
  ValueTweener& set_trans(Trans t) {
    Tweener::set_trans(t);
    return *this;
  }
  ValueTweener& set_ease(Ease e) {
    Tweener::set_ease(e);
    return *this;
  }
  ValueTweener& set_delay(double d) {
    Tweener::set_delay(d);
    return *this;
  }

 protected:
  void begin() override {
    if (get_)
      start_ = get_();
    else
      start_ = from_;
  }
  void apply(double k) override { set_(lerp(start_, to_, k)); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T from_, to_, start_{};
};

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  explicit Tween(std::shared_ptr<NodeLife> bound) : bound_(std::move(bound)) {}

  // Animates from `from` to `to` through set, over dur seconds.
  template <class T>
  ValueTweener<T>& tween_value(std::function<void(T)> set, T from, T to, double dur) {
    return add(std::make_unique<ValueTweener<T>>(nullptr, std::move(set), from, to, dur));
  }
  // Animates from the value get() returns when this step begins.
  template <class T>
  ValueTweener<T>& tween_property(std::function<T()> get, std::function<void(T)> set, T to,
                                  double dur) {
    return add(std::make_unique<ValueTweener<T>>(std::move(get), std::move(set), to, to, dur));
  }
  // A progress from 0 to 1 (through the curve) into a callback.
  ValueTweener<double>& tween_progress(std::function<void(double)> set, double dur) {
    return tween_value<double>(std::move(set), 0.0, 1.0, dur);
  }
  Tweener& tween_interval(double dur);
  Tweener& tween_callback(std::function<void()> cb);

  Tween& parallel() {
    next_parallel_ = true;
    return *this;
  }
  Tween& set_parallel(bool all) {
    all_parallel_ = all;
    return *this;
  }
  Tween& set_loops(int loops = 0) {
    loops_ = loops;
    return *this;
  }  // 0 = endless
  // Defaults for the tweeners added after this call.
  Tween& set_trans(Trans t) {
    default_trans_ = t;
    return *this;
  }
  Tween& set_ease(Ease e) {
    default_ease_ = e;
    return *this;
  }
  // ALWAYS keeps it running while paused; INHERIT follows the bound node (or the tree).
  Tween& set_process_mode(ProcessMode m) {
    mode_ = m;
    return *this;
  }

  void kill() { dead_ = true; }
  bool is_running() const { return !dead_ && !done_; }
  bool is_finished() const { return done_; }

  Signal<> finished;  // once, when the last step of the last loop has finished
  Signal<int> loop_finished;

  // Called by the tree each frame; false once the tween is over.
  bool advance(double dt, bool tree_paused);

 private:
  template <class T>
  T& add(std::unique_ptr<T> tw) {
    T& ref = *tw;
    tw->set_trans(default_trans_);
    tw->set_ease(default_ease_);
    bool join = (all_parallel_ || next_parallel_) && !steps_.empty();
    next_parallel_ = false;
    if (join)
      steps_.back().push_back(std::move(tw));
    else {
      steps_.emplace_back();
      steps_.back().push_back(std::move(tw));
    }
    return ref;
  }
  bool bound_alive_and_running(bool tree_paused) const;
  void start_step();

  std::shared_ptr<NodeLife> bound_;
  std::vector<std::vector<std::unique_ptr<Tweener>>> steps_;
  size_t current_ = 0;
  int loops_ = 1, loops_done_ = 0;
  bool step_started_ = false;
  bool next_parallel_ = false, all_parallel_ = false;
  bool dead_ = false, done_ = false;
  Trans default_trans_ = Trans::LINEAR;
  Ease default_ease_ = Ease::IN_OUT;
  ProcessMode mode_ = ProcessMode::INHERIT;
};

}  // namespace eng
