#pragma once
// The wedge of cheese on the plate: its hit points and the spherical hollows ("bites") the
// mice eat into it. It answers whether a point is solid cheese, grows bites as they are eaten,
// refills, saves and restores its state, crumbles at the end of a run, and feeds its bites to
// the cheese shader (at most once per frame, only after a change).
//
// The cheese sits at the scene's origin unrotated and unscaled: its coordinates are the
// scene's.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/node3d.h"
#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/math/vec.h"

namespace eng {
class ShaderMaterial;
class Tween;
}  // namespace eng

namespace game {

struct Bite {
  eng::Vec3 pos;    // centre of the hollow
  double r = 0.02;  // current radius
  double rmax = 0;  // radius when finished
  double hp = 0;    // hit points eaten into it so far
  int id = 0;
};

// The saved form: hit points and one [x, y, z, r, rmax, hp] per bite, oldest first.
struct CheeseState {
  double hp = 100.0;
  std::vector<std::array<double, 6>> bites;

  nlohmann::json to_json() const;
  // Missing "hp" gives a whole cheese; bite entries that are not lists of at least six numbers
  // are skipped.
  static CheeseState from_json(const nlohmann::json& j);
};

inline constexpr const char* CHEESE_MODEL = "assets/models/cheese.glb";

class Cheese : public eng::Node3D {
 public:
  static constexpr int MAX_BITES = 96;
  static constexpr double MAX_HP = 100.0;

  Cheese();
  ~Cheese() override;

  // Model the cheese loads in setup (relative to the project folder).
  std::string model_path = CHEESE_MODEL;

  // Takes the wedge's shape from the layout's "cheese" block and loads the model.
  void setup(const nlohmann::json& lay);
  void reset();

  bool in_wedge(eng::Vec3 p, double margin = 0) const;
  bool is_solid(eng::Vec3 p) const;
  bool top_solid(double x, double z) const;
  eng::Vec3 random_solid_point(eng::Rng& rng, double y) const;

  int new_bite(eng::Vec3 centre, double rmax);
  // The bite with that id, or null. The pointer is valid until the bite list next changes.
  const Bite* get_bite(int id) const;
  // Eats amount hit points into a bite; true while the bite is still growing.
  bool eat(int id, double amount);
  void repair(double amount);

  CheeseState get_state() const;
  void set_state(const CheeseState& s);
  void set_state(const nlohmann::json& j) { set_state(CheeseState::from_json(j)); }

  // Flattens the cheese onto the plate; `gone` from the call on. The returned tween can be
  // awaited (eng::wait_tween).
  std::shared_ptr<eng::Tween> crumble();

  void update(double dt) override;

  // Raised by eat when the hit points reach zero; a handler may reset or crumble the cheese.
  eng::Signal<> eaten_out;

  // Shape, from the layout.
  eng::Vec2 wheel_c{0, 0};  // (x, z)
  double R = 1.5, H = 0.82, y0 = 0.05;
  double th0 = -100.0, th1 = -20.0;  // degrees

  double hp = MAX_HP;
  std::vector<Bite> bites;
  int _next_id = 1;
  std::vector<std::shared_ptr<eng::ShaderMaterial>> _mats;
  bool _dirty = true;
  eng::Node3D* mesh_root = nullptr;
  bool gone = false;

  // The feed last handed to the materials, and how many times it was rebuilt.
  std::array<eng::Vec4, MAX_BITES> feed{};
  int feed_count = 0;
  int feed_builds = 0;

  // Rebuilds the shader feed now when dirty (the per-frame update calls it).
  void refresh_feed();

 private:
  static double bite_radius(double rmax, double hp);
  Bite* find_bite(int id);
  std::shared_ptr<eng::Tween> crumble_tween_;
};

}  // namespace game
