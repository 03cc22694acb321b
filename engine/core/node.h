#pragma once
// The scene tree's object: a name, a parent and owned children in order. Nodes are created in
// code, added to a parent that owns them, and removed with queue_free, which takes effect at the
// end of the frame (until then the node stays among its parent's children, but is no longer
// updated, and no signal, timer, tween or task reaches it).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/input.h"

namespace eng {

class SceneTree;
class Node;
class Tween;
class Task;

// Shared between a node and the handles to it; cleared when the node is destroyed.
struct NodeLife {
  Node* node = nullptr;
};

enum class ProcessMode {
  INHERIT,   // like the parent (the root counts as PAUSABLE)
  PAUSABLE,  // stops while the tree is paused
  ALWAYS,    // keeps running while paused
};

// A weak handle: reads as empty once the node has been destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* node);  // NOLINT: implicit from a pointer is the convenient form
  T* get() const { return life_ && life_->node ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Empty also once the node is queued for removal.
  bool alive() const;
  void reset() {
    life_.reset();
    ptr_ = nullptr;
  }
  bool operator==(const Handle& o) const { return get() == o.get(); }

 private:
  std::shared_ptr<NodeLife> life_;
  T* ptr_ = nullptr;
};

class Node {
 public:
  explicit Node(std::string name = {});
  virtual ~Node();
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }

  // Hierarchy.
  Node* parent() const { return parent_; }
  size_t child_count() const { return children_.size(); }
  Node* child(size_t i) const { return children_[i].get(); }
  Node* add_child(std::unique_ptr<Node> child);
  template <class T, class... Args>
  T* add(Args&&... args) {
    auto p = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = p.get();
    add_child(std::move(p));
    return raw;
  }
  // Takes the child out of this node and hands its ownership to the caller.
  std::unique_ptr<Node> detach_child(Node* child);
  // Moves this node under new_parent (at the end of its children). With keep_world, a node with
  // a placement keeps where it is in the world.
  void reparent(Node* new_parent, bool keep_world = true);
  bool is_ancestor_of(const Node* n) const;
  int index_in_parent() const;
  void move_child(Node* child, size_t index);

  // Descendant with exactly this name at any depth (depth first, in child order), or null.
  Node* find(std::string_view name) const;
  template <class T>
  T* find_as(std::string_view name) const {
    return dynamic_cast<T*>(find(name));
  }

  // A copy of this node and all its children, not in any tree.
  std::unique_ptr<Node> duplicate() const;

  // Removal at the end of the frame; harmless twice. Removes the children with it.
  void queue_free();
  bool is_queued_for_removal() const { return queued_; }
  // False once this node or an ancestor is queued for removal.
  bool is_live() const;

  // The tree this node is in, or null while it is outside one.
  SceneTree* tree() const { return tree_; }
  bool is_inside_tree() const { return tree_ != nullptr; }

  // Pausing.
  ProcessMode process_mode = ProcessMode::INHERIT;
  bool can_process() const;  // not queued, and the tree not paused unless this node runs always
  bool effectively_always() const;

  // Animation and sequences bound to this node (die with it). Need the node to be in a tree.
  std::shared_ptr<Tween> create_tween();
  void start_task(Task task);

  template <class T = Node>
  Handle<T> handle() {
    return Handle<T>(static_cast<T*>(this));
  }
  const std::shared_ptr<NodeLife>& life() const { return life_; }

  // Called by the tree.
  virtual void ready() {}                // once, when first in a tree (children before parents)
  virtual void update(double /*dt*/) {}  // every frame it can process, parents before children
  virtual void notification(Notification /*what*/) {}  // every node, also while paused
  // Input that no interface control took; return true to stop it from going further.
  virtual bool unhandled_input(const InputEvent& /*e*/) { return false; }
  virtual void exit_tree() {}  // just before removal from the tree

 protected:
  Node(const Node& other);  // copies attributes only: no parent, no children
  virtual std::unique_ptr<Node> clone_self() const {
    return std::unique_ptr<Node>(new Node(*this));
  }
  // World placement kept across reparent (Node3D and controls override these).
  virtual void remember_world_placement() {}
  virtual void restore_world_placement() {}
  // The node's parent changed (placement caches go stale).
  virtual void parent_changed() {}

 private:
  friend class SceneTree;
  void enter_tree(SceneTree* t);
  void leave_tree();

  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  SceneTree* tree_ = nullptr;
  bool queued_ = false;
  bool was_ready_ = false;
  std::shared_ptr<NodeLife> life_;
};

template <class T>
Handle<T>::Handle(T* node) : ptr_(node) {
  if (node) life_ = static_cast<const Node*>(node)->life();
}

template <class T>
bool Handle<T>::alive() const {
  T* p = get();
  return p && static_cast<const Node*>(p)->is_live();
}

}  // namespace eng
