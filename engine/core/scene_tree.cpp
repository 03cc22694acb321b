/*
 * Drives a frame in a fixed order: node updates, timers, tweens, tasks, then removals. Callbacks
 * may add work or queue nodes at any stage, so the loops fix their count, work on copies or
 * collect additions in a separate list. Bound work keeps a node's NodeLife, not the node, and
 * checks it before running. Queued nodes stay allocated until the last stage, which detaches and
 * destroys them.
 */
#include "engine/core/scene_tree.h"

#include <algorithm>

#include "engine/core/clock.h"

namespace eng {

struct TimerEntry {
  double left = 0;
  std::function<void()> cb;
  std::shared_ptr<NodeLife> bound;
  bool has_bound = false;
  TimerMode mode = TimerMode::RUNS_WHILE_PAUSED;
  bool cancelled = false;
};

struct SceneTree::TaskEntry {
  Task task;
  std::shared_ptr<NodeLife> bound;
  std::shared_ptr<TaskContext> context = std::make_shared<TaskContext>();
};

// Marks the entry; run_timers erases it later. The weak pointer makes this harmless once the timer
// is gone.
void TimerHandle::cancel() {
  if (auto e = entry_.lock()) e->cancelled = true;
}
bool TimerHandle::pending() const {
  auto e = entry_.lock();
  return e && !e->cancelled;
}
double TimerHandle::time_left() const {
  auto e = entry_.lock();
  return e && !e->cancelled ? e->left : 0.0;
}

SceneTree::SceneTree() : root_(std::make_unique<Node>("root")) {
  // Ends the walk up through INHERIT nodes, so by default nodes stop with the tree.
  root_->process_mode = ProcessMode::PAUSABLE;
  root_->enter_tree(this);
}

SceneTree::~SceneTree() {
  // Sequences and timers may hold handles into the tree: drop them before the nodes.
  new_tasks_.clear();
  tasks_.clear();
  timers_.clear();
  tweens_.clear();
  root_.reset();
}

// Lists a parent before its children and a whole subtree before the next sibling; input delivery
// relies on the reverse of this order.
void SceneTree::collect(Node* n, std::vector<Node*>& out) const {
  out.push_back(n);
  for (size_t i = 0; i < n->child_count(); ++i) collect(n->child(i), out);
}

void SceneTree::step(double dt) {
  last_dt_ = dt;
  time_ += dt;
  update_nodes(dt);
  run_timers(dt);
  run_tweens(dt);
  run_tasks(dt);
  ++frame_;
  remove_queued();
}

void SceneTree::update_nodes(double dt) {
  // The order is fixed at the start of the frame; nodes added during it wait for the next one.
  // Nothing is freed before the frame ends, so the pointers stay valid.
  scratch_.clear();
  collect(root_.get(), scratch_);
  std::vector<Node*> order;
  // The list is worked on locally and swapped back afterwards, which reuses its memory from frame
  // to frame.
  order.swap(scratch_);
  for (Node* n : order)
    if (n->tree_ == this && n->can_process()) n->update(dt);
  order.swap(scratch_);
}

void SceneTree::run_timers(double dt) {
  // Timers created by a firing callback start counting next frame.
  size_t count = timers_.size();
  for (size_t i = 0; i < count; ++i) {
    // Holding a copy keeps the entry alive if the callback creates timers and the vector
    // reallocates.
    auto t = timers_[i];
    if (t->cancelled) continue;
    if (t->has_bound && (!t->bound->node || !t->bound->node->is_live())) {
      t->cancelled = true;
      continue;
    }
    if (paused_ && t->mode == TimerMode::PAUSES_WITH_TREE) continue;
    // A 0.05 s timer stepped by 0.02 fires on the third step, at -0.01.
    t->left -= dt;
    if (t->left <= 0) {
      // Marked before the callback runs, so pending() is already false inside it.
      t->cancelled = true;
      auto cb = std::move(t->cb);
      if (cb) cb();
    }
  }
  std::erase_if(timers_, [](const std::shared_ptr<TimerEntry>& t) { return t->cancelled; });
}

void SceneTree::run_tweens(double dt) {
  size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    auto tw = tweens_[i];
    tw->advance(dt, paused_);
  }
  std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return !t->is_running(); });
}

