#pragma once
// TourAccess: everything the self-check tour reads of the game and every way it drives it, in
// one place. The tour never reaches into Main by any other way, so a change in Main's insides
// is mended here alone. What a test may break on purpose (going to the menu, asking
// for a revive) and the mice it brings in are virtual: a test derives a faulty game and checks
// that the tour notices.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "engine/math/vec.h"
#include "game/main_probe.h"
#include "game/mouse_kinds.h"
#include "game/upgrade.h"

namespace eng {
class Camera;
class Node3D;
}  // namespace eng

namespace game {

class Cheese;
class Game;
class Hud;
class Main;
class Mouse;
class World;

class TourAccess {
 public:
  explicit TourAccess(Main& main) : main_(main), probe_(main) {}
  virtual ~TourAccess() = default;
  TourAccess(const TourAccess&) = delete;
  TourAccess& operator=(const TourAccess&) = delete;

  // The scene's parts and the profile.
  Main& main() const { return main_; }
  Game& game() const;
  World& world() const;
  Cheese& cheese() const;
  eng::Camera& camera() const;
  Hud& hud() const;

  // The flow and the run.
  GS gs() const;
  bool paused() const;
  int64_t wave() const;
  int64_t score() const;
  int64_t wave_start_score() const;
  int64_t kills() const;  // the run's kills (its statistics)
  int64_t slams() const;
  int64_t trap_kills() const;
  // The run's statistics as a map in their order ({"slams": 3, "hits": 2, ...}).
  eng::Json stats() const;
  int64_t upgrade_level(Upgrade u) const;
  size_t trap_count() const;
  // Where the mousetraps stand that are set.
  std::vector<eng::Vec3> armed_traps() const;
  double cooldown() const;
  bool slipper_busy() const;
  const std::vector<SpawnEntry>& to_spawn() const;
  double spawn_t() const;
  std::string revive_mode() const;
  // Profile writes of the saved run so far.
  int run_saves() const;

  // The mice: those alive, and every one in the holder (alive or dying).
  std::vector<Mouse*> alive_mice() const;
  std::vector<Mouse*> mice_in_holder() const;
  static Kind kind(const Mouse& m);
  static std::string kind_name(const Mouse& m);
  static int state_number(const Mouse& m);
  static bool hopping(const Mouse& m);
  static bool running(const Mouse& m);
  static eng::Vec3 position(const Mouse& m);
  // Where the mouse will be `ahead` seconds later at its speed.
  static eng::Vec3 lead_point(const Mouse& m, double ahead);
  // A slam on the mouse from `from`: "stun", "helmet", "hurt", "kill", or "" when dead.
  static std::string hit(Mouse& m, eng::Vec3 from);

  // Driving the flow as the player would.
  void start_game();
  void click(eng::Vec2 screen);
  virtual void to_menu();
  void on_play();
  void set_paused(bool v);
  virtual void on_revive_pressed();

  // Setting a scene up.
  void start_wave(int64_t n);
  virtual Mouse* spawn(Kind kind, double angle);
  void clear_to_spawn();
  void add_to_spawn(const SpawnEntry& e);
  std::vector<UpgradeOption> upgrade_options();
  void on_upgrade(Upgrade u);
  void set_upgrade_level(Upgrade u, int64_t level);
  void set_slipper_radius(double r);
  static double base_radius();

 private:
  Main& main_;
  MainProbe probe_;
};

}  // namespace game
