/*
 * Creates timers with counting callbacks and steps the tree by fixed amounts to see when they
 * fire. The cases cover single firing, pausing, binding to a node, cancelling, and creating a
 * timer from a callback.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"

using namespace eng;

TEST(Timer, FiresOnceWhenDue) {
  SceneTree tree;
  int fired = 0;
  tree.create_timer(0.25, [&] { ++fired; });
  for (int i = 0; i < 2; ++i) tree.step(0.1);
  EXPECT_EQ(fired, 0);
  // Elapsed time goes from 0.2 to 0.3 and so passes 0.25; a timer fires on the first step that
  // reaches its time.
  tree.step(0.1);
  EXPECT_EQ(fired, 1);
  for (int i = 0; i < 5; ++i) tree.step(0.1);
  EXPECT_EQ(fired, 1);
}

TEST(Timer, RunsWhilePausedUnlessToldOtherwise) {
  SceneTree tree;
  int runs = 0, pauses = 0;
  tree.create_timer(0.3, [&] { ++runs; });
  tree.create_timer(
      0.3, [&] { ++pauses; }, nullptr, TimerMode::PAUSES_WITH_TREE);
  tree.set_paused(true);
  for (int i = 0; i < 5; ++i) tree.step(0.1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(pauses, 0);
  tree.set_paused(false);
  for (int i = 0; i < 3; ++i) tree.step(0.1);
  EXPECT_EQ(pauses, 1);
}

TEST(Timer, BoundTimerDiesWithNodeAndCanBeCancelled) {
  SceneTree tree;
  int fired = 0;
  auto* n = tree.root().add<Node>();
  tree.create_timer(
      0.1, [&] { ++fired; }, n);
  TimerHandle h = tree.create_timer(0.1, [&] { ++fired; });
  EXPECT_TRUE(h.pending());
  h.cancel();
  n->queue_free();
  // Each step is longer than the 0.1 s delay, so only the cancel and the queued node keep the
  // count at 0.
  tree.step(0.2);
  tree.step(0.2);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(h.pending());
}

TEST(Timer, CallbackMayCreateTimers) {
  SceneTree tree;
  std::vector<int> order;
  tree.create_timer(0.1, [&] {
    order.push_back(1);
    tree.create_timer(0.1, [&] { order.push_back(2); });
  });
  // The inner timer is created during this step and must not use up the step's time: it fires on
  // the next one.
  tree.step(0.1);
  EXPECT_EQ(order, (std::vector<int>{1}));
  tree.step(0.1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}
