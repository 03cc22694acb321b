#pragma once
// Runs one frame at a time: the update of every live node (parents before children), then due
// timers, tweens and tasks, then the removals asked for during the frame. Works with no window:
// tests build a tree and step it with a fixed dt.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/core/tween.h"

namespace eng {

struct TimerEntry;

// Cancels a timer; empty once it has fired.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::weak_ptr<TimerEntry> e) : entry_(std::move(e)) {}
  void cancel();
  bool pending() const;
  double time_left() const;

 private:
  std::weak_ptr<TimerEntry> entry_;
};

enum class TimerMode {
  RUNS_WHILE_PAUSED,  // the default
  PAUSES_WITH_TREE,
};

class SceneTree {
 public:
  SceneTree();
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  Node& root() { return *root_; }

  // One frame with the elapsed time dt in seconds.
  void step(double dt);
  uint64_t frame() const { return frame_; }
  double time() const { return time_; }  // sum of dt over all frames
  double last_dt() const { return last_dt_; }

  void set_paused(bool p) { paused_ = p; }
  bool paused() const { return paused_; }

  // A one-shot timer. Bound to a node, it dies with it.
  TimerHandle create_timer(double seconds, std::function<void()> cb, const Node* bound = nullptr,
                           TimerMode mode = TimerMode::RUNS_WHILE_PAUSED);
  // A tween not bound to any node (it pauses with the tree unless told otherwise).
  std::shared_ptr<Tween> create_tween(const Node* bound = nullptr);
  void start_task(Task task, const Node* bound);
  size_t running_tasks() const { return tasks_.size() + new_tasks_.size(); }
  size_t running_tweens() const { return tweens_.size(); }

  // Operating-system notifications reach every live node, paused or not.
  void notify(Notification what);
  // Input nobody in the interface took: offered to nodes from the last in tree order to the
  // first until one takes it. Delivered also while paused; handlers decide.
  bool deliver_unhandled_input(const InputEvent& e);

  // Called by Node.
  void queue_removal(Node* n);

 private:
  struct TaskEntry;
  void update_nodes(double dt);
  void run_timers(double dt);
  void run_tweens(double dt);
  void run_tasks(double dt);
  void remove_queued();
  void collect(Node* n, std::vector<Node*>& out) const;

  std::unique_ptr<Node> root_;
  bool paused_ = false;
  uint64_t frame_ = 0;
  double time_ = 0, last_dt_ = 0;
  std::vector<std::shared_ptr<TimerEntry>> timers_;
  std::vector<std::shared_ptr<Tween>> tweens_;
  std::vector<std::unique_ptr<TaskEntry>> tasks_, new_tasks_;
  std::vector<Handle<Node>> removals_;
  std::vector<Node*> scratch_;
};

}  // namespace eng
