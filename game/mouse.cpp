/*
 * Runs one mouse from its entry over the rim to its removal. `setup` must come before the first
 * `update`, since it builds the model and the hop's end points. `update` hands each frame to the
 * step for the current state: a hop leads to running, running to eating once the mouth meets solid
 * cheese, and eating back to running when the way ahead is hollow. `hit` breaks in with a stun,
 * which ends in running, or with death, after which a tween finishes the job. Poses go on the
 * model child; position and yaw belong to the mouse node.
 */
#include "game/mouse.h"

#include <algorithm>
#include <cmath>

#include "engine/core/tween.h"
#include "engine/gfx/material.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/mouse_look.h"
#include "game/mouse_steer.h"
#include "game/sfx.h"
#include "game/world.h"

namespace game {

using eng::Vec3;

namespace {
constexpr double HOP_HEIGHT = 0.55;
constexpr double HOP_PITCH = -0.6;
constexpr int ENTRY_TRIES = 12;
constexpr std::array<const char*, 4> LEG_NAMES{"leg_fl", "leg_fr", "leg_bl", "leg_br"};

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}

// Null when the part is missing or is no Node3D, so callers must check before posing it.
eng::Node3D* find3d(eng::Node* root, const char* name) {
  return dynamic_cast<eng::Node3D*>(root->find(name));
}
}  // namespace

// ---- building ----------------------------------------------------------------------------

void Mouse::setup(Kind kind_of_mouse, World* w, double angle, double speed_factor, MouseHooks h) {
  kind = kind_of_mouse;
  k = &kind_of(kind);
  world = w;
  hooks = std::move(h);
  cheese = w ? w->cheese : nullptr;
  rng.randomize();

  hp = k->hp;
  // The 5% spread never carries a kind into another band of `mouse_levels`: a grey stays within
  // 1.615 to 1.785, a rat within 2.185 to 2.415.
  sc = k->scale * rng.randf_range(0.95, 1.05);
  speed = k->speed * speed_factor * rng.randf_range(0.92, 1.08);
  radius = 0.17 * sc;
  zig_phase = rng.randf_range(0, eng::TAU);

  build_model();

  // Needs `radius`, set above, to judge whether the landing spot is clear.
  double a = choose_entry_angle(angle);
  if (world) {
    // The hop starts 0.55 below the rim point, out beyond it, and lands just inside. Halfway, the
    // straight line is at -0.2725 and the arc adds 0.55, so the mouse passes about 0.28 above the
    // rim point's height.
    hop_from = world->rim_point(a, 0.45) - Vec3{0, HOP_HEIGHT, 0};
    hop_to = world->rim_point(a, -0.3) + Vec3{0, 0.005, 0};
  }
  set_position(hop_from);
  target = {};
  Vec3 d = flat(-hop_to).normalized();
  // A heading of 0 looks along -z: for d = (0, 0, -1) this is atan2(0, 1) = 0.
  set_heading(std::atan2(-d.x, -d.z));
  levels = mouse_levels(sc, cheese ? cheese->y0 : 0.05);
  set_state(S::HOP);
}

// Tests the landing spot at the wanted angle, then at steps of 0.25 rad, up to 2.75 rad further
// on. A spot is clear when the mouse's edge keeps 0.2 from every obstacle.
double Mouse::choose_entry_angle(double angle) const {
  if (!world) return angle;
  double a = angle;
  for (int i = 0; i < ENTRY_TRIES; ++i) {
    Vec3 land = world->rim_point(a, -0.3);
    bool clear =
        std::all_of(world->obstacles.begin(), world->obstacles.end(), [&](const Obstacle& o) {
          return std::hypot(land.x - o.x, land.z - o.z) >= o.radius + radius + 0.2;
        });
    if (clear) return a;
    a += 0.25;
  }
  return angle + 3.0;  // every try was blocked: come in across the table, untested
}

