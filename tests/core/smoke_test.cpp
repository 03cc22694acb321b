/*
 * Steps an empty tree once and expects a frame count of one.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"

TEST(Smoke, TreeSteps) {
  eng::SceneTree tree;
  tree.step(0.016);
  EXPECT_EQ(tree.frame(), 1u);
}
