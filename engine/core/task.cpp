/*
 * Runs nested coroutines as one sequence: an await stores its condition in the promise of the
 * coroutine that suspends, and poll() walks down to the deepest child, tests that condition and
 * resumes it. A child takes over its parent's context, and control passes straight down on an
 * await and back up when the child ends. start() has to come before poll(), which dereferences the
 * context.
 */
#include "engine/core/task.h"

#include "engine/core/clock.h"
#include "engine/core/tween.h"

namespace eng {

coro::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(handle_type h) noexcept {
  // A nested task hands control back to the one awaiting it; the outermost one stays suspended
  // at its end so that the tree can see it is done.
  if (auto c = h.promise().continuation) return c;
  return coro::noop_coroutine();
}

Task::promise_type::WaitAwaiter Task::promise_type::await_transform(WaitSeconds w) {
  if (w.clock == TaskClock::REAL) {
    wait.kind = TaskWait::REAL_MS;
    wait.until = double(active_clock().ticks_msec()) + w.seconds * 1000.0;
  } else {
    wait.kind = TaskWait::TASK_TIME;
    wait.until = (context ? context->time : 0) + w.seconds;
  }
  return {this};
}

Task::promise_type::WaitAwaiter Task::promise_type::await_transform(WaitFrames w) {
  wait.kind = TaskWait::FRAME;
  // Two frames awaited at frame 10 give 12. A negative count acts as 0, which still suspends until
  // the next poll.
  wait.until = double((context ? context->frame : 0) + uint64_t(w.frames > 0 ? w.frames : 0));
  return {this};
}

Task::promise_type::WaitAwaiter Task::promise_type::await_transform(WaitTween w) {
  wait.kind = TaskWait::TWEEN;
  wait.tween = w.tween;
  return {this, !w.tween || !w.tween->is_running()};
}

coro::coroutine_handle<> Task::promise_type::ChildAwaiter::await_suspend(handle_type h) noexcept {
  auto ch = child.handle_;
  // The links must be in place before the child runs, because its first wait reads the context.
  ch.promise().continuation = h;
  ch.promise().context = h.promise().context;
  h.promise().child = ch;
  parent = &h.promise();
  return ch;  // run the child now, up to its first wait
}

Task::handle_type Task::innermost() const {
  handle_type h = handle_;
  while (h && h.promise().child) h = h.promise().child;
  return h;
}

void Task::start(std::shared_ptr<TaskContext> ctx) {
  if (!handle_) return;
  handle_.promise().context = std::move(ctx);
  handle_.resume();
}

void Task::poll(double real_ms) {
  if (done()) return;
  handle_type h = innermost();
  auto& p = h.promise();
  const TaskContext& ctx = *handle_.promise().context;
  bool go = false;
  switch (p.wait.kind) {
    case TaskWait::NONE:
      go = true;
      break;
    case TaskWait::TASK_TIME:
      // The tolerance absorbs rounding in the summed frame times, which could otherwise hold a
      // wait for one more frame.
      go = ctx.time >= p.wait.until - 1e-9;
      break;
    case TaskWait::REAL_MS:
      go = real_ms >= p.wait.until;
      break;
    case TaskWait::FRAME:
      go = double(ctx.frame) >= p.wait.until;
      break;
    case TaskWait::TWEEN: {
      // The promise holds the tween weakly, so a destroyed tween counts as ended.
      auto tw = p.wait.tween.lock();
      go = !tw || !tw->is_running();
      break;
    }
  }
  if (go) h.resume();
}

}  // namespace eng