void SceneTree::run_tasks(double dt) {
  // Tasks started during update() join now and are polled this frame; those started while polling
  // wait in new_tasks_, so tasks_ does not change under the loop.
  for (auto& t : new_tasks_) tasks_.push_back(std::move(t));
  new_tasks_.clear();
  double now = double(active_clock().ticks_msec());
  for (size_t i = 0; i < tasks_.size(); ++i) {
    TaskEntry& e = *tasks_[i];
    Node* n = e.bound ? e.bound->node : nullptr;
    if (e.bound && (!n || !n->is_live())) continue;
    // A bound task follows its node's pause rule and an unbound one stops with the tree. Skipped
    // frames do not add to the context's time.
    if (n && !n->can_process()) continue;
    if (!n && paused_) continue;
    e.context->time += dt;
    e.context->frame += 1;
    e.task.poll(now);
  }
  std::erase_if(tasks_, [](const std::unique_ptr<TaskEntry>& e) {
    bool dead_node = e->bound && (!e->bound->node || !e->bound->node->is_live());
    return e->task.done() || dead_node;
  });
}

void SceneTree::remove_queued() {
  // Removal may queue more (a node's exit handler removing another); loop until none are left.
  while (!removals_.empty()) {
    // Handles, because destroying one node may destroy another in the same batch, which then reads
    // as null.
    std::vector<Handle<Node>> batch;
    batch.swap(removals_);
    for (auto& h : batch) {
      Node* n = h.get();
      // The root has no parent and is not removed this way; a node detached since it was queued is
      // left to its new owner.
      if (!n || !n->parent()) continue;
      // An ancestor queued too takes this node with it.
      bool ancestor_queued = false;
      for (Node* p = n->parent(); p; p = p->parent())
        if (p->is_queued_for_removal()) ancestor_queued = true;
      if (ancestor_queued) continue;
      // Detaching first runs exit_tree() while the node is whole; the reset then destroys it with
      // its children.
      std::unique_ptr<Node> owned = n->parent()->detach_child(n);
      owned.reset();
    }
  }
}

TimerHandle SceneTree::create_timer(double seconds, std::function<void()> cb, const Node* bound,
                                    TimerMode mode) {
  auto e = std::make_shared<TimerEntry>();
  e->left = seconds;
  e->cb = std::move(cb);
  e->mode = mode;
  if (bound) {
    e->bound = bound->life();
    e->has_bound = true;
  }
  timers_.push_back(e);
  return TimerHandle(e);
}

std::shared_ptr<Tween> SceneTree::create_tween(const Node* bound) {
  auto tw = std::make_shared<Tween>(bound ? bound->life() : nullptr);
  tweens_.push_back(tw);
  return tw;
}

void SceneTree::start_task(Task task, const Node* bound) {
  if (!task.valid()) return;
  auto e = std::make_unique<TaskEntry>();
  e->task = std::move(task);
  if (bound) e->bound = bound->life();
  // The entry is on the heap, so this pointer holds even if the task starts others and new_tasks_
  // grows.
  TaskEntry* raw = e.get();
  new_tasks_.push_back(std::move(e));
  raw->task.start(raw->context);  // runs to its first wait now
}

void SceneTree::notify(Notification what) {
  std::vector<Node*> order;
  collect(root_.get(), order);
  // A handler may destroy or queue nodes later in the list; alive() skips both.
  std::vector<Handle<Node>> handles(order.begin(), order.end());
  for (auto& h : handles)
    if (h.alive()) h->notification(what);
}

bool SceneTree::deliver_unhandled_input(const InputEvent& e) {
  std::vector<Node*> order;
  collect(root_.get(), order);
  // With children A (holding A1) and B under the root, the offers go B, A1, A, root.
  std::vector<Handle<Node>> handles(order.rbegin(), order.rend());
  for (auto& h : handles)
    if (h.alive() && h->unhandled_input(e)) return true;
  return false;
}

void SceneTree::queue_removal(Node* n) {
  removals_.push_back(Handle<Node>(n));
}

}  // namespace eng
