/*
 * Checks the kitchen's geometry and camera: ground height, reading the layout, building the world
 * from it, picking surfaces along a ray, the table's outline and how the view is framed. Most
 * tests make their own Kitchen from the shared fixture, change public fields of its world such as
 * obstacles or cam_dist, and then ask pick_ray or table_fits for the result. Time moves only
 * through run, step or update, so the camera tests can compare exact amounts of sway, shake and
 * glide. Parsing and ground height are tested without a world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/app/app.h"
#include "engine/gfx/camera.h"
#include "game/cheese.h"
#include "game/world.h"
#include "game/world_layout.h"
#include "tests/game/kitchen_fixture.h"

using eng::Vec2;
using eng::Vec3;
using game::World;
using kitchen_test::Kitchen;

namespace {

// A ray straight down onto (x, z).
std::optional<game::PickResult> pick_down(const World& w, double x, double z) {
  // Starts at height 5, above the tallest top used here (1.2), and goes straight down, so the hit
  // keeps the x and z given.
  return w.pick_ray({x, 5, z}, {0, -1, 0});
}

}  // namespace

TEST(WorldGround, FollowsThePlateProfileAndDropsToTheTableAtItsEdge) {
  // Flat at 0.05 to radius 1.05, up to 0.16 at 1.6, then falling by 0.125 per unit: 0.16 - 0.039 x
  // 0.125 = 0.155125 at 1.639. From 1.64 it is the table's 0.005.
  struct Case {
    double r, y;
  } cases[] = {{0, 0.05},      {1.05, 0.05},      {1.32, 0.1025}, {1.5, 0.143333}, {1.6, 0.16},
               {1.62, 0.1575}, {1.639, 0.155125}, {1.64, 0.005},  {3.0, 0.005}};
  for (const Case& c : cases) {
    // The profile is radial: the same at every bearing.
    for (double a : {0.0, 1.0, 2.5}) {
      EXPECT_NEAR(World::ground_y(c.r * std::cos(a), c.r * std::sin(a)), c.y, 1e-6)
          << "r " << c.r << " bearing " << a;
    }
  }
}

TEST(WorldLayout, ReadsEveryFieldAndDefaultsToNoObstacles) {
  std::string err;
  auto lay = game::parse_kitchen_layout(kitchen_test::LAYOUT, "test.json", &err);
  ASSERT_TRUE(lay) << err;
  EXPECT_DOUBLE_EQ(lay->table_rx, 6.4);
  EXPECT_DOUBLE_EQ(lay->table_rz, 4.5);
  EXPECT_DOUBLE_EQ(lay->plate_r, 1.62);
  EXPECT_EQ(lay->cam_target, Vec3(0, 0.2, 0.3));
  // The direction is stored at unit length, whatever length the file gives it.
  EXPECT_NEAR(lay->sun_dir_from.length(), 1.0, 1e-12);
  // An assertion, because the next lines index the second entry. An obstacle is listed as x, z,
  // radius, top.
  ASSERT_EQ(lay->obstacles.size(), 2u);
  EXPECT_DOUBLE_EQ(lay->obstacles[1].x, -3.0);
  EXPECT_DOUBLE_EQ(lay->obstacles[1].z, 1.5);
  EXPECT_DOUBLE_EQ(lay->obstacles[1].radius, 0.6);
  EXPECT_DOUBLE_EQ(lay->obstacles[1].top, 0.6);

  nlohmann::json j = nlohmann::json::parse(kitchen_test::LAYOUT);
  // The one block that may be left out: the other blocks, when missing, are refused in the next
  // test.
  j.erase("obstacles");
  lay = game::parse_kitchen_layout(j.dump(), "test.json", &err);
  ASSERT_TRUE(lay) << err;
  EXPECT_TRUE(lay->obstacles.empty());
}

TEST(WorldLayout, RejectsABrokenFileWithOneMessageNamingTheFault) {
  nlohmann::json good = nlohmann::json::parse(kitchen_test::LAYOUT);
  // Starts from a fresh copy of the good layout, so a case holds one fault only; with a null key
  // the whole block goes.
  auto without = [&](const char* block, const char* key) {
    nlohmann::json j = good;
    if (key)
      j[block].erase(key);
    else
      j.erase(block);
    return j.dump();
  };
  // Replaces or adds one value in a copy, leaving the rest of the layout valid.
  auto with = [&](const char* block, const char* key, nlohmann::json v) {
    nlohmann::json j = good;
    j[block][key] = v;
    return j.dump();
  };
  struct Case {
    std::string text;
    std::string expect;  // part of the message
  } cases[] = {
      {"{\"table\": {\"rx\": 6.4,,}}", "invalid JSON at byte"},
      {"{\n  \"table\": }", "line 2, column"},
      {"[1, 2]", "must be a JSON object"},
      {"", "invalid JSON"},
      {without("table", nullptr), "\"table\" is missing"},
      {without("table", "rz"), "\"table\" / \"rz\" is missing"},
      {without("plate", "radius"), "\"plate\" / \"radius\" is missing"},
      {without("camera", "target"), "\"camera\" / \"target\" is missing"},
      {without("sun", "dir_from"), "\"sun\" / \"dir_from\" is missing"},
      {without("cheese", "theta1"), "\"cheese\" / \"theta1\" is missing"},
      {without("cheese", "wheel_center"), "\"cheese\" / \"wheel_center\" is missing"},
      {with("table", "rx", "6.4"), "\"table\" / \"rx\" must be a number"},
      {with("camera", "target", {0, 1}), "\"camera\" / \"target\" must be a list of 3 numbers"},
      {with("cheese", "theta0", 10), "\"cheese\" / \"theta0\" must be below \"theta1\""},
      {with("sun", "dir_from", {0, 0, 0}), "\"sun\" / \"dir_from\" must not be zero"},
      {with("table", "rx", 0.1), "half-axes must be above 0.15"},
      {[&] {
         // Replaces the second obstacle by one without a top; the message counts entries from 0,
         // hence "1".
         nlohmann::json j = good;
         j["obstacles"][1] = {1, 2, 3};
         return j.dump();
       }(),
       "\"obstacles\" / \"1\" must be a list of 4 numbers"},
      // Valid numbers outside what a kitchen can be.
      {with("table", "rx", 1e308), "\"table\" / \"rx\" must be above 0.15 and at most 50"},
      {with("plate", "radius", -1), "\"plate\" / \"radius\" must be above 0"},
      {with("plate", "radius", 5), "\"plate\" / \"radius\" must be above 0 and at most 4.5"},
      {with("camera", "target", {0, 1e300, 0}), "\"camera\" / \"target\" must be at least -100"},
      {with("sun", "dir_from", {1e300, 1e300, 0}), "\"sun\" / \"dir_from\" must be at least"},
      {with("cheese", "wheel_center", {9, 0}),
       "\"cheese\" / \"wheel_center\" must lie on the table"},
      {with("cheese", "R", 1e9), "\"cheese\" / \"R\" must be above 0 and at most 4.5"},
      {with("cheese", "theta1", 400), "\"cheese\" / \"theta1\" must be at most 360 degrees past"},
      {[&] {
         // The layout has two obstacles, so writing index 2 makes the JSON array grow by one. The
         // limit of 2.25 is half of 4.5, the table's shorter half-axis.
         nlohmann::json j = good;
         j["obstacles"][2] = {0, 0, 1e6, 1};
         return j.dump();
       }(),
       "\"obstacles\" / \"2\" radius must be above 0 and at most 2.25"},
      {[&] {
         // Well formed, but x = 40 is far beyond the half-axis of 6.4.
         nlohmann::json j = good;
         j["obstacles"][0] = {40, 0, 0.5, 1};
         return j.dump();
       }(),
       "\"obstacles\" / \"0\" must stand on the table"},
      {[&] {
         // The entries themselves are valid and tiny, so the count alone, against a limit of 64,
         // is the fault.
         nlohmann::json j = good;
         j["obstacles"] = nlohmann::json::array();
         for (int i = 0; i < 100000; ++i) j["obstacles"].push_back({0, 0, 0.1, 0.1});
         return j.dump();
       }(),
       "\"obstacles\" must hold at most 64 obstacles"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(game::parse_kitchen_layout(c.text, "my_layout.json", &err)) << c.text;
    // The name passed in has to come back in the message, so that the user knows which file to
    // mend.
    EXPECT_NE(err.find("my_layout.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err;
  }
}

TEST(WorldBuild, AMissingOrBrokenLayoutBuildsNothing) {
  eng::SceneTree tree;
  auto* w = tree.root().add<World>();
  // Set before build(), like the path: both are read while the world is being built.
  w->dress = false;
  w->layout_path = testing::TempDir() + "/no_such_layout.json";
  EXPECT_FALSE(w->build());
  EXPECT_NE(w->build_error.find("no_such_layout.json"), std::string::npos) << w->build_error;
  // A failed build adds no nodes and leaves the pointers null, so a caller must check the result
  // before using the cheese or the camera.
  EXPECT_EQ(w->child_count(), 0u);
  EXPECT_EQ(w->cheese, nullptr);
  EXPECT_EQ(w->camera, nullptr);

  // Tried on the same world, so the second error must replace the first. The text breaks off after
  // rx 1, yet table_rx is still 6.4 below: nothing is taken from a file that does not parse.
  w->layout_path = kitchen_test::write_file("broken_layout.json", "{\"table\": {\"rx\": 1");
  EXPECT_FALSE(w->build());
  EXPECT_NE(w->build_error.find("invalid JSON"), std::string::npos) << w->build_error;
  EXPECT_EQ(w->child_count(), 0u);
  // Nothing is half-applied: the fields keep their values from before.
  EXPECT_DOUBLE_EQ(w->table_rx, 6.4);
  EXPECT_TRUE(w->obstacles.empty());
}

TEST(WorldBuild, HandsTheLayoutToTheCheese) {
  nlohmann::json j = nlohmann::json::parse(kitchen_test::LAYOUT);
  // Replaces the whole block, so all the cheese's required keys are given again.
  j["cheese"] = {{"wheel_center", {0.2, -0.1}},
                 {"R", 1.2},
                 {"H", 0.7},
                 {"y0", 0.06},
                 {"theta0", -90},
                 {"theta1", -30}};
  Kitchen k(j.dump());
  EXPECT_EQ(k.cheese->wheel_c, Vec2(0.2, -0.1));
  EXPECT_DOUBLE_EQ(k.cheese->R, 1.2);
  EXPECT_DOUBLE_EQ(k.cheese->H, 0.7);
  EXPECT_DOUBLE_EQ(k.cheese->y0, 0.06);
  // The angles reach the cheese in degrees, as the file has them, with no conversion to radians.
  EXPECT_DOUBLE_EQ(k.cheese->th0, -90);
  EXPECT_DOUBLE_EQ(k.cheese->th1, -30);
  // The world also keeps the parsed JSON itself, beside the fields taken from it.
  EXPECT_EQ(k.world->lay["cheese"]["R"], 1.2);
}

TEST(WorldPick, NamesTheSurfaceUnderAStraightDownRay) {
  Kitchen k;
  // A point on the wedge's top (bearing -60 degrees, radius 1).
  double cx = std::cos(eng::deg_to_rad(-60)), cz = std::sin(eng::deg_to_rad(-60));
  using S = game::Surface;
  // The names and the heights change at different radii: at 1.62 the surface is already called the
  // table while the ground there is still the rim's 0.1575. The obstacle at x = 3 can be picked to
  // 0.4 from its middle, so 3.39 hits its top and 3.41 passes to the table.
  struct Case {
    double x, z;
    game::Surface on;
    double y;
  } cases[] = {
      {0.5, 0.5, S::PLATE, 0.05},  // the plate's flat bottom (wedge is towards -z)
      {1.61, 0, S::PLATE, World::ground_y(1.61, 0)},
      {1.62, 0, S::TABLE, 0.1575},  // exactly at the plate radius: the table (on the rim)
      {4.0, -2.0, S::TABLE, 0.005},
      {6.4, 0, S::OFF, 0.005},  // exactly on the outline
      {0, 4.5, S::OFF, 0.005},
      {7.0, 3.0, S::OFF, 0.005},
      {3.0, 1.0, S::PROP, 1.0},      // an obstacle's top
      {3.39, 1.0, S::PROP, 1.0},     // inside 0.8 x its radius
      {3.41, 1.0, S::TABLE, 0.005},  // over its footprint, outside 0.8 x its radius
      {cx, cz, S::CHEESE, 0.87},
  };
  for (const Case& c : cases) {
    auto hit = pick_down(*k.world, c.x, c.z);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->on, c.on) << c.x << ", " << c.z;
    EXPECT_NEAR(hit->pos.y, c.y, 1e-5) << c.x << ", " << c.z;
    EXPECT_NEAR(hit->pos.x, c.x, 1e-9);
    EXPECT_NEAR(hit->pos.z, c.z, 1e-9);
    // The ground under the point: equal to pos on the ground, below it on a top.
    EXPECT_NEAR(hit->ground.y, World::ground_y(c.x, c.z), 1e-5);
    bool top = c.on == S::PROP || c.on == S::CHEESE;
    // Exact equality is meant: on the ground both fields hold the same point, and only a raised
    // top sets them apart.
    EXPECT_EQ(hit->ground == hit->pos, !top) << game::surface_name(c.on);
  }
}

TEST(WorldPick, TheNearestTopAlongTheRayWinsWhateverTheOrder) {
  Kitchen k;
  // From (0, 3, 0) down at 45 degrees along +x: the ray crosses y = 1 at x = 2 and y = 0.2 at
  // x = 2.8, both within the tops' discs.
  game::Obstacle high{2.0, 0.0, 0.5, 1.0}, low{2.8, 0.0, 0.5, 0.2};
  // One unit down for one along: from height 3 the ray is at height 1 at x = 2, and reaches the
  // table's 0.005 at x = 2.995.
  Vec3 o{0, 3, 0}, d = Vec3{1, -1, 0}.normalized();
  // Both orders are tried because a search that kept the first or the last match would still pass
  // one of them.
  for (auto order : {std::vector<game::Obstacle>{high, low}, {low, high}}) {
    k.world->obstacles = order;
    auto hit = k.world->pick_ray(o, d);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->on, game::Surface::PROP);
    EXPECT_NEAR(hit->pos.x, 2.0, 1e-9);
    EXPECT_NEAR(hit->pos.y, 1.0, 1e-9);
    EXPECT_NEAR(hit->ground.x, 2.995, 1e-6);  // the table behind both
    EXPECT_NEAR(hit->ground.y, 0.005, 1e-9);
  }
}

TEST(WorldPick, TheCheeseTopAgainstObstaclesAndThroughABite) {
  Kitchen k;
  double x = std::cos(eng::deg_to_rad(-60)), z = std::sin(eng::deg_to_rad(-60));
  using S = game::Surface;
  // The higher of the two tops wins: an obstacle of 0.5 is hidden beneath the cheese at 0.87, one
  // of 1.2 covers it, and once the cheese is bitten away the low one shows.
  struct Case {
    double obstacle_top;  // of an obstacle standing under the same ray; 0: none
    bool bitten;
    game::Surface on;
    double y;
  } cases[] = {
      {0, false, S::CHEESE, 0.87}, {0.5, false, S::CHEESE, 0.87}, {1.2, false, S::PROP, 1.2},
      {0, true, S::PLATE, 0.05},   {0.5, true, S::PROP, 0.5},
  };
  for (const Case& c : cases) {
    // The kitchen is shared by the cases, so the obstacle and the bite of the case before must be
    // undone first.
    k.world->obstacles.clear();
    if (c.obstacle_top > 0) k.world->obstacles.push_back({x, z, 0.3, c.obstacle_top});
    k.cheese->reset();
    if (c.bitten) {
      // The bite is centred just under the top, on the ray itself.
      int id = k.cheese->new_bite({x, 0.85, z}, 0.25);
      // eat is called until it returns false, so that the whole bite is gone before the pick.
      while (k.cheese->eat(id, 1.0)) {
      }
    }
    auto hit = pick_down(*k.world, x, z);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->on, c.on) << c.obstacle_top << " " << c.bitten;
    EXPECT_NEAR(hit->pos.y, c.y, 1e-9);
    // The ray comes down at radius 1, still on the plate's flat bottom, so the ground is 0.05
    // whatever stands above it.
    EXPECT_NEAR(hit->ground.y, 0.05, 1e-9);
  }
}

TEST(WorldPick, ARayParallelToTheTableHitsNothing) {
  Kitchen k;
  EXPECT_FALSE(k.world->pick_ray({0, 1, 0}, {1, 0, 0}));
  EXPECT_FALSE(k.world->pick_ray({0, 1, 0}, Vec3{1, 0.00009, 0}.normalized()));
  // A slope this small meets the ground nearly 5000 units away and still counts as a hit: the ray
  // is refused for being almost level, not for the distance.
  EXPECT_TRUE(k.world->pick_ray({0, 1, 0}, Vec3{1, -0.0002, 0}.normalized()));
}

TEST(WorldPick, SlantedRaysSettleOnThePlatesCurvedRim) {
  Kitchen k;
  // Through the rim from the side: the refined hit lies on the profile within a hair.
  Vec3 o{4, 2, 0.3};
  // This point lies about 1.48 from the middle, on the rising part of the rim, where the height
  // changes along the ray and one flat plane would not give the answer.
  Vec3 target{1.45, World::ground_y(1.45, 0.3), 0.3};
  auto hit = k.world->pick_ray(o, (target - o).normalized());
  ASSERT_TRUE(hit);
  // Compared with the profile at the point found, not at the target, so this checks that the hit
  // really lies on the surface.
  EXPECT_NEAR(hit->pos.y, World::ground_y(hit->pos.x, hit->pos.z), 2e-3);
  EXPECT_NEAR(hit->pos.x, 1.45, 0.02);
}

TEST(WorldPick, ThroughTheCameraHitsWhatIsUnderTheScreenPoint) {
  Kitchen k;
  // A top standing between the camera and one of the points would be picked in its place.
  k.world->obstacles.clear();
  // Where the camera shows a table point, a pick there finds that point.
  for (Vec3 p : {Vec3{4, 0.005, 1}, Vec3{-2.5, 0.005, -2}, Vec3{0.3, 0.05, 0.4}}) {
    // Despite its name, this goes from the world to the screen; pick then has to lead back to the
    // same point.
    Vec2 s = k.world->camera->unproject_position(p);
    auto hit = k.world->pick(s);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->pos.distance_to(p), 0, 1e-3);
  }
}

TEST(WorldTable, OnTableIsStrictlyInsideTheShrunkOutline) {
  Kitchen k;
  // The margin comes off both half-axes: with 0.15 the limits are 6.25 and 4.35, so 6.2 is in and
  // 6.3 and 4.36 are out. Off the axes, (4.4, 3.2) gives 0.473 + 0.506 = 0.98, inside, and (4.6,
  // 3.3) gives 1.05, outside.
  struct Case {
    double x, z, margin;
    bool inside;
  } cases[] = {
      {0, 0, 0, true},     {6.4, 0, 0, false},    {6.399, 0, 0, true},  {0, -4.5, 0, false},
      {0, 4.49, 0, true},  {6.3, 0, 0.15, false}, {6.2, 0, 0.15, true}, {0, 4.36, 0.15, false},
      {4.4, 3.2, 0, true}, {4.6, 3.3, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(k.world->on_table(c.x, c.z, c.margin), c.inside) << c.x << ", " << c.z;
}

TEST(WorldTable, RimPointsSitOnTheOutlineMovedByTheInset) {
  Kitchen k;
  for (double a : {0.0, 0.7, 2.0, 4.0}) {
    Vec3 p = k.world->rim_point(a, 0);
    EXPECT_NEAR(std::pow(p.x / 6.4, 2) + std::pow(p.z / 4.5, 2), 1, 1e-12);
    EXPECT_EQ(p.y, 0);
  }
  // A positive second argument moves the point outwards, 6.4 + 0.45 = 6.85, and a negative one
  // inwards, 4.5 - 0.3 = 4.2.
  EXPECT_NEAR(k.world->rim_point(0, 0.45).x, 6.85, 1e-12);
  EXPECT_NEAR(k.world->rim_point(eng::PI, 0.45).x, -6.85, 1e-12);
  Vec3 in = k.world->rim_point(eng::PI / 2, -0.3);
  EXPECT_NEAR(in.z, 4.2, 1e-12);
  EXPECT_NEAR(in.x, 0, 1e-12);
}

namespace {

// Whether the 32 outline points lie inside the margins from where the camera stands now.
bool outline_inside_margins(const Kitchen& k, double scale = 1.0) {
  Vec2 size = k.world->camera->viewport_size();
  for (int i = 0; i < 32; ++i) {
    double a = eng::TAU * i / 32;
    // This outline is 0.1 wider than the table's half-axes of 6.4 and 4.5, so a little room around
    // the edge has to fit too.
    Vec3 p{std::cos(a) * (6.5) * scale, 0, std::sin(a) * 4.6 * scale};
    // Asked first, because a point behind the camera has no meaningful place on the screen.
    if (k.world->camera->is_position_behind(p)) return false;
    Vec2 s = k.world->camera->unproject_position(p);
    // At 1280x720 the points must lie between 12.8 and 1267.2 across and between 61.2 and 730.8 in
    // y, so the far end of y may run slightly past the window.
    if (s.x < 0.01 * size.x - 1e-6 || s.x > 0.99 * size.x + 1e-6) return false;
    if (s.y < 0.085 * size.y - 1e-6 || s.y > 1.015 * size.y + 1e-6) return false;
  }
  return true;
}

}  // namespace

TEST(WorldCamera, FramesTheTableForEveryWindowShape) {
  struct Case {
    // A square window is framed like a wide one; only the taller shapes turn the view by 90
    // degrees.
    Vec2 size;
    double yaw, pitch, sway;
  } cases[] = {
      {{1280, 720}, 0, 52, 9},
      {{720, 1280}, 90, 58, 6},
      {{800, 800}, 0, 52, 9},
      {{390, 844}, 90, 58, 6},
  };
  for (const Case& c : cases) {
    Kitchen k(kitchen_test::LAYOUT, c.size);
    World& w = *k.world;
    EXPECT_EQ(w.base_yaw, c.yaw);
    EXPECT_EQ(w.base_pitch, c.pitch);
    EXPECT_EQ(w.sway_yaw, c.sway);
    EXPECT_EQ(w.cam_yaw, c.yaw);
    EXPECT_EQ(w.cam_pitch, c.pitch);
    // The swaying view needs at least as much distance as the still one, since the table must fit
    // at the turned angles too.
    EXPECT_GE(w.dist_sway, w.dist_still);
    EXPECT_EQ(w.cam_dist, w.dist_sway);  // camera motion is on
    // Strictly between 4 and 40: a fit that found no answer ends at 40, as the zero-height test
    // shows.
    EXPECT_GT(w.dist_still, 4);
    EXPECT_LT(w.dist_still, 40);

    // Fitted tightly at the base angles: the outline fits at dist_still, not a little closer.
    k.motion = false;
    w.fit_camera();
    EXPECT_EQ(w.cam_dist, w.dist_still);
    EXPECT_TRUE(outline_inside_margins(k)) << c.size.x << "x" << c.size.y;
    EXPECT_TRUE(w.table_fits());
    // Two percent closer must already be too close, which proves that the distance found is nearly
    // the smallest.
    w.cam_dist = w.dist_still * 0.98;
    w.update(0);  // settles nothing (dt 0) but places the camera at cam_dist
    EXPECT_FALSE(w.table_fits()) << c.size.x << "x" << c.size.y;

    // The camera stands on the +z side in landscape, on the +x side in portrait.
    w.fit_camera();
    Vec3 eye = w.camera->world_position();
    if (c.yaw == 0)
      EXPECT_GT(eye.z, 5);
    else
      EXPECT_GT(eye.x, 5);
  }
}

TEST(WorldCamera, AZeroHeightWindowFramesLikeLandscapeAndFitsAtNoDistance) {
  Kitchen k(kitchen_test::LAYOUT, {1280, 0});
  EXPECT_EQ(k.world->base_yaw, 0);
  EXPECT_EQ(k.world->base_pitch, 52);
  // Nothing fits in a window without height, so the distance stops at its upper limit.
  EXPECT_EQ(k.world->dist_still, 40);
  EXPECT_EQ(k.world->dist_sway, 40);
}

TEST(WorldCamera, ShakeIsCappedAndDiesAwayQuickly) {
  Kitchen k;
  World& w = *k.world;
  // Three shakes add up to 0.42, which is held at 0.35.
  for (int i = 0; i < 3; ++i) w.add_shake(0.14);
  EXPECT_DOUBLE_EQ(w.shake, 0.35);

  w.shake = 0;
  w.add_shake(0.14);
  Vec3 still_eye = w.camera->world_position();
  w.update(0.05);
  // The shake fades by 1.6 a second: 0.05 s takes off 0.08 of the 0.14.
  EXPECT_NEAR(w.shake, 0.06, 1e-12);
  // The shake moves the whole view: the camera leaves its place.
  EXPECT_GT(w.camera->world_position().distance_to(still_eye), 0.0);
  // This would take off 0.0608, more than the 0.06 left, so the shake must stop at exactly 0 and
  // not go below it.
  w.update(0.038);
  EXPECT_EQ(w.shake, 0);
}

TEST(WorldCamera, WithoutMotionSettlesAtTheBaseAnglesAndStillDistance) {
  Kitchen k;
  k.motion = false;
  World& w = *k.world;
  k.run(3);
  // Compared exactly: the sway, the angles and the distance have to arrive at their targets, not
  // just creep towards them.
  EXPECT_EQ(w._sway_amt, 0);
  EXPECT_EQ(w.cam_yaw, w.base_yaw);
  EXPECT_EQ(w.cam_pitch, w.base_pitch);
  EXPECT_EQ(w.cam_dist, w.dist_still);

  // Switched on: the sway fades in over 2 s and the distance widens at most 4 units a second.
  k.motion = true;
  double last = w.cam_dist;
  for (int i = 0; i < 60; ++i) {
    k.tree.step(1.0 / 60);
    // At 60 steps a second the camera may draw back by about 0.067 in one step, so switching
    // motion on does not make the view jump.
    EXPECT_LE(w.cam_dist - last, 4.0 / 60 + 1e-12);
    last = w.cam_dist;
  }
  // One second of a two-second fade is half.
  EXPECT_NEAR(w._sway_amt, 0.5, 1e-9);
  k.run(1.0);
  EXPECT_NEAR(w._sway_amt, 1.0, 1e-9);
}

TEST(WorldCamera, TheMenuOrbitStepsInAndPlayGlidesBack) {
  Kitchen k;
  World& w = *k.world;
  k.run(1);
  w.orbit = true;
  k.tree.step(0.5);
  double d = w.cam_dist;
  // The orbit brings the eye to 0.82 of cam_dist without touching cam_dist, so leaving the orbit
  // can restore the full distance in one step.
  EXPECT_NEAR(w.camera->world_position().distance_to(w.cam_target), 0.82 * d, 1e-9);
  // The orbit's own time starts at 0 when it is switched on, not with the world: after 0.5 s the
  // yaw is 24 x sin(0.09), about 2.2 degrees from its base.
  EXPECT_NEAR(w.cam_yaw, w.base_yaw + 24 * std::sin(0.18 * 0.5), 1e-9);
  // At 8.5 s the swing is close to its full 24 degrees, which leaves the glide below enough way to
  // go.
  k.run(8);
  EXPECT_NEAR(w.cam_yaw, w.base_yaw + 24 * std::sin(0.18 * 8.5), 1e-6);

  // Play: the distance steps back at once, the yaw glides at 60 degrees a second.
  double yaw = w.cam_yaw;
  w.orbit = false;
  k.tree.step(0.1);
  EXPECT_NEAR(w.camera->world_position().distance_to(w.cam_target), w.cam_dist, 1e-9);
  // 0.1 s at 60 degrees a second is 6 degrees.
  EXPECT_NEAR(std::abs(w.cam_yaw - yaw), 6.0, 1e-9);
}

TEST(WorldCamera, ResizingReframesForTheNewShape) {
  Kitchen k;
  World& w = *k.world;
  k.run(5);
  w.camera->set_viewport_size({720, 1280});
  // The camera's size is set first because the reframing reads it. The view then takes the new
  // base angles at once, with no glide from wherever the sway had brought it.
  w.notification(eng::Notification::RESIZED);
  EXPECT_EQ(w.cam_yaw, 90);
  EXPECT_EQ(w.cam_pitch, 58);
  EXPECT_EQ(w.cam_dist, w.dist_sway);
}

TEST(WorldCamera, BuildFramesForTheOpenWindowFromTheStart) {
  // A portrait window is open before the world exists; its camera starts at a landscape size.
  eng::App app;
  eng::AppConfig cfg;
  cfg.headless = true;
  cfg.width = 720;
  cfg.height = 1280;
  // The window has to be open before the world is built, as build() takes the shape to frame for
  // from it.
  ASSERT_TRUE(app.open(cfg));
  auto* w = app.tree().root().add<World>();
  w->dress = false;
  w->layout_path = kitchen_test::write_file("open_window_layout.json", kitchen_test::LAYOUT);
  ASSERT_TRUE(w->build()) << w->build_error;
  EXPECT_EQ(w->base_yaw, 90);
  // No size was given to the world or its camera here, so these numbers can only have come from
  // the open window.
  EXPECT_EQ(w->camera->viewport_size(), Vec2(720, 1280));
  EXPECT_TRUE(w->table_fits());
}