void Mouse::build_model() {
  auto inst = mouse_model_instance(k->model);
  inst->set_name("model");
  model = inst.get();
  add_child(std::move(inst));
  model->set_uniform_scale(sc);

  head = find3d(model, "head");
  for (size_t i = 0; i < legs.size(); ++i) legs[i] = find3d(model, LEG_NAMES[i]);
  mouse_set_part_material(find3d(model, "tail"), mouse_tail_material());
  const auto& fur = mouse_fur_material();
  mouse_set_part_material(find3d(model, "body"), fur);
  mouse_set_part_material(head, fur);
  for (eng::Node3D* leg : legs) mouse_set_part_material(leg, fur);
  set_silhouette(true);

  hat = find3d(model, "hat");
  if (k->helmet) {
    // The helmet kind has 2 hit points: the first hit takes one along with the helmet, the second
    // kills.
    has_helmet = true;  // the first hit is the helmet's, shown or not
    attach_accessory("helmet");
  }
  if (k->crown) attach_accessory("crown");
}

void Mouse::attach_accessory(const char* name) {
  if (!hat) return;
  auto acc = mouse_model_instance(name);
  acc->set_name(name);
  hat->add_child(std::move(acc));
}

void Mouse::set_silhouette(bool on) {
  const std::shared_ptr<eng::Material> pass =
      on ? std::shared_ptr<eng::Material>(mouse_silhouette_material()) : nullptr;
  mouse_set_part_extra_pass(find3d(model, "body"), pass);
  mouse_set_part_extra_pass(head, pass);
}

// ---- queries -----------------------------------------------------------------------------

Vec3 Mouse::mouth_point(double y) const {
  Vec3 p = position() + fwd() * (0.3 * sc);
  p.y = y;
  return p;
}

void Mouse::set_state(S s) {
  state = s;
  t_state = 0;
}

void Mouse::set_heading(double h) {
  heading = h;
  set_yaw(h);
}

// ---- the frame ---------------------------------------------------------------------------

void Mouse::update(double dt) {
  t_state += dt;
  // Once the cheese is gone the living mice dance in place of their usual step. A hopping mouse
  // lands first, and a dead one is left to its tween.
  if (cheese && cheese->gone && state != S::DEAD && state != S::HOP) {
    update_dance(dt);
    return;
  }
  switch (state) {
    case S::HOP:
      update_hop();
      break;
    case S::RUN:
      update_run(dt);
      break;
    case S::EAT:
      update_eat(dt);
      break;
    case S::STUN:
      update_stun(dt);
      break;
    case S::DEAD:
      break;
  }
}

void Mouse::update_dance(double dt) {
  phase += 9 * dt;
  Vec3 p = model->position();
  p.y = std::abs(std::sin(phase)) * 0.12 * sc;
  model->set_position(p);
  model->set_pitch(0);
  set_yaw(yaw() + 2.5 * dt);  // turns the body, not the heading
}

void Mouse::update_hop() {
  // Clamped so that a long frame still lands exactly on `hop_to`.
  double t = eng::clamp(t_state / HOP_TIME, 0, 1);
  Vec3 p = eng::lerp(hop_from, hop_to, t);
  p.y += std::sin(t * eng::PI) * HOP_HEIGHT;
  set_position(p);
  model->set_pitch(eng::lerp(HOP_PITCH, 0, t));
  if (t < 1) return;
  set_state(S::RUN);
  if (rng.randf() < 0.5) {
    static constexpr std::array<const char*, 3> SQUEAKS{"squeak0", "squeak1", "squeak2"};
    const char* squeak = SQUEAKS[rng.randi_range(0, 2)];
    if (hooks.sfx) hooks.sfx->play_var(squeak, -14, 0.15);
  }
}

