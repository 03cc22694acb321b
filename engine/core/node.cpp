/*
 * Keeps the ownership tree of nodes and carries tree membership, pausing and removal through it. A
 * parent owns its children, and parent_ and tree_ point back without owning. Adding, detaching and
 * reparenting first make the links consistent, then run the hooks, so a hook sees the new parent.
 * Removal is a flag here; the scene tree destroys the node later.
 */
#include "engine/core/node.h"

#include <algorithm>

#include "engine/core/scene_tree.h"

namespace eng {

Node::Node(std::string name) : name_(std::move(name)), life_(std::make_shared<NodeLife>()) {
  life_->node = this;
}

// The copy gets its own NodeLife, so handles to the original do not reach it. The queued and ready
// flags start false, so ready() runs for the copy too.
Node::Node(const Node& other)
    : process_mode(other.process_mode), name_(other.name_), life_(std::make_shared<NodeLife>()) {
  life_->node = this;
}

Node::~Node() {
  // Cleared first, so handles to this node already read empty while its children are destroyed.
  life_->node = nullptr;
  // Children go first, last to first, while this node is still whole.
  while (!children_.empty()) children_.pop_back();
}

Node* Node::add_child(std::unique_ptr<Node> child) {
  if (!child) return nullptr;
  Node* raw = child.get();
  if (raw->parent_) {
    // Already owned elsewhere: refuse rather than own it twice.
    child.release();
    return nullptr;
  }
  raw->parent_ = this;
  children_.push_back(std::move(child));
  raw->parent_changed();
  if (tree_) raw->enter_tree(tree_);
  return raw;
}

std::unique_ptr<Node> Node::detach_child(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  // exit_tree() runs here with parent() already null but tree() still set.
  if (owned->tree_) owned->leave_tree();
  owned->parent_changed();
  return owned;
}

void Node::reparent(Node* new_parent, bool keep_world) {
  // Moving a node under itself or its own descendant would make a cycle that no parent owns.
  if (!new_parent || new_parent == parent_ || new_parent == this || is_ancestor_of(new_parent))
    return;
  // Has to be read before the move, while the old ancestors still define the placement. A node at
  // world x = 5 moved under an unrotated, unscaled parent at x = 2 ends with local x = 3.
  if (keep_world) remember_world_placement();
  std::unique_ptr<Node> self;
  if (parent_) {
    auto it = std::find_if(parent_->children_.begin(), parent_->children_.end(),
                           [&](const std::unique_ptr<Node>& c) { return c.get() == this; });
    self = std::move(*it);
    parent_->children_.erase(it);
  } else {
    return;  // a parentless node is owned by its creator; nothing to move from
  }
  SceneTree* old_tree = tree_;
  parent_ = new_parent;
  new_parent->children_.push_back(std::move(self));
  // Staying in the same tree is not a leave and enter: ready and exit do not run again.
  if (old_tree != new_parent->tree_) {
    if (old_tree) leave_tree();
    if (new_parent->tree_) enter_tree(new_parent->tree_);
  }
  parent_changed();
  if (keep_world) restore_world_placement();
}

bool Node::is_ancestor_of(const Node* n) const {
  for (const Node* p = n ? n->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

int Node::index_in_parent() const {
  if (!parent_) return -1;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return int(i);
  return -1;
}

void Node::move_child(Node* child, size_t index) {
  int from = child ? child->index_in_parent() : -1;
  if (from < 0 || child->parent_ != this) return;
  // The index counts positions after the child is taken out: in A B C D, moving A to 2 gives B C A
  // D. Larger indexes mean the end.
  index = std::min(index, children_.size() - 1);
  auto owned = std::move(children_[size_t(from)]);
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + long(index), std::move(owned));
}

Node* Node::find(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Node* n = c->find(name)) return n;
  }
  return nullptr;
}

std::unique_ptr<Node> Node::duplicate() const {
  std::unique_ptr<Node> copy = clone_self();
  for (const auto& c : children_) copy->add_child(c->duplicate());
  return copy;
}

// Outside a tree this sets the flag alone; enter_tree hands the node to the removal queue later.
void Node::queue_free() {
  if (queued_) return;
  queued_ = true;
  if (tree_) tree_->queue_removal(this);
}

bool Node::is_live() const {
  for (const Node* n = this; n; n = n->parent_)
    if (n->queued_) return false;
  return true;
}

// The nearest mode other than INHERIT decides, starting at this node. An INHERIT button under an
// ALWAYS menu runs even if the root is PAUSABLE.
bool Node::effectively_always() const {
  for (const Node* n = this; n; n = n->parent_) {
    if (n->process_mode == ProcessMode::ALWAYS) return true;
    if (n->process_mode == ProcessMode::PAUSABLE) return false;
  }
  return false;
}

bool Node::can_process() const {
  if (!is_live()) return false;
  if (!tree_ || !tree_->paused()) return true;
  return effectively_always();
}

std::shared_ptr<Tween> Node::create_tween() {
  if (!tree_) return std::make_shared<Tween>(life_);  // never runs, but safe to configure
  return tree_->create_tween(this);
}

// Outside a tree the task is dropped without being started.
void Node::start_task(Task task) {
  if (tree_) tree_->start_task(std::move(task), this);
}

void Node::enter_tree(SceneTree* t) {
  tree_ = t;
  for (auto& c : children_) c->enter_tree(t);
  if (queued_) t->queue_removal(this);
  if (!was_ready_) {
    // Set before the call, so leaving and entering again from inside ready() does not run it
    // twice.
    was_ready_ = true;
    ready();
  }
}

void Node::leave_tree() {
  exit_tree();
  for (auto& c : children_) c->leave_tree();
  tree_ = nullptr;
}

}  // namespace eng
