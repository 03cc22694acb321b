#include <gtest/gtest.h>

#include "engine/core/node3d.h"

using namespace eng;

namespace {
void expect_near(Vec3 a, Vec3 b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Node3D, FacingFollowsHeading) {
  expect_near(Node3D::facing(0), {0, 0, -1});
  expect_near(Node3D::facing(PI / 2), {-1, 0, 0});
  Node3D n;
  n.set_yaw(PI / 2);
  // The local -z axis is the facing direction.
  expect_near(n.world_transform().basis * Vec3{0, 0, -1}, n.forward());
}

TEST(Node3D, RotationOrderYawThenPitchThenRoll) {
  Node3D n;
  n.set_rotation({0.4, PI / 2, 0});  // pitch 0.4 raises the front, turned left by yaw
  Vec3 front = n.world_transform().basis * Vec3{0, 0, -1};
  expect_near(front, {-std::cos(0.4), std::sin(0.4), 0});
  n.set_rotation({0, 0, PI / 2});  // roll turns the own x axis up
  expect_near(n.world_transform().basis * Vec3{1, 0, 0}, {0, 1, 0});
  // Euler angles survive a round trip through the basis.
  Vec3 e{0.3, -1.2, 0.7};
  expect_near(Basis::from_euler(e).to_euler(), e);
}

TEST(Node3D, WorldTransformChainsAndUpdatesWhenParentMoves) {
  Node3D root;
  auto* arm = root.add<Node3D>();
  arm->set_position({0, 1, 0});
  arm->set_uniform_scale(2.0);
  auto* plain = arm->add<Node>();  // a plain node in between passes the placement on
  auto* hand = plain->add<Node3D>();
  hand->set_position({1, 0, 0});
  expect_near(hand->world_position(), {2, 1, 0});
  root.set_yaw(PI);
  expect_near(hand->world_position(), {-2, 1, 0});
  hand->set_world_position({0, 0, 0});
  expect_near(hand->world_position(), {0, 0, 0});
  expect_near(hand->position(), {0, -0.5, 0});
}

TEST(Node3D, LookAtPointsMinusZAtTarget) {
  Node3D cam;
  cam.set_position({0, 5, 5});
  cam.look_at({0, 0, 0});
  Vec3 dir = cam.world_transform().basis * Vec3{0, 0, -1};
  expect_near(dir.normalized(), Vec3{0, -1, -1}.normalized());
  expect_near(cam.world_transform().basis * Vec3{1, 0, 0}, {1, 0, 0});
}