void Mouse::update_run(double dt) {
  Vec3 way = flat(target - position());
  // The first target is the table's origin, so a cheese point is drawn only after a mouse gets
  // there without having met cheese on the way.
  if (way.length() < TARGET_REACHED && cheese) {
    target = cheese->random_solid_point(rng, levels.front());
    target.y = 0;
    way = flat(target - position());
  }
  Vec3 wanted = way.normalized();
  if (k->zigzag && way.length() > ZIGZAG_RANGE) wanted = mouse_zigzag(wanted, t_state, zig_phase);
  wanted += push;  // what is left of a knock-back, once
  push = {};
  if (world) wanted = mouse_avoid(wanted, position(), radius, world->obstacles);

  // Turning at a limited rate and stepping where it faces makes the mouse run curves.
  set_heading(mouse_turn(heading, mouse_heading_of(wanted), dt));
  Vec3 step = fwd() * (speed * dt);
  // The mouth is tested where this step would put it, before moving, so the mouse halts in front
  // of the cheese and does not run into it.
  if (cheese && cheese->is_solid(mouth_point(levels.front()) + step)) {
    start_eating();
    return;
  }
  set_position(position() + step);
  resolve();
  // Leg speed follows ground speed over size: a grey at 1.05 and 1.7 gets about 16 rad/s, some 2.6
  // leg cycles a second, a runner about 5.
  phase += dt * speed * 26 / sc;
  pose_run();
}

// The height is read last, because pushing the mouse out of obstacles may change its x and z.
void Mouse::resolve() {
  Vec3 p = position();
  if (world) p = mouse_resolve(p, radius, world->obstacles, world->table_rx, world->table_rz);
  p.y = World::ground_y(p.x, p.z);
  set_position(p);
}

void Mouse::pose_run() {
  double s = std::sin(phase), c = std::cos(phase);
  if (legs[0]) {  // diagonal pairs swing together
    const double swing[4] = {0.8 * s, -0.8 * s, -0.8 * s, 0.8 * s};
    for (size_t i = 0; i < legs.size(); ++i)
      if (legs[i]) legs[i]->set_pitch(swing[i]);
  }
  Vec3 p = model->position();
  p.y = std::abs(c) * 0.018 * sc;
  model->set_position(p);
  // Fades out the tilt left over from the hop or from eating, by a fifth each frame.
  model->set_pitch(model->pitch() * 0.8);
  if (head) head->set_pitch(0.06 * c);
}

void Mouse::start_eating() {
  set_state(S::EAT);
  bite_level = 0;
  bite_id = -1;
  for (eng::Node3D* leg : legs)
    if (leg) leg->set_pitch(0);
}

void Mouse::update_eat(double dt) {
  if (!cheese) return;
  const int n = static_cast<int>(levels.size());
  // Opens a bite at the start of each level, and again if the cheese no longer knows the old one.
  if (bite_id == -1 || !cheese->get_bite(bite_id))
    bite_id = cheese->new_bite(mouth_point(levels[bite_level]) + fwd() * (0.05 * sc), k->rmax);
  bool growing = cheese->eat(bite_id, k->eat * eat_mult * dt);

  // Rears up with the level: with three levels the pitch eases towards 0, -0.275 and -0.55. The
  // max keeps a single level from dividing by zero.
  double lift = static_cast<double>(bite_level) / std::max(1, n - 1);
  model->set_pitch(model->pitch() + (-0.55 * lift - model->pitch()) * 6 * dt);
  if (head) head->set_pitch(-0.18 + 0.22 * std::sin(24 * t_state));  // chewing
  Vec3 p = model->position();
  p.y = std::abs(std::sin(12 * t_state)) * 0.008 * sc;
  model->set_position(p);

  nibble_t -= dt;
  if (nibble_t <= 0) {
    nibble_t = rng.randf_range(0.25, 0.5);
    if (hooks.nibble) hooks.nibble(*this);
  }

  if (growing) return;
  bite_id = -1;
  if (++bite_level < n) return;
  // If the cheese ahead is still solid the state stays EAT, and the next frame starts another pass
  // from the lowest level.
  bite_level = 0;
  // A pass is done: run on when the spot just ahead is hollow at the lowest level.
  if (!cheese->is_solid(mouth_point(levels.front()) + fwd() * 0.05)) set_state(S::RUN);
}

void Mouse::update_stun(double dt) {
  stun_t -= dt;
  // The wobble fades over the last second; a 0.5 s stun therefore starts at about half strength.
  model->set_roll(std::sin(t_state * 18) * 0.12 * eng::clamp(stun_t, 0, 1));
  slide(dt);
  if (stun_t > 0) return;
  model->set_roll(0);
  set_state(S::RUN);
}

