/*
 * Builds small node trees, mostly under a SceneTree, and drives them with step, notify or
 * deliver_unhandled_input. Probe nodes write to logs, counters or flags that the test then
 * compares, so the order of calls becomes visible. Parents own their children, and the raw
 * pointers that add returns are good only while the node lives. Adding to a live tree calls ready
 * at once, so tests that look at updates clear the log between building and stepping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/core/scene_tree.h"

using namespace eng;

namespace {

// Records its updates into a shared log.
class Recorder : public Node {
 public:
  // The log is borrowed: it has to outlive the last ready or update call on this node.
  Recorder(std::string name, std::vector<std::string>* log) : Node(std::move(name)), log_(log) {}
  void update(double) override { log_->push_back(name()); }
  void ready() override { log_->push_back("ready:" + name()); }

 private:
  std::vector<std::string>* log_;
};

}  // namespace

TEST(Node, UpdatesParentsBeforeChildrenInChildOrder) {
  SceneTree tree;
  std::vector<std::string> log;
  auto* a = tree.root().add<Recorder>("a", &log);
  auto* b = a->add<Recorder>("b", &log);
  b->add<Recorder>("c", &log);
  a->add<Recorder>("d", &log);
  tree.root().add<Recorder>("e", &log);
  log.clear();
  tree.step(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(Node, ReadyRunsOnceChildrenFirst) {
  SceneTree tree;
  std::vector<std::string> log;
  // Built outside the tree, so that ready waits for add_child. The pointer returned there stays
  // usable because ownership passes to the tree.
  auto p = std::make_unique<Recorder>("p", &log);
  p->add<Recorder>("q", &log);
  EXPECT_TRUE(log.empty());  // not in a tree yet
  Node* raw = tree.root().add_child(std::move(p));
  EXPECT_EQ(log, (std::vector<std::string>{"ready:q", "ready:p"}));
  raw->reparent(&tree.root());  // same parent: nothing happens
  auto* other = tree.root().add<Node>("other");
  raw->reparent(other);
  // Moving a node inside the tree does not make it ready again, so the log still holds the first
  // two lines.
  EXPECT_EQ(log.size(), 2u);
}

TEST(Node, NodeAddedDuringFrameUpdatesFromNextFrame) {
  SceneTree tree;
  std::vector<std::string> log;
  struct Spawner : Node {
    std::vector<std::string>* log;
    void update(double) override {
      // The check limits this to one child; without it every frame would add another.
      if (child_count() == 0) add<Recorder>("late", log);
    }
  };
  auto* s = tree.root().add<Spawner>();
  s->log = &log;
  tree.step(0.1);
  // Only an exact "late" counts, so the "ready:late" line written on adding does not disturb the
  // result.
  EXPECT_EQ(std::count(log.begin(), log.end(), "late"), 0);
  tree.step(0.1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "late"), 1);
}

TEST(Node, FindByExactNameAtAnyDepth) {
  Node root("root");
  auto* a = root.add<Node>("a");
  auto* deep = a->add<Node>("x")->add<Node>("target");
  // This longer name and the shorter "targe" below rule out prefix matching in either direction.
  root.add<Node>("target_not");
  EXPECT_EQ(root.find("target"), deep);
  EXPECT_EQ(root.find("targe"), nullptr);
  EXPECT_EQ(root.find("a"), a);
}

TEST(Node, RemovalTakesEffectAtEndOfFrame) {
  SceneTree tree;
  std::vector<std::string> log;
  auto* victim = tree.root().add<Recorder>("victim", &log);
  victim->add<Recorder>("child", &log);
  Handle<Node> h = victim;
  struct Killer : Node {
    Node* target = nullptr;
    bool seen_still_child = false;
    void update(double) override {
      target->queue_free();
      target->queue_free();  // twice is harmless
      // Queuing leaves the node attached for the rest of the frame, so code that runs later in it
      // can still meet the node and has to ask is_queued_for_removal.
      seen_still_child = target->parent() == parent() && target->is_queued_for_removal();
    }
  };
  auto* killer = tree.root().add<Killer>();
  killer->move_child(killer, 0);
  // The killer was added after the victim. Without the move the victim would update and log before
  // being queued.
  tree.root().move_child(killer, 0);  // runs before the victim
  killer->target = victim;
  log.clear();
  tree.step(0.1);
  EXPECT_TRUE(killer->seen_still_child);
  EXPECT_TRUE(log.empty()) << "a queued node and its children are not updated";
  EXPECT_FALSE(h) << "gone after the frame";
  EXPECT_EQ(tree.root().find("child"), nullptr);
}

TEST(Node, HandleReadsEmptyOnceNodeIsGone) {
  Handle<Node> h;
  {
    auto n = std::make_unique<Node>("n");
    // The handle does not own the node: the unique_ptr destroys it at the end of the block, and
    // the handle then reads as null instead of dangling.
    h = n.get();
    EXPECT_TRUE(h);
    EXPECT_TRUE(h.alive());
  }
  EXPECT_FALSE(h);
  EXPECT_EQ(h.get(), nullptr);
}

TEST(Node, DuplicateCopiesChildrenAndKeepsTypes) {
  Node3D src("src");
  src.set_position({1, 2, 3});
  auto* c = src.add<Node3D>("kid");
  c->set_yaw(0.5);
  c->add<Node>("grandkid");
  auto copy = src.duplicate();
  // The cast fails if the copy were made as a plain Node, which would also lose the position.
  auto* c3 = dynamic_cast<Node3D*>(copy.get());
  ASSERT_NE(c3, nullptr);
  EXPECT_EQ(c3->position(), (Vec3{1, 2, 3}));
  auto* kid = copy->find_as<Node3D>("kid");
  ASSERT_NE(kid, nullptr);
  // The children are copied as well, not shared with the source.
  EXPECT_NE(kid, c);
  EXPECT_DOUBLE_EQ(kid->yaw(), 0.5);
  EXPECT_NE(copy->find("grandkid"), nullptr);
  EXPECT_EQ(copy->parent(), nullptr);
}

TEST(Node, ReparentKeepsWorldPlacement) {
  SceneTree tree;
  auto* a = tree.root().add<Node3D>("a");
  a->set_position({5, 0, 0});
  a->set_yaw(PI / 2);
  auto* b = tree.root().add<Node3D>("b");
  b->set_position({0, 1, 0});
  b->set_uniform_scale(2.0);
  auto* item = a->add<Node3D>("item");
  item->set_position({1, 0, 0});
  // The yaw turns the item's local x offset to -z, so it stands at (5, 0, -1). Under b, which is
  // raised by 1 and scaled by 2, the same place is (2.5, -0.5, -0.5) locally, so reparent has to
  // rewrite the local position.
  Vec3 before = item->world_position();
  Vec3 fwd_before = item->world_transform().basis * Vec3{0, 0, -1};
  item->reparent(b);
  EXPECT_EQ(item->parent(), b);
  EXPECT_NEAR(item->world_position().distance_to(before), 0.0, 1e-9);
  Vec3 fwd_after = item->world_transform().basis * Vec3{0, 0, -1};
  EXPECT_NEAR(fwd_after.normalized().distance_to(fwd_before.normalized()), 0.0, 1e-9);
  // Refuses cycles.
  b->reparent(item);
  EXPECT_EQ(b->parent(), &tree.root());
}

TEST(Node, PauseStopsPausableNodesButNotAlwaysRunningOnes) {
  SceneTree tree;
  std::vector<std::string> log;
  auto* game = tree.root().add<Recorder>("game", &log);
  game->add<Recorder>("game_child", &log);
  auto* ui = tree.root().add<Recorder>("ui", &log);
  // A child without a mode of its own follows its parent: ui_child keeps running because of this
  // line, while ui_pausable overrides it and stops.
  ui->process_mode = ProcessMode::ALWAYS;
  ui->add<Recorder>("ui_child", &log);
  auto* ui_pausable = ui->add<Recorder>("ui_pausable", &log);
  ui_pausable->process_mode = ProcessMode::PAUSABLE;
  log.clear();
  tree.set_paused(true);
  tree.step(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"ui", "ui_child"}));
  tree.set_paused(false);
  log.clear();
  tree.step(0.1);
  EXPECT_EQ(log.size(), 5u);
}

TEST(Node, NotificationsReachEveryNodeWhilePaused) {
  SceneTree tree;
  struct Listener : Node {
    std::vector<Notification> got;
    void notification(Notification n) override { got.push_back(n); }
  };
  // The plain node in between shows that notifications travel below the root's direct children.
  auto* l = tree.root().add<Node>()->add<Listener>();
  tree.set_paused(true);
  tree.notify(Notification::FOCUS_OUT);
  tree.notify(Notification::CLOSE_REQUEST);
  EXPECT_EQ(l->got,
            (std::vector<Notification>{Notification::FOCUS_OUT, Notification::CLOSE_REQUEST}));
}

TEST(Node, UnhandledInputGoesLastToFirstUntilTaken) {
  SceneTree tree;
  struct Taker : Node {
    bool take;
    int* seen;
    bool unhandled_input(const InputEvent&) override {
      ++*seen;
      return take;
    }
  };
  int first_seen = 0, second_seen = 0;
  auto* first = tree.root().add<Taker>();
  first->take = true;
  first->seen = &first_seen;
  auto* second = tree.root().add<Taker>();
  second->take = true;
  second->seen = &second_seen;
  // The last sibling is asked first, and since it takes the click the first one does not hear of
  // it.
  EXPECT_TRUE(tree.deliver_unhandled_input(InputEvent::click({1, 1})));
  EXPECT_EQ(second_seen, 1);
  EXPECT_EQ(first_seen, 0);
  // No step follows, so the node is still in the tree. Being queued is enough for input to pass it
  // by.
  second->queue_free();  // a queued node no longer takes input
  EXPECT_TRUE(tree.deliver_unhandled_input(InputEvent::click({1, 1})));
  EXPECT_EQ(second_seen, 1);
  EXPECT_EQ(first_seen, 1);
}
