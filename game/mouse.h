#pragma once
// One mouse on the table. It hops over the rim, runs for the cheese around the crockery, eats
// round tunnels into the wedge level by level, and answers the slipper: stunned, relieved of its
// helmet, hurt, or squashed flat, after which it vanishes in a puff and removes itself.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/core/rng.h"
#include "game/mouse_kinds.h"

namespace eng {
class Tween;
}

namespace game {

class World;
class Cheese;
class Fx;
class Sfx;
class Mouse;

// What a mouse draws and sounds with and whom it tells of its bites. Each may be empty: a mouse
// then shows no effects, makes no sound, or eats unheard.
struct MouseHooks {
  Fx* fx = nullptr;
  Sfx* sfx = nullptr;
  std::function<void(Mouse&)> nibble;  // after each bite it takes
};

// What a slam did to a mouse: nothing (it was dead already), stunned it, knocked its helmet
// off, hurt it, or killed it.
enum class Hit : uint8_t { NONE, STUN, HELMET, HURT, KILL };

class Mouse : public eng::Node3D {
 public:
  enum class S { HOP, RUN, EAT, STUN, DEAD };

  Mouse() : eng::Node3D("mouse") {}

  // Builds a mouse of kind coming in at `angle` on the rim.
  void setup(Kind kind_of_mouse, World* world, double angle, double speed_factor,
             MouseHooks hooks = {});

  bool alive() const { return state != S::DEAD; }
  bool eating() const { return state == S::EAT; }
  eng::Vec3 fwd() const { return eng::Node3D::facing(heading); }
  // 0.3 x sc ahead of the mouse, at height y.
  eng::Vec3 mouth_point(double y) const;

  // A slam at `from`.
  Hit hit(eng::Vec3 from, bool stun_only = false);
  // Caught by a mousetrap: dies whatever its hit points or helmet.
  void trap_kill();

  void update(double dt) override;

  Kind kind = Kind::GREY;
  const MouseKind* k = nullptr;
  S state = S::HOP;
  int hp = 1;
  double speed = 1;
  double sc = 1;
  double radius = 0.17;
  double heading = 0;
  eng::Vec3 target;
  World* world = nullptr;
  Cheese* cheese = nullptr;
  MouseHooks hooks;
  eng::Node3D* model = nullptr;
  eng::Node3D* head = nullptr;
  std::array<eng::Node3D*, 4> legs{};  // leg_fl, leg_fr, leg_bl, leg_br
  eng::Node3D* hat = nullptr;
  bool has_helmet = false;
  int bite_id = -1;
  int bite_level = 0;
  std::vector<double> levels;
  double phase = 0;
  double t_state = 0;
  double stun_t = 0;
  eng::Vec3 hop_from, hop_to;
  double zig_phase = 0;
  eng::Vec3 push;
  double eat_mult = 1.0;
  double nibble_t = 0;
  eng::Rng rng;

  static constexpr double HOP_TIME = 0.5;
  static constexpr double DEATH_TIME = 0.61;

 private:
  void set_state(S s);
  void set_heading(double h);
  double choose_entry_angle(double angle) const;
  void build_model();
  void update_dance(double dt);
  void update_hop();
  void update_run(double dt);
  void update_eat(double dt);
  void update_stun(double dt);
  void slide(double dt);
  void resolve();
  void pose_run();
  void start_eating();
  void stun(double t, eng::Vec3 knock);
  void die();
  void squash_hurt();
  void finish_death();
  void set_silhouette(bool on);
  void attach_accessory(const char* name);

  std::shared_ptr<eng::Tween> shape_tween_;
};

}  // namespace game
