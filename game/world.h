#pragma once
// The kitchen scene: the table every other object works in, what a screen point hits, the
// camera that frames the whole table for any window shape, the lights and the dressing.
//
//   auto* world = parent->add<game::World>();
//   if (!world->build()) { fprintf(stderr, "%s\n", world->build_error.c_str()); exit(1); }
//   auto hit = world->pick(click_position);   // empty only for a ray parallel to the table
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/node3d.h"
#include "engine/core/rng.h"
#include "engine/gfx/environment.h"
#include "engine/math/vec.h"
#include "game/surface.h"
#include "game/world_layout.h"

namespace eng {
class Camera;
class DirectionalLight;
class PointLight;
class FullscreenOverlay;
class Label3D;
}  // namespace eng

namespace game {

class Cheese;

// The kitchen's look: a warm background and sky, soft ambient light, AgX tone mapping with a
// gentle glow and a little extra colour. The viewer lights its models with it too, so both stay
// alike.
eng::EnvironmentSettings kitchen_environment();

// The kitchen's lights, added under parent: a warm sun from sun_dir_from (a unit direction
// towards it) casting soft shadows over the table, a warm lamp above and a cool rim light from
// behind.
struct KitchenLights {
  eng::DirectionalLight* sun = nullptr;
  eng::PointLight* lamp = nullptr;
  eng::DirectionalLight* rim = nullptr;
};
KitchenLights add_kitchen_lights(eng::Node3D& parent, eng::Vec3 sun_dir_from);

// What a screen point hits. `on` is "prop", "cheese", "plate", "table" or "off"; `ground` is
// where the same ray meets the plate or the table (equal to `pos` when the ground was hit).
struct PickResult {
  eng::Vec3 pos;
  Surface on = Surface::TABLE;
  eng::Vec3 ground;
};

inline constexpr const char* LAYOUT_FILE = "assets/levels/kitchen_layout.json";

class World : public eng::Node3D {
 public:
  // The plate's radial height profile: (distance from the origin, height).
  static constexpr std::array<std::array<double, 2>, 6> PLATE_PROFILE{
      {{0.0, 0.05}, {1.05, 0.05}, {1.22, 0.075}, {1.42, 0.13}, {1.6, 0.16}, {1.64, 0.155}}};
  static constexpr double SWAY_PITCH = 3.5;
  static constexpr double MAX_SHAKE = 0.35;

  World();
  ~World() override;

  // The layout file build reads (relative to the project folder unless absolute).
  std::string layout_path = LAYOUT_FILE;
  // When false, builds only the table, the cheese's logic and the camera: no lights, models
  // or overlay (for tests that need no dressing).
  bool dress = true;
  // Whether the player's camera motion option is on; main points it at the profile's option.
  std::function<bool()> cam_motion = [] { return true; };

  // Reads the layout, dresses the scene, creates the cheese and the camera. False, with one
  // message in build_error naming the file and the missing key or JSON error, when the layout
  // cannot be used; nothing is created then.
  bool build();
  std::string build_error;

  // Height of the ground (plate or table top) under (x, z).
  static double ground_y(double x, double z);
  // What the camera's ray through a screen point (pixels) hits; empty for a parallel ray.
  std::optional<PickResult> pick(eng::Vec2 screen) const;
  // The same for a ray given by its origin and unit direction.
  std::optional<PickResult> pick_ray(eng::Vec3 o, eng::Vec3 d) const;
  // Where the ray meets the ground (three refinements on the plate's profile).
  eng::Vec3 _ground_hit(eng::Vec3 o, eng::Vec3 d) const;
  // Strictly inside the table's ellipse shrunk by margin.
  bool on_table(double x, double z, double margin) const;
  // Point on the rim at angle a, moved outward by inset (inward when negative).
  eng::Vec3 rim_point(double a, double inset) const;

  // Camera framing: base angles for the window's shape and the distances that fit the table.
  void fit_camera();
  // The distance at which the table fits at a yaw and pitch (degrees); 40 when it never fits.
  double fitted_distance(double yaw_deg, double pitch_deg);
  // Whether the table's outline fits the window from the camera's current placement.
  bool table_fits() const;
  void add_shake(double a);

  void update(double dt) override;
  void notification(eng::Notification what) override;

  // The window size the camera frames for (pixels): the open window's, else the camera's viewport.
  eng::Vec2 window_size() const;

  // The table every object works in, from the layout.
  nlohmann::json lay;
  double table_rx = 6.4, table_rz = 4.5;
  std::vector<Obstacle> obstacles;
  double plate_r = 1.62;
  eng::Vec3 cam_target{0, 0.2, 0.3};
  Cheese* cheese = nullptr;
  eng::Camera* camera = nullptr;

  // Camera state, degrees for angles.
  double cam_yaw = 0, cam_pitch = 54, cam_dist = 11;
  double base_yaw = 0, base_pitch = 52, sway_yaw = 9;
  double dist_still = 11, dist_sway = 11;
  double shake = 0;
  bool orbit = false;
  // False stops the per-frame camera placement (and shake), so a camera put somewhere by hand
  // stays there.
  bool updating = true;
  double _orbit_t = 0, _sway_t = 0, _sway_amt = 0;
  eng::Rng _rng;

  eng::DirectionalLight* sun = nullptr;
  eng::DirectionalLight* rim = nullptr;
  eng::PointLight* lamp = nullptr;
  eng::Environment* environment = nullptr;
  eng::FullscreenOverlay* vignette = nullptr;
  eng::Label3D* zzz = nullptr;

 private:
  void make_environment(eng::Vec3 sun_dir_from);
  void add_models();
  void place_camera(double dist, eng::Vec3 offset);
  void move_zzz();
  eng::Node3D* zzz_anchor_ = nullptr;
};

}  // namespace game