void Mouse::slide(double dt) {
  set_position(position() + push * dt);
  resolve();
  push = mouse_decay_push(push, dt);
}

// ---- the slipper -------------------------------------------------------------------------

Hit Mouse::hit(Vec3 from, bool stun_only) {
  if (state == S::DEAD) return Hit::NONE;
  Vec3 rel = flat(position() - from);
  // A slam right on top of the mouse gives no usable direction, so it is knocked backwards.
  Vec3 dir = rel.length() < 0.01 ? -fwd() : rel.normalized();
  // Comes before the helmet and the hit points, so a stunning slam costs neither.
  if (stun_only) {
    stun(1.2, dir * 0.5);
    return Hit::STUN;
  }
  if (has_helmet) {
    has_helmet = false;
    --hp;
    if (eng::Node3D* helmet = hat ? find3d(hat, "helmet") : nullptr) {
      if (Fx* fx = hooks.fx)
        fx->fly_off(helmet, dir);
      else
        helmet->queue_free();
    }
    stun(0.5, dir * 1.0);
    return Hit::HELMET;
  }
  if (--hp > 0) {
    stun(0.65, dir * 1.2);
    squash_hurt();
    return Hit::HURT;
  }
  die();
  return Hit::KILL;
}

void Mouse::trap_kill() {
  if (alive()) die();
}

// Replaces any earlier stun and knock-back. A mouse struck in mid-hop does not resume the hop: it
// is set on the ground by `slide` and then runs.
void Mouse::stun(double t, Vec3 knock) {
  stun_t = t;
  push = knock;
  bite_id = -1;  // lets go of the bite; the hollow stays in the cheese
  set_state(S::STUN);
  if (Fx* fx = hooks.fx) fx->stars(this, 0.32 * sc, t);
}

void Mouse::squash_hurt() {
  // An older tween would go on writing the same scale, so it is stopped before a new one starts.
  if (shape_tween_) shape_tween_->kill();
  if (!is_inside_tree()) {
    model->set_uniform_scale(sc);
    return;
  }
  eng::Node3D* m = model;
  auto set = [m](Vec3 s) { m->set_scale(s); };
  auto get = [m] { return m->scale(); };
  shape_tween_ = create_tween();
  shape_tween_->tween_property<Vec3>(get, set, Vec3{1.3, 0.45, 1.3} * sc, 0.05);
  shape_tween_->tween_property<Vec3>(get, set, Vec3{sc, sc, sc}, 0.25)
      .set_trans(eng::Trans::ELASTIC)
      .set_ease(eng::Ease::OUT);
}

void Mouse::die() {
  // Set first: from here `alive` is false, so further slams return NONE and a trap cannot kill it
  // twice.
  set_state(S::DEAD);
  set_silhouette(false);
  model->set_rotation({});
  if (Fx* fx = hooks.fx) fx->stars(this, 0.12 * sc, 0.6);
  if (shape_tween_) shape_tween_->kill();
  if (!is_inside_tree()) return;
  eng::Node3D* m = model;
  shape_tween_ = create_tween();
  shape_tween_->tween_property<Vec3>([m] { return m->scale(); }, [m](Vec3 s) { m->set_scale(s); },
                                     Vec3{1.45, 0.13, 1.45} * sc, 0.06);
  // 0.06 s of flattening plus this wait make up `DEATH_TIME`, so the body lies flat for 0.55 s
  // before it vanishes.
  shape_tween_->tween_interval(DEATH_TIME - 0.06);
  shape_tween_->tween_callback([this] { finish_death(); });
}

// The ghost is made from the model while it still exists, so the removal comes last.
void Mouse::finish_death() {
  if (Fx* fx = hooks.fx) {
    fx->puff(position() + Vec3{0, 0.08, 0}, sc);
    fx->ghost(*model, world_transform(), sc);
  }
  if (hooks.sfx) hooks.sfx->play_var("poof", -10, 0.2);
  queue_free();
}

}  // namespace game
