#pragma once
// The player's slipper. It hovers over the aim point above a soft dark disc that shows its
// reach; a slam drops it onto the point in 0.07 s, raises `impact`, holds it squashed for
// 0.09 s and lifts it back to the hover in 0.16 s.
#include <string>

#include "engine/core/node3d.h"
#include "engine/core/signal.h"
#include "game/surface.h"

namespace game {

class Sfx;

inline constexpr const char* SLIPPER_MODEL = "assets/models/slipper.glb";

class Slipper : public eng::Node3D {
 public:
  enum class S { HOVER, DOWN, HOLD, UP };

  static constexpr double HOVER_H = 1.5;
  static constexpr double YAW = 50.0;  // degrees: the slipper's fixed turn about the vertical
  static constexpr double BASE_RADIUS = 0.45;
  static constexpr double DROP_TIME = 0.07;
  static constexpr double HOLD_TIME = 0.09;
  static constexpr double RISE_TIME = 0.16;

  Slipper();

  void set_radius(double r);
  void set_aim(eng::Vec3 point, Surface surface);
  bool busy() const { return state != S::HOVER; }
  void slam(eng::Vec3 point, Surface surface);

  void update(double dt) override;

  // Raised when the drop ends, with the landing point and surface given to `slam`.
  eng::Signal<eng::Vec3, Surface> impact;

  S state = S::HOVER;
  eng::Vec3 aim{0, 0, 2.2};
  Surface aim_on = Surface::TABLE;
  double t = 0;
  double radius = BASE_RADIUS;
  eng::Node3D* model = nullptr;   // the slipper model (an empty holder when it cannot be loaded)
  eng::Node3D* marker = nullptr;  // the disc on the table
  eng::Vec3 _slam_from, _slam_to;
  Surface _slam_on = Surface::TABLE;
  eng::Vec3 _cur{0, 1.5, 2.2};
  bool visible_hover = true;
  Sfx* sfx = nullptr;  // plays the drop's whoosh; silent when none

  // The model's uniform scale at the current radius.
  double model_scale() const { return radius / BASE_RADIUS * 1.25; }
  // Where the slipper hovers over a point.
  static eng::Vec3 hover_point(eng::Vec3 p) { return p + eng::Vec3{0, HOVER_H, 0.25}; }

 private:
  void build_model();
  void build_marker();
  void place_model(eng::Vec3 pos, double pitch, double roll);
  void update_hover(double dt);
  void update_down();
  void update_hold();
  void update_up();
};

}  // namespace game
