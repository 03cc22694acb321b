#pragma once
// The layer of short-lived visual effects: stars over a stunned mouse, puffs, ghosts, a helmet
// flying off, the dust ring and flash of a slam, crumbs that fall and lie on the table for a
// moment, and floating texts. Each effect animates and removes itself; only the crumbs are
// moved by the layer's own update. Shapes are shared; every fading effect has its own material.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/node3d.h"
#include "engine/core/rng.h"
#include "engine/math/color.h"
#include "engine/math/transform.h"
#include "engine/math/vec.h"

namespace eng {
class Mesh;
class StandardMaterial;
class MeshInstance;
class Label3D;
}  // namespace eng

namespace game {

class World;

class Fx : public eng::Node3D {
 public:
  static constexpr int MAX_CRUMBS = 121;
  static constexpr double GRAVITY = 5.5;

  struct Crumb {
    eng::Node3D* node = nullptr;
    eng::Vec3 vel;
    double life = 0;
  };

  Fx();
  ~Fx() override;

  // Each returns the effect's root node (owned by the scene; it removes itself when done).
  eng::Node3D* stars(eng::Node3D* parent, double h, double t);
  eng::Node3D* puff(eng::Vec3 pos, double s);
  // A rising, fading copy of a dead mouse's model at its world placement, at size s.
  eng::Node3D* ghost(const eng::Node3D& model, const eng::Transform& placement, double s);
  // Takes obj (e.g. a helmet) from its parent and throws it along dir.
  void fly_off(eng::Node3D* obj, eng::Vec3 dir);
  eng::Node3D* dust_ring(eng::Vec3 pos, double r, eng::Color color = {1.0, 0.95, 0.85, 0.7});
  eng::Node3D* impact_flash(eng::Vec3 pos, double r, double power = 1.0);
  // Adds up to n crumbs (never more than MAX_CRUMBS alive); returns how many were added.
  int crumb_burst(eng::Vec3 pos, int n, eng::Color color = {1.0, 0.85, 0.45}, double power = 1.0);
  // A text that pops up and floats away. One that would cover a text still floating (the
  // points of the mice squashed by one slam, their combo word) starts just above it instead,
  // so every text of a slam stays readable.
  eng::Node3D* float_text(eng::Vec3 pos, const std::string& text, eng::Color color = {1, 1, 1, 1},
                          int size = 64, double duration = 0.9);
  // Removes every crumb; other effects run to their end.
  void clear_all();

  void update(double dt) override;

  World* world = nullptr;  // gives ground_y for the crumbs
  std::vector<Crumb> crumbs;
  eng::Rng rng;

  // The font float_text uses (relative to the project folder).
  std::string font_path = "assets/fonts/Rubik.ttf";

 private:
  std::shared_ptr<eng::StandardMaterial> fade_material(eng::Color c) const;
  std::shared_ptr<eng::StandardMaterial> crumb_material(eng::Color c);
  eng::MeshInstance* add_puff_sphere(eng::Node3D* parent,
                                     const std::shared_ptr<eng::StandardMaterial>& m);
  // Where a new floating text of this half size starts so that it covers no live one.
  eng::Vec3 clear_text_spot(eng::Vec3 at, eng::Vec2 half) const;

  // A live floating text and its half width and height at full size, in world units.
  struct FloatingText {
    eng::Handle<eng::Label3D> label;
    eng::Vec2 half;
  };
  std::vector<FloatingText> texts_;

  std::shared_ptr<eng::Mesh> star_mesh_, puff_mesh_, crumb_mesh_, ring_mesh_, flash_mesh_,
      halo_mesh_;
  std::shared_ptr<eng::StandardMaterial> star_mat_;
  std::vector<std::pair<eng::Color, std::shared_ptr<eng::StandardMaterial>>> crumb_mats_;
};

}  // namespace game
