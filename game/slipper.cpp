/*
 * Moves the slipper through a cycle of hovering, dropping, holding and rising. slam starts the
 * drop from any state, and update advances the shared timer t and runs the step for the current
 * state. At the bottom update_down emits impact with the slam's own point and surface. aim may
 * change meanwhile, and moves the marker and the point that the slipper rises to. Model and marker
 * are child nodes held through plain pointers.
 */
#include "game/slipper.h"

#include "engine/core/clock.h"
#include "engine/gfx/glb.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_instance.h"
#include "engine/gfx/texture.h"
#include "game/mouse_look.h"
#include "game/sfx.h"

namespace game {

using eng::Vec3;

namespace {
constexpr double HOVER_PITCH = -12.0 * eng::PI / 180.0;
constexpr double YAW_RAD = Slipper::YAW * eng::PI / 180.0;
}  // namespace

Slipper::Slipper() : eng::Node3D("slipper") {
  build_model();
  build_marker();
  // Comes last because it scales both the model and the marker, which must exist by then.
  set_radius(BASE_RADIUS);
}

void Slipper::build_model() {
  auto m = eng::load_glb(SLIPPER_MODEL);  // an empty holder when missing
  draw_after_mouse_silhouettes(*m);       // a mouse under the hovering slipper shows no silhouette
  m->set_name("model");
  // The plain pointer is taken before add_child receives ownership; after the move m is empty.
  model = m.get();
  add_child(std::move(m));
}

// A soft dark disc of 2 x 2 units whose opacity fades out at 0.86 of the way to its sides.
void Slipper::build_marker() {
  // Material and mesh are built on first use and shared by later slippers, so a change to them
  // would show on each.
  static const std::shared_ptr<eng::StandardMaterial> mat = [] {
    const eng::Color brown{0.15, 0.08, 0.04};
    auto tex = eng::Texture::radial_gradient(128, 128,
                                             {{0.0, brown.with_alpha(0.32)},
                                              {0.78, brown.with_alpha(0.26)},
                                              {0.86, brown.with_alpha(0.0)},
                                              {1.0, brown.with_alpha(0.0)}},
                                             0.5);
    auto m = std::make_shared<eng::StandardMaterial>();
    m->name = "slipper_marker";
    m->albedo_texture = tex;
    m->unshaded = true;
    m->blend = eng::BlendMode::ALPHA;
    m->depth_write = false;
    return m;
  }();
  static const std::shared_ptr<eng::Mesh> square = eng::Mesh::plane({2, 2});
  auto disc = std::make_unique<eng::MeshInstance>("marker", square);
  disc->material_override = mat;
  disc->cast_shadow = false;
  marker = disc.get();
  add_child(std::move(disc));
}

void Slipper::set_radius(double r) {
  radius = r;
  model->set_uniform_scale(model_scale());
  // The disc's opacity reaches zero at 0.86 of its unit half-width: that edge lies at r.
  marker->set_uniform_scale(r / 0.86);
}

void Slipper::set_aim(Vec3 point, Surface surface) {
  aim = point;
  aim_on = surface;
}

void Slipper::slam(Vec3 p, Surface surface) {
  aim = p;
  aim_on = surface;
  // Kept apart from aim_on, which set_aim may change before the slipper lands.
  _slam_on = surface;
  state = S::DOWN;
  t = 0;
  // The drop starts above the slam point itself, never from the old hover point.
  _slam_from = {p.x, p.y + 0.8 * HOVER_H, p.z + 0.15};
  _slam_to = p;
  if (sfx) sfx->play_var("whoosh", -8, 0.1);
}

void Slipper::update(double dt) {
  t += dt;
  marker->set_position(aim + Vec3{0, 0.012, 0});
  marker->set_visible(visible_hover && aim_on != Surface::OFF);
  switch (state) {
    case S::HOVER:
      update_hover(dt);
      break;
    case S::DOWN:
      update_down();
      break;
    case S::HOLD:
      update_hold();
      break;
    case S::UP:
      update_up();
      break;
  }
}

void Slipper::place_model(Vec3 pos, double pitch, double roll) {
  model->set_position(pos);
  model->set_rotation({pitch, YAW_RAD, roll});
}

void Slipper::update_hover(double dt) {
  Vec3 goal = hover_point(aim);
  // Covers a share of the remaining distance: 40 percent at dt = 0.025. The clamp makes a frame
  // longer than 1/16 s land on the goal instead of overshooting it.
  _cur += (goal - _cur) * eng::clamp(16 * dt, 0, 1);
  // The bobbing follows the clock rather than t, which restarts with each state; one bob takes
  // about 1.57 s.
  double ms = static_cast<double>(eng::clock().ticks_msec());
  place_model(_cur + Vec3{0, 0.03 * std::sin(0.004 * ms), 0}, HOVER_PITCH,
              0.05 * std::sin(0.003 * ms));
  model->set_visible(visible_hover);
}

void Slipper::update_down() {
  double k = eng::clamp(t / DROP_TIME, 0, 1);
  // A slam is shown even when visible_hover is off; update_hover applies that flag again
  // afterwards.
  model->set_visible(true);
  // Squaring k makes the drop accelerate: halfway through the time it has covered a quarter of the
  // way.
  place_model(eng::lerp(_slam_from, _slam_to, k * k), eng::lerp(HOVER_PITCH, 0, k), 0);
  if (k < 1) return;
  state = S::HOLD;
  t = 0;
  double s = model_scale();
  model->set_scale(Vec3{1.08, 0.8, 1.08} * s);
  // Emitted last, when state, timer and squashed shape are set, so a handler that starts another
  // slam is not overwritten here.
  impact.emit(_slam_to, _slam_on);
}

void Slipper::update_hold() {
  if (t < HOLD_TIME) return;
  state = S::UP;
  t = 0;
  // Undoes the squash applied on landing.
  model->set_uniform_scale(model_scale());
}

void Slipper::update_up() {
  double k = eng::clamp(t / RISE_TIME, 0, 1);
  // The rise starts fast and slows down: halfway through the time it has covered three quarters of
  // the way.
  double eased = 1 - (1 - k) * (1 - k);
  place_model(eng::lerp(_slam_to, hover_point(aim), eased), eng::lerp(0, HOVER_PITCH, k), 0);
  if (k < 1) return;
  // Hovering goes on from where the rise ended; with the old _cur the slipper would jump.
  _cur = model->position();
  state = S::HOVER;
  t = 0;
}

}  // namespace game
