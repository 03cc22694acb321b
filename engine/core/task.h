#pragma once
// Scripted sequences as C++20 coroutines. A Task runs on the scene tree, bound to a node: it
// starts at once, runs until its first wait, and is resumed by the tree each frame its node can
// process (so it runs on while paused if its node does). It dies with its node.
//
//   Task intro(Banner* b) {
//     co_await wait_seconds(0.5);        // the task's own clock: frame times while it runs
//     b->show();
//     co_await wait_frames(2);           // two more frames drawn
//     co_await other_task();             // a nested sequence
//   }
//   node->start_task(intro(banner));
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "engine/core/coro.h"

namespace eng {

class Tween;

enum class TaskClock {
  TASK,  // the sum of the frame times while the task could run
  REAL,  // real time from the clock
};

struct WaitSeconds {
  double seconds;
  TaskClock clock = TaskClock::TASK;
};
struct WaitFrames {
  int frames;
};
struct WaitTween {
  std::shared_ptr<Tween> tween;
};

inline WaitSeconds wait_seconds(double s) {
  return {s, TaskClock::TASK};
}
inline WaitSeconds wait_real_seconds(double s) {
  return {s, TaskClock::REAL};
}
inline WaitFrames wait_frames(int n) {
  return {n};
}
inline WaitTween wait_tween(std::shared_ptr<Tween> t) {
  return {std::move(t)};
}

// What a suspended task waits for; the tree checks it each frame.
struct TaskWait {
  enum Kind { NONE, TASK_TIME, REAL_MS, FRAME, TWEEN } kind = NONE;
  double until = 0;  // TASK_TIME: task seconds; REAL_MS: clock ms; FRAME: frame number
  std::weak_ptr<Tween> tween;
};

// Shared by every coroutine of one running sequence: its clock and frame count.
struct TaskContext {
  double time = 0;     // seconds this sequence has run
  uint64_t frame = 0;  // frames stepped while it ran
};

class Task {
 public:
  struct promise_type;
  using handle_type = coro::coroutine_handle<promise_type>;

  struct promise_type {
    TaskWait wait;
    handle_type child;                      // the nested task this one awaits
    coro::coroutine_handle<> continuation;  // the task awaiting this one
    std::shared_ptr<TaskContext> context;

    Task get_return_object() { return Task(handle_type::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      coro::coroutine_handle<> await_suspend(handle_type h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    struct WaitAwaiter {
      promise_type* p;
      bool ready_now = false;  // a wait already over (an ended tween) does not suspend
      bool await_ready() const noexcept { return ready_now; }
      void await_suspend(coro::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept { p->wait = {}; }
    };
    WaitAwaiter await_transform(WaitSeconds w);
    WaitAwaiter await_transform(WaitFrames w);
    WaitAwaiter await_transform(WaitTween w);

    struct ChildAwaiter;
    ChildAwaiter await_transform(Task&& nested);
  };

  Task() = default;
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Task() { destroy(); }

  bool valid() const { return bool(handle_); }
  bool done() const { return !handle_ || handle_.done(); }

  // Used by the scene tree: begin running with a fresh context.
  void start(std::shared_ptr<TaskContext> ctx);
  // Whether the innermost waiting coroutine may go on now; if so, resumes it.
  void poll(double real_ms);

 private:
  explicit Task(handle_type h) : handle_(h) {}
  void destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  handle_type innermost() const;
  handle_type handle_;
};

struct Task::promise_type::ChildAwaiter {
  Task child;
  promise_type* parent;
  bool await_ready() const noexcept { return !child.handle_ || child.handle_.done(); }
  coro::coroutine_handle<> await_suspend(handle_type h) noexcept;
  void await_resume() noexcept { parent->child = {}; }
};

inline Task::promise_type::ChildAwaiter Task::promise_type::await_transform(Task&& nested) {
  return {std::move(nested), this};
}

}  // namespace eng
