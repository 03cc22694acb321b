// Screen-space questions asked of the camera without any GL: rays through screen points, screen
// points of world points, what lies behind, all agreeing with the matrices the renderer draws by.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/gfx/camera.h"

namespace eng {
namespace {

// One camera set-up, which posed() turns into a Camera. Tests multiply `window` by a share or by
// 0.5 to get screen points in pixels, and print `what` to tell which pose failed.
struct Pose {
  const char* what;
  Vec3 eye, target;
  double fov;
  Vec2 window;
};

// The shapes run from 9:16 to 3:1, so mixing up width and height shows. The eye looking down sits
// 0.01 off the vertical, which keeps its view direction from being exactly parallel to the y axis.
const Pose POSES[] = {
    {"landscape, looking down the table", {0, 6, 7}, {0, 0, 0}, 50, {1280, 720}},
    {"portrait", {-3, 2, 1}, {1, 0.5, -2}, 75, {720, 1280}},
    {"square, wide angle", {0.3, -1, 4}, {0, 0, 0}, 110, {640, 640}},
    {"letterbox, narrow", {10, 0.5, 0}, {0, 0, 0}, 20, {300, 100}},
    {"odd size, straight down", {0.01, 9, 0}, {0, 0, 0}, 60, {333, 217}},
    {"a single pixel", {1, 1, 1}, {0, 0, 0}, 60, {1, 1}},
};

// Screen points as shares of the window: corners, centre, inside, and a little beyond the edges.
const Vec2 SCREEN_SHARES[] = {{0, 0},      {1, 0},     {0, 1},      {1, 1},    {0.5, 0.5},
                              {0.25, 0.8}, {0.9, 0.1}, {-0.2, 0.5}, {0.5, 1.3}};

std::unique_ptr<Camera> posed(const Pose& p) {
  auto cam = std::make_unique<Camera>();
  cam->fov = p.fov;
  cam->set_viewport_size(p.window);
  cam->look_at_from(p.eye, p.target);
  return cam;
}

// The camera looks along its own negative z axis. Normalizing makes a multiple of the result a
// distance in world units, which the near-plane cases depend on.
Vec3 forward_of(const Camera& cam) {
  return -cam.world_transform().basis.z.normalized();
}

TEST(CameraProjection, AScreenPointGoesToARayAndBackToTheSamePoint) {
  for (const Pose& pose : POSES) {
    SCOPED_TRACE(pose.what);
    auto owned = posed(pose);
    const Camera& cam = *owned;
    for (Vec2 share : SCREEN_SHARES) {
      // Share {-0.2, 0.5} of a 1280 by 720 window gives (-256, 360), left of the window, so
      // neither direction of the conversion may clamp to the edges.
      Vec2 s{share.x * pose.window.x, share.y * pose.window.y};
      Ray ray = cam.project_ray(s);
      EXPECT_NEAR(ray.direction.length(), 1.0, 1e-9);
      EXPECT_NEAR(ray.origin.distance_to(pose.eye), 0, 1e-9) << "rays start at the eye";
      // The direction has length 1, so t is the distance from the eye. One ray must land on one
      // screen point at each of these depths.
      for (double t : {0.2, 1.0, 7.5, 60.0}) {
        Vec2 back = cam.unproject_position(ray.origin + ray.direction * t);
        EXPECT_NEAR(back.x, s.x, 0.5) << "at " << s.x << ", " << s.y << ", distance " << t;
        EXPECT_NEAR(back.y, s.y, 0.5) << "at " << s.x << ", " << s.y << ", distance " << t;
      }
    }
  }
}

TEST(CameraProjection, TheCentreRayLooksWhereTheCameraLooks) {
  for (const Pose& pose : POSES) {
    auto owned = posed(pose);
    const Camera& cam = *owned;
    Vec3 dir = cam.project_ray(pose.window * 0.5).direction;
    Vec3 want = (pose.target - pose.eye).normalized();
    // The dot product of two unit vectors is the cosine of the angle between them; within 1e-9 of
    // 1 means less than about 0.00005 radians apart.
    EXPECT_NEAR(dir.dot(want), 1.0, 1e-9) << pose.what;
    // Up on the screen is up in the world (unless looking straight down).
    if (std::abs(want.y) < 0.9) {
      // Screen y runs downwards from 0 at the top edge, so the ray through the top middle must
      // climb more than the centre ray.
      Vec3 higher = cam.project_ray({pose.window.x * 0.5, 0}).direction;
      EXPECT_GT(higher.y, dir.y) << pose.what;
    }
  }
}

TEST(CameraProjection, ScreenPointsMatchTheMatricesTheRendererDrawsWith) {
  const Vec3 points[] = {{0, 0, 0}, {1, 0.5, -0.5}, {-2, 0, 1}, {0.3, 1.2, 0.1}};
  for (const Pose& pose : POSES) {
    SCOPED_TRACE(pose.what);
    auto owned = posed(pose);
    const Camera& cam = *owned;
    Mat4 view_proj = cam.projection_matrix() * cam.view_matrix();
    for (Vec3 p : points) {
      // Dividing by clip.w only gives a usable screen point in front of the camera, so the other
      // points are skipped for that pose.
      if (cam.is_position_behind(p)) continue;
      Vec4 clip = view_proj * Vec4{p, 1};
      // After the division, x and y run from -1 to 1 with y upwards, hence the flipped sign for y.
      // For example (0.5, 0.5) in a 1280 by 720 window lands at (960, 180).
      Vec2 from_matrix{(clip.x / clip.w + 1) * 0.5 * pose.window.x,
                       (1 - clip.y / clip.w) * 0.5 * pose.window.y};
      Vec2 s = cam.unproject_position(p);
      EXPECT_NEAR(s.x, from_matrix.x, 0.5);
      EXPECT_NEAR(s.y, from_matrix.y, 0.5);
      // And the ray through that screen point passes through the point.
      Ray ray = cam.project_ray(s);
      Vec3 to_p = p - ray.origin;
      // Taking away the part of to_p along the ray leaves its distance from the ray: (3, 4, 0)
      // against direction (1, 0, 0) leaves (0, 4, 0), so 4.
      double off_ray = (to_p - ray.direction * to_p.dot(ray.direction)).length();
      EXPECT_LT(off_ray, 1e-6 * std::max(1.0, to_p.length()));
    }
  }
}

TEST(CameraProjection, ACameraInsideAMovedParentUsesItsWorldPlacement) {
  Node3D rig;
  rig.set_position({4, 1, -2});
  rig.set_yaw(0.7);
  rig.set_uniform_scale(2);
  // The rig's scale, turn and offset all apply to the camera: its local height of 1 becomes 1 + 2
  // * 1 = 3 in the world. Rays built from the local position would start in the wrong place.
  auto* cam = rig.add<Camera>("camera");
  cam->set_position({0, 1, 3});
  cam->set_pitch(-0.3);
  cam->set_viewport_size({800, 600});
  Ray ray = cam->project_ray({130, 470});
  EXPECT_NEAR(ray.origin.distance_to(cam->world_position()), 0, 1e-9);
  Vec2 back = cam->unproject_position(ray.origin + ray.direction * 5);
  EXPECT_NEAR(back.x, 130, 0.5);
  EXPECT_NEAR(back.y, 470, 0.5);
}

TEST(CameraProjection, WhatLiesBehindOrNearerThanTheNearPlane) {
  Camera cam;
  // Set here so that the cases at 0.04 and 0.06 lie on either side of it, whatever the default is.
  cam.near = 0.05;
  cam.look_at_from({3, 2, 1}, {0, 0, 0});
  Vec3 eye{3, 2, 1}, fwd = forward_of(cam);
  // At right angles to the view direction, so adding it leaves the depth alone: fwd * 2 + side * 5
  // is still 2 ahead, and side * 3 alone is at depth 0, which counts as behind.
  Vec3 side = fwd.cross({0, 1, 0}).normalized();
  struct Case {
    const char* what;
    Vec3 p;
    bool behind;
  };
  const Case cases[] = {
      {"the target", {0, 0, 0}, false},
      {"far ahead", eye + fwd * 80, false},
      {"ahead and off to the side", eye + fwd * 2 + side * 5, false},
      {"just past the near plane", eye + fwd * 0.06, false},
      {"nearer than the near plane", eye + fwd * 0.04, true},
      {"the eye itself", eye, true},
      {"straight beside", eye + side * 3, true},
      {"behind", eye - fwd * 2, true},
      {"behind and to the side", eye - fwd * 0.5 + side * 4, true},
  };
  for (const Case& c : cases) EXPECT_EQ(cam.is_position_behind(c.p), c.behind) << c.what;
}

}  // namespace
}  // namespace eng
