/*
 * Keeps the cheese's hit points and its list of spherical hollows, and answers solidity questions
 * from the wedge's shape minus those hollows. Mice open a hollow with new_bite() and then feed it
 * through eat() by id, which lowers the hit points and signals when they run out. Changes to the
 * list only mark the shader feed dirty; the next update sends it to the materials. setup() must
 * run first to supply the shape and the materials.
 */
#include "game/cheese.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/tween.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_instance.h"
#include "game/cheese_model.h"

namespace game {

using eng::Vec3;
using nlohmann::json;

nlohmann::json CheeseState::to_json() const {
  json list = json::array();
  for (const auto& b : bites) list.push_back(json(b));
  return json{{"hp", hp}, {"bites", list}};
}

CheeseState CheeseState::from_json(const nlohmann::json& j) {
  CheeseState s;
  if (!j.is_object()) return s;
  auto hp = j.find("hp");
  if (hp != j.end() && hp->is_number()) s.hp = hp->get<double>();
  auto list = j.find("bites");
  if (list == j.end() || !list->is_array()) return s;
  for (const auto& e : *list) {
    if (!e.is_array() || e.size() < 6) continue;
    std::array<double, 6> v{};
    bool numbers = true;
    for (size_t i = 0; i < 6; ++i) {
      if (!e[i].is_number())
        numbers = false;
      else
        v[i] = e[i].get<double>();
    }
    // An entry with any non-number among its first six values is dropped whole, not filled with
    // zeros.
    if (numbers) s.bites.push_back(v);
  }
  return s;
}

Cheese::Cheese() : eng::Node3D("cheese") {}
Cheese::~Cheese() = default;

void Cheese::setup(const nlohmann::json& lay) {
  // The lookups have no fallback, so the layout must hold every key read here, with numeric
  // values.
  const json& c = lay["cheese"];
  wheel_c = {c["wheel_center"][0].get<double>(), c["wheel_center"][1].get<double>()};
  R = c["R"].get<double>();
  H = c["H"].get<double>();
  y0 = c["y0"].get<double>();
  th0 = c["theta0"].get<double>();
  th1 = c["theta1"].get<double>();

  if (!model_path.empty()) mesh_root = add_cheese_model(this, model_path, _mats);
  // The shader needs the wedge's shape to tell a hollow's far wall from open air.
  for (auto& m : _mats) {
    m->set_param("wedge_a", eng::Vec4(wheel_c.x, wheel_c.y, R, 0));
    m->set_param("wedge_b", eng::Vec4(y0, H, eng::deg_to_rad(th0), eng::deg_to_rad(th1)));
  }
  _dirty = true;
}

void Cheese::reset() {
  hp = MAX_HP;
  // _next_id is not reset, so an id held from before finds no bite instead of someone else's new
  // one.
  bites.clear();
  gone = false;
  // A crumble still running would go on flattening the model and then hide it, undoing the restore
  // below.
  if (crumble_tween_) crumble_tween_->kill();
  crumble_tween_.reset();
  if (mesh_root) {
    mesh_root->set_visible(true);
    mesh_root->set_uniform_scale(1);
    mesh_root->set_position({0, 0, 0});
  }
  _dirty = true;
}

bool Cheese::in_wedge(Vec3 p, double margin) const {
  if (p.y < y0 - 0.01 || p.y > y0 + H + 0.01) return false;
  double dx = p.x - wheel_c.x, dz = p.z - wheel_c.y;
  if (std::sqrt(dx * dx + dz * dz) > R - margin) return false;
  // The bearing comes out between -180 and 180 degrees, so th0 and th1 must lie in that range with
  // th0 the smaller. The margin narrows only the outer radius, not the cut faces.
  double bearing = eng::rad_to_deg(std::atan2(dz, dx));
  return bearing >= th0 && bearing <= th1;
}

bool Cheese::is_solid(Vec3 p) const {
  if (gone || !in_wedge(p)) return false;
  for (const Bite& b : bites) {
    // A hollow counts as slightly smaller than it is: with r = 0.2, points are open air only
    // within 0.184 of its centre.
    double limit = 0.92 * b.r;
    if ((p - b.pos).length_squared() < limit * limit) return false;
  }
  return true;
}

bool Cheese::top_solid(double x, double z) const {
  // Tests just under the surface: with the default shape the top is at 0.87 and the probe at 0.82.
  return is_solid({x, y0 + H - 0.05, z});
}

Vec3 Cheese::random_solid_point(eng::Rng& rng, double y) const {
  // Samples keep 4 degrees off the cut faces and 0.1 off the rim. After 60 misses the wheel's
  // centre is returned without a solidity test.
  for (int i = 0; i < 60; ++i) {
    double a = eng::deg_to_rad(rng.randf_range(th0 + 4.0, th1 - 4.0));
    double r = rng.randf_range(0.2, R - 0.1);
    Vec3 p{wheel_c.x + std::cos(a) * r, y, wheel_c.y + std::sin(a) * r};
    if (is_solid(p)) return p;
  }
  return {wheel_c.x, y, wheel_c.y};
}

int Cheese::new_bite(Vec3 centre, double rmax) {
  if (static_cast<int>(bites.size()) < MAX_BITES) {
    Bite b;
    b.pos = centre;
    b.r = 0.02;
    b.rmax = rmax;
    b.hp = 0;
    b.id = _next_id++;
    bites.push_back(b);
    _dirty = true;
    return b.id;
  }
  // Full: the nearest hollow (the earliest on a tie) moves towards the new centre and starts
  // small again, growing to a slightly larger radius. Distances too large to compare leave the
  // earliest one.
  Bite* nearest = &bites.front();
  double best = std::numeric_limits<double>::infinity();
  for (Bite& b : bites) {
    double d = (b.pos - centre).length_squared();
    if (d < best) {
      best = d;
      nearest = &b;
    }
  }
  nearest->pos = (nearest->pos + centre) * 0.5;
  // A finished radius of 0.17 becomes 0.21, and 0.30 stops at 0.32. The id stays the same, so a
  // mouse already eating this hollow goes on with it at its new place.
  nearest->rmax = std::min(nearest->rmax + 0.04, 0.32);
  nearest->hp = 0;
  _dirty = true;
  return nearest->id;
}

Bite* Cheese::find_bite(int id) {
  for (Bite& b : bites)
    if (b.id == id) return &b;
  return nullptr;
}

const Bite* Cheese::get_bite(int id) const {
  return const_cast<Cheese*>(this)->find_bite(id);
}

double Cheese::bite_radius(double rmax, double bite_hp) {
  // The hit points needed grow with the square of the final radius: 1.3 for 0.17, 5.2 for 0.34.
  // The square root below makes growth fast at first: a 0.17 bite a quarter eaten already has
  // radius 0.02 + 0.15 * 0.5 = 0.095.
  double full = 1.3 * (rmax / 0.17) * (rmax / 0.17);
  double f = eng::clamp(bite_hp / full, 0, 1);
  return 0.02 + (rmax - 0.02) * std::sqrt(f);
}

bool Cheese::eat(int id, double amount) {
  if (gone) return false;
  Bite* b = find_bite(id);
  if (!b) return false;
  hp = std::max(0.0, hp - amount);
  // Must stay the same formula as in bite_radius(), or the bite would report itself finished at a
  // different moment than its radius stops growing.
  double full = 1.3 * (b->rmax / 0.17) * (b->rmax / 0.17);
  b->hp += amount;
  double f = eng::clamp(b->hp / full, 0, 1);
  b->r = bite_radius(b->rmax, b->hp);
  _dirty = true;
  // The handler may reset or crumble the cheese (and so clear the bite list): b is not used
  // after this point.
  if (hp <= 0 && !gone) eaten_out.emit();
  return f < 1;
}

void Cheese::repair(double amount) {
  hp = std::min(MAX_HP, hp + amount);
  double left = amount;
  // Refills the newest hollows first. Repairing 2.0 with bites of 1.0 and then 1.3 removes the 1.3
  // one and leaves the older at 0.3.
  while (left > 0 && !bites.empty()) {
    Bite& newest = bites.back();
    if (newest.hp <= left) {
      left -= newest.hp;
      bites.pop_back();
    } else {
      newest.hp -= left;
      newest.r = bite_radius(newest.rmax, newest.hp);
      left = 0;
    }
  }
  _dirty = true;
}

CheeseState Cheese::get_state() const {
  CheeseState s;
  s.hp = hp;
  for (const Bite& b : bites) s.bites.push_back({b.pos.x, b.pos.y, b.pos.z, b.r, b.rmax, b.hp});
  return s;
}

void Cheese::set_state(const CheeseState& s) {
  reset();
  // At least 1 hit point is restored, so a loaded cheese never starts out already eaten up. Bites
  // get fresh ids, since ids are not part of the saved form.
  hp = eng::clamp(s.hp, 1.0, MAX_HP);
  for (const auto& v : s.bites) {
    if (static_cast<int>(bites.size()) >= MAX_BITES) break;
    Bite b;
    b.pos = {v[0], v[1], v[2]};
    b.r = v[3];
    b.rmax = v[4];
    b.hp = v[5];
    b.id = _next_id++;
    bites.push_back(b);
  }
  _dirty = true;
}

std::shared_ptr<eng::Tween> Cheese::crumble() {
  // Set before the animation, so is_solid() and eat() refuse at once while the model is still
  // sinking. Outside the tree there is no animation and the result is null.
  gone = true;
  if (crumble_tween_) crumble_tween_->kill();
  crumble_tween_.reset();
  if (!is_inside_tree()) return nullptr;
  auto tw = create_tween();
  eng::Node3D* model = mesh_root;
  if (model) {
    tw->tween_property<Vec3>([model] { return model->scale(); },
                             [model](Vec3 s) { model->set_scale(s); }, Vec3{1.1, 0.02, 1.1}, 0.9)
        .set_trans(eng::Trans::BACK)
        .set_ease(eng::Ease::IN);
    tw->tween_callback([model] { model->set_visible(false); });
  } else {
    // Without a model the tween still lasts the same 0.9 s, so whoever awaits it sees the same
    // timing.
    tw->tween_interval(0.9);
  }
  crumble_tween_ = tw;
  return tw;
}

void Cheese::refresh_feed() {
  if (!_dirty) return;
  // Unused slots are zeroed and the full array is sent each time; bite_count tells how many
  // entries are real.
  feed.fill(eng::Vec4{});
  feed_count = std::min(static_cast<int>(bites.size()), MAX_BITES);
  for (int i = 0; i < feed_count; ++i) feed[i] = eng::Vec4(bites[i].pos, bites[i].r);
  std::vector<eng::Vec4> values(feed.begin(), feed.end());
  for (auto& m : _mats) {
    m->set_param("bites", values);
    m->set_param("bite_count", feed_count);
  }
  ++feed_builds;
  _dirty = false;
}

void Cheese::update(double /*dt*/) {
  refresh_feed();
}

}  // namespace game
