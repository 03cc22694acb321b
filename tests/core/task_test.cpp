/*
 * Runs coroutine scripts on nodes and reads their progress from a log of strings. A script runs up
 * to its first wait inside start_task; after that, tree steps carry it on, so each expected log
 * follows from the number and length of the steps. The cases also cover nesting, pausing, removal
 * of the node, and waits on real time and tweens.
 */
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"

using namespace eng;

namespace {

// The log pointer is copied into the coroutine's frame, so the vector must outlive every resume
// that pushes to it.
Task sequence(std::vector<std::string>* log) {
  log->push_back("start");
  co_await wait_seconds(0.5);
  log->push_back("half");
  co_await wait_frames(2);
  log->push_back("frames");
}

Task inner(std::vector<std::string>* log) {
  log->push_back("inner-start");
  co_await wait_seconds(0.2);
  log->push_back("inner-end");
}

Task outer(std::vector<std::string>* log) {
  co_await inner(log);
  log->push_back("after-inner");
  co_await inner(log);
  log->push_back("done");
}

}  // namespace

TEST(Task, RunsToFirstWaitAtOnceThenWaitsSecondsAndFrames) {
  SceneTree tree;
  std::vector<std::string> log;
  auto* n = tree.root().add<Node>();
  n->start_task(sequence(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  for (int i = 0; i < 4; ++i) tree.step(0.1);
  EXPECT_EQ(log.size(), 1u);
  tree.step(0.1);  // 0.5 s reached
  EXPECT_EQ(log.back(), "half");
  // First of the two frames waited for; the next step completes the wait.
  tree.step(0.1);
  EXPECT_EQ(log.back(), "half");
  tree.step(0.1);
  EXPECT_EQ(log.back(), "frames");
  tree.step(0.1);
  EXPECT_EQ(tree.running_tasks(), 0u);
}

TEST(Task, NestedTasksResumeTheirCaller) {
  SceneTree tree;
  std::vector<std::string> log;
  tree.root().add<Node>()->start_task(outer(&log));
  for (int i = 0; i < 10; ++i) tree.step(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"inner-start", "inner-end", "after-inner", "inner-start",
                                           "inner-end", "done"}));
}

TEST(Task, PausesWithItsNodeUnlessItRunsAlways) {
  SceneTree tree;
  std::vector<std::string> game_log, tour_log;
  auto* game = tree.root().add<Node>();
  auto* tour = tree.root().add<Node>();
  tour->process_mode = ProcessMode::ALWAYS;
  game->start_task(sequence(&game_log));
  tour->start_task(sequence(&tour_log));
  tree.set_paused(true);
  // 0.6 s in all: the tour passes its 0.5 s wait on the fifth step and is one frame into the next
  // wait on the sixth, hence two entries.
  for (int i = 0; i < 6; ++i) tree.step(0.1);
  EXPECT_EQ(game_log.size(), 1u);
  EXPECT_EQ(tour_log.size(), 2u);
}

TEST(Task, DiesWithItsNode) {
  SceneTree tree;
  std::vector<std::string> log;
  auto* n = tree.root().add<Node>();
  n->start_task(outer(&log));
  n->queue_free();
  // 0.5 s would be enough for the 0.2 s wait to end, so a missing "inner-end" shows that the task
  // was dropped.
  for (int i = 0; i < 5; ++i) tree.step(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"inner-start"}));
  EXPECT_EQ(tree.running_tasks(), 0u);
}

TEST(Task, WaitsForRealTimeAndTweens) {
  FixedClock clk;
  set_clock(&clk);
  SceneTree tree;
  auto* n = tree.root().add<Node>();
  std::vector<std::string> log;
  auto tw = n->create_tween();
  tw->tween_interval(0.3);
  // Captures nothing and takes its data as parameters: those are copied into the coroutine's
  // frame, while captures would stay in the lambda object.
  auto script = [](std::vector<std::string>* l, std::shared_ptr<Tween> t) -> Task {
    co_await wait_real_seconds(1.0);
    l->push_back("real");
    co_await wait_tween(t);
    l->push_back("tween");
  };
  n->start_task(script(&log, std::move(tw)));
  tree.step(5.0);  // lots of frame time, no real time
  EXPECT_TRUE(log.empty());
  clk.msec = 1000;
  tree.step(0.0);
  EXPECT_EQ(log, (std::vector<std::string>{"real", "tween"})) << "the tween ended long ago";
  // The clock is a local of this test, so it must not stay set after the test returns.
  set_clock(nullptr);
}
