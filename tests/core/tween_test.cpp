/*
 * Checks the easing curves against a table of values, then drives tweens through tree steps of
 * chosen length. Callbacks write into local variables, and the expected numbers follow from how a
 * step's time is shared out among the tween's delays, intervals and animations. Later cases cover
 * loops, pausing, removal of the node and killing a tween from inside its own callback.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"

using namespace eng;

// One row of the table: a curve, its direction, the time fraction from 0 to 1 and the eased value.
// The value may leave that range, as the BACK and ELASTIC rows do.
struct EaseCase {
  Trans trans;
  Ease ease;
  double t, expected;
};

class EasingCurves : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EasingCurves, ValueAtKnownPoints) {
  const EaseCase& c = GetParam();
  // The tolerance allows for table values rounded to a few decimals. OUT mirrors IN, so cubic OUT
  // at 0.5 is 1 - 0.5^3 = 0.875; IN_OUT squeezes IN into the first half, so at 0.25 it is 0.125 /
  // 2 = 0.0625.
  EXPECT_NEAR(ease(c.trans, c.ease, c.t), c.expected, 1e-4);
}

// Reference values from the closed forms: sine in 1-cos(pi t/2); cubic t^3; back with
// s = 1.70158; elastic with period 0.3.
INSTANTIATE_TEST_SUITE_P(Table, EasingCurves,
                         ::testing::Values(EaseCase{Trans::LINEAR, Ease::IN, 0.3, 0.3},
                                           EaseCase{Trans::LINEAR, Ease::IN_OUT, 0.75, 0.75},
                                           EaseCase{Trans::SINE, Ease::IN, 0.5, 0.292893},
                                           EaseCase{Trans::SINE, Ease::OUT, 0.5, 0.707107},
                                           EaseCase{Trans::SINE, Ease::IN_OUT, 0.25, 0.146447},
                                           EaseCase{Trans::SINE, Ease::IN_OUT, 0.5, 0.5},
                                           EaseCase{Trans::CUBIC, Ease::IN, 0.5, 0.125},
                                           EaseCase{Trans::CUBIC, Ease::OUT, 0.5, 0.875},
                                           EaseCase{Trans::CUBIC, Ease::IN_OUT, 0.25, 0.0625},
                                           EaseCase{Trans::CUBIC, Ease::IN_OUT, 0.75, 0.9375},
                                           EaseCase{Trans::BACK, Ease::IN, 0.5, -0.0876975},
                                           EaseCase{Trans::BACK, Ease::OUT, 0.5, 1.0876975},
                                           EaseCase{Trans::BACK, Ease::OUT, 0.8, 1.046451},
                                           EaseCase{Trans::BACK, Ease::IN_OUT, 0.25, -0.0438488},
                                           EaseCase{Trans::ELASTIC, Ease::OUT, 0.1, 1.25},
                                           EaseCase{Trans::ELASTIC, Ease::OUT, 0.25, 0.911612},
                                           EaseCase{Trans::ELASTIC, Ease::IN, 0.9, -0.25},
                                           EaseCase{Trans::ELASTIC, Ease::IN_OUT, 0.5, 0.5},
                                           EaseCase{Trans::BACK, Ease::OUT, 0.0, 0.0},
                                           EaseCase{Trans::ELASTIC, Ease::OUT, 1.0, 1.0}));

TEST(Tween, AnimatesValueAndFinishes) {
  SceneTree tree;
  auto* n = tree.root().add<Node>();
  double v = -1;
  int done = 0;
  auto tw = n->create_tween();
  tw->tween_value<double>([&](double x) { v = x; }, 2.0, 4.0, 1.0);
  tw->finished.connect([&] { ++done; });
  tree.step(0.25);
  EXPECT_NEAR(v, 2.5, 1e-9);
  tree.step(0.5);
  EXPECT_NEAR(v, 3.5, 1e-9);
  // Total time is now 1.25 s for a 1 s animation: the value must stop at exactly 4.0 and not run
  // on to 4.5.
  tree.step(0.5);
  EXPECT_DOUBLE_EQ(v, 4.0);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tw->is_running());
}

TEST(Tween, SequenceCarriesLeftoverTimeAndDelays) {
  SceneTree tree;
  auto* n = tree.root().add<Node>();
  double a = 0, b = 0;
  std::vector<std::string> events;
  auto tw = n->create_tween();
  tw->tween_value<double>([&](double x) { a = x; }, 0.0, 1.0, 0.5);
  // Takes no time, so it runs in the same step that completes the first animation, and the rest of
  // that step goes to the delay.
  tw->tween_callback([&] { events.push_back("mid"); });
  tw->tween_value<double>([&](double x) { b = x; }, 0.0, 1.0, 1.0).set_delay(0.5);
  tree.step(0.75);  // 0.5 into the first, 0.25 of the delay
  EXPECT_DOUBLE_EQ(a, 1.0);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_DOUBLE_EQ(b, 0.0);
  tree.step(0.5);  // delay over, 0.25 into the second
  EXPECT_NEAR(b, 0.25, 1e-9);
}

TEST(Tween, ParallelStepsRunTogether) {
  SceneTree tree;
  auto* n = tree.root().add<Node>();
  double a = 0, b = 0, c = 0;
  auto tw = n->create_tween();
  tw->tween_value<double>([&](double x) { a = x; }, 0.0, 1.0, 1.0);
  // parallel() joins the step added next to the one before it. The pair lasts 1.0 s, as long as
  // its slower member.
  tw->parallel().tween_value<double>([&](double x) { b = x; }, 0.0, 1.0, 0.5);
  tw->tween_value<double>([&](double x) { c = x; }, 0.0, 1.0, 1.0);
  tree.step(0.5);
  EXPECT_NEAR(a, 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(b, 1.0);
  EXPECT_DOUBLE_EQ(c, 0.0) << "the third waits for the slower of the pair";
  // 0.5 s finishes the pair, and the remaining 0.25 s goes into the third animation.
  tree.step(0.75);
  EXPECT_NEAR(c, 0.25, 1e-9);
}

TEST(Tween, PropertyStartsFromCurrentValueWhenItsStepBegins) {
  SceneTree tree;
  auto* n = tree.root().add<Node>();
  double v = 10;
  auto tw = n->create_tween();
  tw->tween_interval(0.5);
  // The getter is read when this step begins, after the interval. By then v is 0, so halfway to 20
  // is 10; a start value taken here, at creation, would give 15.
  tw->tween_property<double>([&] { return v; }, [&](double x) { v = x; }, 20.0, 1.0);
  tree.step(0.25);
  v = 0;  // changed before the property step begins
  tree.step(0.25);
  tree.step(0.5);
  EXPECT_NEAR(v, 10.0, 1e-9);
}

TEST(Tween, EndlessLoopAndLoopCount) {
  SceneTree tree;
  auto* n = tree.root().add<Node>();
  int ticks = 0, loops = 0;
  auto endless = n->create_tween();
  // Without an argument the tween repeats without end; with a count it stops after that many
  // rounds.
  endless->set_loops();
  endless->tween_interval(0.1);
  endless->tween_callback([&] { ++ticks; });
  auto twice = n->create_tween();
  twice->set_loops(2);
  twice->tween_interval(0.1);
  // Emitted for the last round as well, so two loops give two calls.
  twice->loop_finished.connect([&](int) { ++loops; });
  for (int i = 0; i < 10; ++i) tree.step(0.1);
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(loops, 2);
  EXPECT_TRUE(endless->is_running());
  EXPECT_FALSE(twice->is_running());
}

TEST(Tween, ZeroLengthEndlessLoopDoesNotHang) {
  SceneTree tree;
  auto* n = tree.root().add<Node>();
  int calls = 0;
  auto tw = n->create_tween();
  tw->set_loops();
  // The only step takes no time, so carrying leftover time into the next round would never use it
  // up. The tween has to give up after one round per tree step, hence two calls for two steps.
  tw->tween_callback([&] { ++calls; });
  tree.step(0.1);
  tree.step(0.1);
  EXPECT_EQ(calls, 2);
}

TEST(Tween, PausesWithItsNodeAndDiesWithIt) {
  SceneTree tree;
  auto* game = tree.root().add<Node>();
  auto* ui = tree.root().add<Node>();
  ui->process_mode = ProcessMode::ALWAYS;
  double g = 0, u = 0;
  // The returned pointers are dropped at once, yet the tween on ui goes on: a running tween does
  // not need its creator to hold it.
  game->create_tween()->tween_value<double>([&](double x) { g = x; }, 0.0, 1.0, 1.0);
  ui->create_tween()->tween_value<double>([&](double x) { u = x; }, 0.0, 1.0, 1.0);
  tree.set_paused(true);
  tree.step(0.5);
  EXPECT_DOUBLE_EQ(g, 0.0);
  EXPECT_NEAR(u, 0.5, 1e-9);
  tree.set_paused(false);
  game->queue_free();
  tree.step(0.1);  // queued: the tween no longer calls into it
  EXPECT_DOUBLE_EQ(g, 0.0);
  tree.step(0.1);
  // The tween left is the one on ui, 0.7 s into its 1 s; the other went with its node.
  EXPECT_EQ(tree.running_tweens(), 1u);
}

TEST(Tween, ProgressCallbackAndEasing) {
  SceneTree tree;
  auto* n = tree.root().add<Node>();
  double p = -1;
  n->create_tween()
      ->tween_progress([&](double x) { p = x; }, 1.0)
      .set_trans(Trans::CUBIC)
      .set_ease(Ease::IN);
  // The callback receives the eased fraction, not the elapsed one: 0.5^3 = 0.125.
  tree.step(0.5);
  EXPECT_NEAR(p, 0.125, 1e-9);
  tree.step(0.5);
  EXPECT_DOUBLE_EQ(p, 1.0);
}

TEST(Tween, KillFromItsOwnCallbackStopsIt) {
  SceneTree tree;
  auto* n = tree.root().add<Node>();
  int after = 0, finished = 0;
  auto tw = n->create_tween();
  // Captures tw by reference; a copied shared pointer stored inside the tween would make it own
  // itself. The kill must also hold back the next callback, which is due in the same step, and the
  // finished signal.
  tw->tween_callback([&] { tw->kill(); });
  tw->tween_callback([&] { ++after; });
  tw->finished.connect([&] { ++finished; });
  tree.step(0.1);
  tree.step(0.1);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(finished, 0);
}
