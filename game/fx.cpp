/*
 * Builds each effect as a node under this layer, or under a given parent for stars, and hands its
 * motion, fading and removal to tweens. Crumbs are the exception: they have no tween, and update
 * moves, shrinks and removes them through the crumbs list. Effects that fade get a new material
 * per call, because the fade changes the material itself, while stars and crumbs leave by
 * shrinking and can share theirs. Floating texts are also remembered in texts_, so that a new one
 * can be placed clear of those still showing.
 */
#include "game/fx.h"

#include <algorithm>
#include <cmath>

#include "engine/core/tween.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/label3d.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_instance.h"
#include "game/fx_shapes.h"
#include "game/world.h"

namespace game {

using eng::Color;
using eng::Node3D;
using eng::Vec3;

namespace {

// A tween on node whose tweeners all run side by side from the start.
std::shared_ptr<eng::Tween> animate(Node3D* node) {
  auto tw = node->create_tween();
  tw->set_parallel(true);
  return tw;
}

// Removes node once `seconds` have passed on tw.
void remove_after(const std::shared_ptr<eng::Tween>& tw, Node3D* node, double seconds) {
  tw->tween_interval(seconds);
  // Turning parallel off makes the callback wait for the side-by-side step, the interval included;
  // left on, it would join that step and remove the node at once.
  tw->set_parallel(false);
  tw->tween_callback([node] { node->queue_free(); });
}

constexpr double TEXT_GAP = 0.04;  // between stacked floating texts, world units

// Half the width and height a floating text takes at full size, in world units: digits and
// capitals of the game's font are about 0.62 of the font size wide and 0.75 of it tall, and the
// outline adds its width all round.
eng::Vec2 text_half_size(const std::string& text, int size, int outline, double pixel_size) {
  // For "+100" at size 64, outline 14 and pixel size 0.006: 4 * 0.62 * 64 + 28 = 186.72 pixels
  // wide and 48 + 14 = 62 tall, so the halves are about 0.56 and 0.186.
  size_t glyphs = 0;
  for (unsigned char c : text) glyphs += (c & 0xC0) != 0x80;  // UTF-8 lead bytes
  double w = double(glyphs) * 0.62 * size + 2.0 * outline;
  double h = 0.75 * size + outline;
  return {0.5 * w * pixel_size, 0.5 * h * pixel_size};
}

void fade_out(const std::shared_ptr<eng::Tween>& tw,
              const std::shared_ptr<eng::StandardMaterial>& m, double dur, double delay = 0) {
  // The fade starts from the alpha the material has at this call, so its colour must be set
  // before. Every mesh that uses the material fades with it.
  tw->tween_value<double>([m](double a) { m->albedo.a = a; }, m->albedo.a, 0.0, dur)
      .set_delay(delay);
}

void move_to(const std::shared_ptr<eng::Tween>& tw, Node3D* n, Vec3 to, double dur,
             eng::Trans trans = eng::Trans::LINEAR, eng::Ease ease = eng::Ease::IN_OUT) {
  // The start is the node's position at this call, so place the node first.
  tw->tween_value<Vec3>([n](Vec3 p) { n->set_position(p); }, n->position(), to, dur)
      .set_trans(trans)
      .set_ease(ease);
}

void scale_to(const std::shared_ptr<eng::Tween>& tw, Node3D* n, Vec3 to, double dur,
              eng::Trans trans = eng::Trans::LINEAR, eng::Ease ease = eng::Ease::IN_OUT,
              double delay = 0) {
  // The starting scale is read now, not when the delay ends.
  tw->tween_value<Vec3>([n](Vec3 s) { n->set_scale(s); }, n->scale(), to, dur)
      .set_trans(trans)
      .set_ease(ease)
      .set_delay(delay);
}

Vec3 uniform(double s) {
  return {s, s, s};
}

void for_each_mesh(eng::Node* n, const std::function<void(eng::MeshInstance&)>& fn) {
  // Visits a node before its children, so a model whose root is itself a mesh is covered too.
  if (auto* mi = dynamic_cast<eng::MeshInstance*>(n)) fn(*mi);
  for (size_t i = 0; i < n->child_count(); ++i) for_each_mesh(n->child(i), fn);
}

}  // namespace

Fx::Fx() : Node3D("fx") {
  star_mesh_ = make_star_mesh();
  flash_mesh_ = make_flash_mesh();
  puff_mesh_ = make_puff_mesh();
  crumb_mesh_ = make_crumb_mesh();
  ring_mesh_ = make_ring_mesh();
  halo_mesh_ = make_halo_mesh();

  // One material serves all stars, since they shrink away and their alpha is never touched.
  star_mat_ = std::make_shared<eng::StandardMaterial>();
  star_mat_->name = "fx_star";
  star_mat_->albedo = {1.0, 0.86, 0.2};
  star_mat_->unshaded = true;
  star_mat_->emission = {1.0, 0.75, 0.1};
  star_mat_->emission_energy = 0.6;
}

Fx::~Fx() = default;

std::shared_ptr<eng::StandardMaterial> Fx::fade_material(Color c) const {
  // A new material on every call: a shared one would make separate effects fade together.
  auto m = eng::StandardMaterial::fade(c);
  m->name = "fx_fade";
  return m;
}

std::shared_ptr<eng::StandardMaterial> Fx::crumb_material(Color c) {
  // Looks for a material already made for exactly this colour. Entries stay as long as the layer
  // does, which suits a small set of colours.
  for (auto& [colour, mat] : crumb_mats_)
    if (colour == c) return mat;
  auto m = eng::StandardMaterial::lit(c, 0.6);
  m->name = "fx_crumb";
  crumb_mats_.emplace_back(c, m);
  return m;
}

eng::MeshInstance* Fx::add_puff_sphere(Node3D* parent,
                                       const std::shared_ptr<eng::StandardMaterial>& m) {
  auto* mi = parent->add<eng::MeshInstance>("puff", puff_mesh_);
  mi->material_override = m;
  mi->cast_shadow = false;
  return mi;
}

Node3D* Fx::stars(Node3D* parent, double h, double t) {
  auto* holder = parent->add<Node3D>("stars");
  holder->set_position({0, h + 0.18, 0});
  for (int i = 0; i < 3; ++i) {
    // Three stars 120 degrees apart on a circle of radius 0.14; only the holder turns, and they go
    // round with it.
    double a = eng::TAU * i / 3;
    auto* star = holder->add<eng::MeshInstance>("star", star_mesh_);
    star->material_override = star_mat_;
    star->cast_shadow = false;
    star->set_position({std::cos(a) * 0.14, 0, std::sin(a) * 0.14});
    star->set_uniform_scale(1.3);
  }
  auto tw = animate(holder);
  // Two turns a second for the whole time; shrinks away in the last 0.2 s (or from the start
  // when t is shorter).
  tw->tween_value<double>([holder](double y) { holder->set_yaw(y); }, 0.0, eng::TAU * 2 * t, t);
  scale_to(tw, holder, uniform(0.2), 0.2, eng::Trans::LINEAR, eng::Ease::IN_OUT,
           std::max(0.0, t - 0.2));
  tw->set_parallel(false);
  tw->tween_callback([holder] { holder->queue_free(); });
  return holder;
}

Node3D* Fx::puff(Vec3 pos, double s) {
  auto* holder = add<Node3D>("puff");
  auto tw = animate(holder);
  // The spheres fade together, so they share one material and draw in one call.
  auto mat = fade_material({1, 1, 1, 0.85});
  for (int i = 0; i < 8; ++i) {
    // The spheres stand 45 degrees apart and are shifted by up to 0.4 radians, about 23 degrees,
    // so they look uneven but never swap places.
    double a = eng::TAU * i / 8 + rng.randf_range(0, 0.4);
    Vec3 d{std::cos(a), rng.randf_range(0.3, 0.9), std::sin(a)};
    auto* sphere = add_puff_sphere(holder, mat);
    sphere->set_position(pos);
    sphere->set_uniform_scale(0.08 * s);
    move_to(tw, sphere, pos + d * 0.22 * s, 0.35, eng::Trans::CUBIC, eng::Ease::OUT);
    scale_to(tw, sphere, uniform(rng.randf_range(0.14, 0.2) * s), 0.35);
  }
  // The fade waits 0.1 s and takes 0.4 s, ending at 0.5 s just as the holder is removed. Change
  // these times together.
  fade_out(tw, mat, 0.4, 0.1);
  remove_after(tw, holder, 0.5);
  return holder;
}

Node3D* Fx::ghost(const Node3D& model, const eng::Transform& placement, double s) {
  std::unique_ptr<eng::Node> dup = model.duplicate();
  auto* copy = dynamic_cast<Node3D*>(dup.get());
  if (!copy) return nullptr;
  // The layer owns the copy from here on, and the plain pointer stays usable for the lines below.
  // A duplicate that is no Node3D was already dropped with dup.
  add_child(std::move(dup));
  copy->set_name("ghost");
  // Set once the copy has its parent, since a world placement is worked out against it. The size
  // comes after, because it replaces the scale that placement brings.
  copy->set_world_transform(placement);
  copy->set_uniform_scale(s);
  copy->set_position(copy->position() + Vec3{0, 0.05, 0});

  auto body = fade_material({0.92, 0.97, 1.0, 0.55});
  for_each_mesh(copy, [&](eng::MeshInstance& mi) {
    mi.material_override = body;
    // The fade reaches only the body material, so a further pass would not fade with it.
    mi.extra_pass = nullptr;
    mi.cast_shadow = false;
  });
  // Added after the walk over the meshes, so the halo keeps its own material instead of the
  // body's.
  auto* halo = copy->add<eng::MeshInstance>("halo", halo_mesh_);
  auto halo_mat = fade_material({1.0, 0.9, 0.3, 0.9});
  halo->material_override = halo_mat;
  halo->cast_shadow = false;
  halo->set_position({0, 0.36, -0.1});

  Vec3 start = copy->position();
  auto tw = animate(copy);
  // The copy rises 1.4 units in all and sways up to 0.12 * s to each side, about 1.4 swings over 9
  // radians. The roll follows the same sine, so it leans the way it drifts.
  tw->tween_progress(
      [copy, start, s](double u) {
        copy->set_position(start + Vec3{0.12 * s * std::sin(9 * u), 1.4 * u, 0});
        copy->set_roll(0.25 * std::sin(9 * u));
      },
      1.3);
  fade_out(tw, body, 1.3);
  fade_out(tw, halo_mat, 1.3);
  tw->set_parallel(false);
  tw->tween_callback([copy] { copy->queue_free(); });
  return copy;
}

void Fx::fly_off(Node3D* obj, Vec3 dir) {
  if (!obj) return;
  // Once moved here, obj no longer depends on its old parent, which may be removed during the
  // flight. The start is read afterwards, as positions are then relative to this layer.
  obj->reparent(this, true);
  Vec3 start = obj->position();
  // Normalizing keeps the flight at 1.6 units whatever the length of dir; the random part only
  // turns it.
  Vec3 d = (dir + Vec3{rng.randf_range(-0.3, 0.3), 0, rng.randf_range(-0.3, 0.3)}).normalized();
  auto tw = animate(obj);
  tw->tween_progress(
      [obj, start, d](double u) {
        // Halfway the height is 0.9 - 0.3 = 0.6 above the start, and at the end 0.6 below it.
        obj->set_position(start + d * 1.6 * u + Vec3{0, 0.9 * std::sin(eng::PI * u) - 0.6 * u, 0});
        obj->set_rotation({9 * u, 5 * u, 0});
      },
      0.9);
  // Shrinking runs from 0.4 s to 1.3 s, so it goes on after the flight ends at 0.9 s and stops at
  // the removal.
  scale_to(tw, obj, obj->scale() * 0.6, 0.9, eng::Trans::LINEAR, eng::Ease::IN_OUT, 0.4);
  remove_after(tw, obj, 1.3);
}

Node3D* Fx::dust_ring(Vec3 pos, double r, Color color) {
  auto* ring = add<eng::MeshInstance>("dust_ring", ring_mesh_);
  auto mat = fade_material(color);
  ring->material_override = mat;
  ring->cast_shadow = false;
  ring->set_position(pos + Vec3{0, 0.02, 0});
  // The ring mesh has an outer radius of 1, so the x and z scales are radii: it spreads from 0.6 *
  // r to 1.5 * r while it flattens.
  ring->set_scale({0.6 * r, 0.3, 0.6 * r});
  auto tw = animate(ring);
  scale_to(tw, ring, {1.5 * r, 0.1, 1.5 * r}, 0.32, eng::Trans::CUBIC, eng::Ease::OUT);
  fade_out(tw, mat, 0.32);
  tw->set_parallel(false);
  tw->tween_callback([ring] { ring->queue_free(); });
  return ring;
}

Node3D* Fx::impact_flash(Vec3 pos, double r, double power) {
  auto* holder = add<Node3D>("impact_flash");
  auto tw = animate(holder);

  auto* flash = holder->add<eng::MeshInstance>("flash", flash_mesh_);
  auto flash_mat = fade_material({1.0, 0.97, 0.75, 0.85});
  flash->material_override = flash_mat;
  flash->cast_shadow = false;
  flash->set_position(pos + Vec3{0, 0.03, 0});
  flash->set_yaw(rng.randf_range(0, eng::TAU));
  flash->set_uniform_scale(0.5 * r);
  // The flash has a tween of its own because it is removed at 0.26 s, while the spheres on the
  // holder's tween last until 0.54 s.
  auto flash_tw = animate(flash);
  scale_to(flash_tw, flash, uniform(1.7 * r * power), 0.18, eng::Trans::CUBIC, eng::Ease::OUT);
  fade_out(flash_tw, flash_mat, 0.22, 0.04);
  remove_after(flash_tw, flash, 0.26);

  auto sphere_mat = fade_material({1, 0.96, 0.9, 0.75});  // shared: they fade together
  for (int i = 0; i < 10; ++i) {
    double a = eng::TAU * i / 10 + rng.randf_range(0, 0.3);
    Vec3 d{std::cos(a), 0.15, std::sin(a)};
    auto* sphere = add_puff_sphere(holder, sphere_mat);
    sphere->set_position(pos + d * 0.7 * r + Vec3{0, 0.05, 0});
    sphere->set_uniform_scale(0.1);
    // At r 1 and power 1 a sphere starts 0.7 from the centre and ends between 1.6 and 2.1 away.
    // Power scales the end, not the start.
    double reach = r * (1.6 + rng.randf_range(0, 0.5)) * power;
    move_to(tw, sphere, pos + d * reach + Vec3{0, 0.15, 0}, 0.4, eng::Trans::CUBIC, eng::Ease::OUT);
    scale_to(tw, sphere, uniform(rng.randf_range(0.14, 0.24) * power), 0.4);
  }
  fade_out(tw, sphere_mat, 0.42, 0.12);
  remove_after(tw, holder, 0.54);
  return holder;
}

int Fx::crumb_burst(Vec3 pos, int n, Color color, double power) {
  auto mat = crumb_material(color);
  int added = 0;
  for (int i = 0; i < n; ++i) {
    // Adds while 120 or fewer are alive: at most 121 at once.
    if (static_cast<int>(crumbs.size()) > MAX_CRUMBS - 1) break;
    auto* c = add<eng::MeshInstance>("crumb", crumb_mesh_);
    c->material_override = mat;
    c->cast_shadow = false;
    c->set_position(pos);
    // Each draw has its own statement, which fixes the order in which random numbers are used;
    // swapping them changes every burst from the same generator state.
    double rx = rng.randf_range(0, eng::TAU);
    double ry = rng.randf_range(0, eng::TAU);
    c->set_rotation({rx, ry, 0});
    double a = rng.randf_range(0, eng::TAU);
    double u1 = rng.randf_range(0.2, 0.7);
    double u2 = rng.randf_range(0.6, 1.4);
    double u3 = rng.randf_range(0.2, 0.7);
    // At power 1 the fastest crumb starts upward at 1.4 and climbs about 1.4 * 1.4 / (2 * 5.5) =
    // 0.18 units.
    Vec3 vel = Vec3{std::cos(a) * u1, u2, std::sin(a) * u3} * power;
    crumbs.push_back({c, vel, rng.randf_range(0.9, 1.6)});
    ++added;
  }
  return added;
}

Node3D* Fx::float_text(Vec3 pos, const std::string& text, Color color, int size, double duration) {
  auto* label = add<eng::Label3D>("float_text", text);
  label->font = font_path;
  label->font_size = size;
  label->outline_size = 14;
  label->outline_modulate = {0.25, 0.12, 0.05, 1};
  label->modulate = color;
  label->billboard = true;
  label->depth_test = false;
  label->render_priority = 10;
  label->outline_render_priority = 9;
  label->pixel_size = 0.006;
  // Measured at full size although the label starts at 0.4 of it, so the room is kept for what it
  // grows into.
  eng::Vec2 half = text_half_size(text, size, label->outline_size, label->pixel_size);
  label->set_position(clear_text_spot(pos + Vec3{0, 0.4, 0}, half));
  label->set_uniform_scale(0.4);
  // Forgets labels that are gone. The new text is listed only after its spot is chosen, or it
  // would be pushed away from itself.
  std::erase_if(texts_, [](const FloatingText& t) { return !t.label; });
  texts_.push_back({label, half});

  auto tw = animate(label);
  scale_to(tw, label, uniform(1), 0.14, eng::Trans::BACK, eng::Ease::OUT);
  Vec3 start = label->position();
  tw->tween_value<double>(
      [label, start](double y) {
        label->set_position(start + Vec3{0, y, 0});
      },
      0.0, 0.6, duration);
  double text_alpha = color.a;
  // With a duration of 0.9 the text stays solid for 0.54 s and fades over the last 0.36 s. The
  // text's alpha is scaled by that of color, while the outline always starts at 1.
  tw->tween_value<double>(
        [label, text_alpha](double a) {
          label->modulate.a = text_alpha * a;
          label->outline_modulate.a = a;
        },
        1.0, 0.0, 0.4 * duration)
      .set_delay(0.6 * duration);
  remove_after(tw, label, duration);
  return label;
}

Vec3 Fx::clear_text_spot(Vec3 at, eng::Vec2 half) const {
  // Overlap is judged as the player sees it: across the screen and up it. Texts face the
  // camera, so a text lifted along the camera's up by the heights of both clears the other.
  Vec3 right{1, 0, 0}, up{0, 1, 0};
  if (world && world->camera) {
    const eng::Basis& b = world->camera->world_transform().basis;
    right = b.x.normalized();
    up = b.y.normalized();
  }
  // Each lift clears one text; a new text can only need as many lifts as there are texts.
  for (size_t round = 0; round <= texts_.size(); ++round) {
    bool moved = false;
    for (const FloatingText& t : texts_) {
      if (!t.label || t.label->is_queued_for_removal()) continue;
      // Compares with where the other text is now, as it may have risen since it started.
      Vec3 d = at - t.label->position();
      double across = std::abs(d.dot(right)), above = d.dot(up);
      double reach_x = half.x + t.half.x, reach_y = half.y + t.half.y;
      if (across >= reach_x || std::abs(above) >= reach_y) continue;
      // With half heights of 0.186 each and the new text 0.1 above the other, the lift is 0.372 +
      // 0.04 - 0.1 = 0.312, which leaves them 0.412 apart. The lift is upward even when the new
      // text began lower.
      at += up * (reach_y + TEXT_GAP - above);
      moved = true;
    }
    // A lift may land on a text passed earlier in this round, so only a round without a lift ends
    // the search early.
    if (!moved) break;
  }
  return at;
}

void Fx::clear_all() {
  for (Crumb& c : crumbs) c.node->queue_free();
  // The list holds plain pointers, so it is emptied together with the removals; otherwise update
  // would go on using removed nodes.
  crumbs.clear();
}

void Fx::update(double dt) {
  // Goes backwards because erasing shifts only the later crumbs, which have been handled already.
  for (size_t k = crumbs.size(); k-- > 0;) {
    Crumb& c = crumbs[k];
    c.life -= dt;
    Vec3 p = c.node->position();
    // The 0.015 is half the crumb mesh's height, so its centre rests that far above the ground.
    // Without a world the floor is 0.
    double g = world ? World::ground_y(p.x, p.z) + 0.015 : 0.0;
    // A crumb at rest with no upward speed is left where it is. The sideways speed kept on landing
    // matters only if the ground at its new spot is lower and it falls again.
    if (p.y > g || c.vel.y > 0) {
      c.vel.y -= GRAVITY * dt;
      p += c.vel * dt;
      c.node->set_pitch(c.node->pitch() + 8 * dt);
      if (p.y < g) {
        p.y = g;
        c.vel.y = 0;
        c.vel.x *= 0.3;
        c.vel.z *= 0.3;
      }
      c.node->set_position(p);
    }
    // Shrinks over the last 0.3 s: 0.15 s left gives half size. The floor of 0.01 keeps the scale
    // above zero when life drops past 0.
    if (c.life < 0.3) c.node->set_uniform_scale(std::max(0.01, c.life / 0.3));
    if (c.life <= 0) {
      c.node->queue_free();
      // Erasing ends the use of c, which refers into this list.
      crumbs.erase(crumbs.begin() + static_cast<long>(k));
    }
  }
}

}  // namespace game
