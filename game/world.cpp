/*
 * Builds the kitchen scene from the layout file, works out what a ray through the window hits, and
 * moves the camera from frame to frame. build copies the layout into the members first, because
 * the picking and the camera fit read them. fit_camera then searches for distances that show the
 * whole table, and update works from those results until a resize repeats the search. place_camera
 * reads cam_yaw and cam_pitch from the members, so its callers set them first.
 */
#include "game/world.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/app/app.h"
#include "engine/core/clock.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/environment.h"
#include "engine/gfx/glb.h"
#include "engine/gfx/label3d.h"
#include "engine/gfx/light.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_instance.h"
#include "engine/gfx/overlay.h"
#include "game/cheese.h"
#include "game/world_dressing.h"

namespace game {

using eng::Vec2;
using eng::Vec3;

World::World() : eng::Node3D("world") {}
World::~World() = default;

bool World::build() {
  build_error.clear();
  std::optional<KitchenLayout> layout =
      read_kitchen_layout(eng::project_path(layout_path), &build_error);
  if (!layout) return false;

  lay = std::move(layout->lay);
  table_rx = layout->table_rx;
  table_rz = layout->table_rz;
  obstacles = std::move(layout->obstacles);
  plate_r = layout->plate_r;
  cam_target = layout->cam_target;

  if (dress) {
    make_environment(layout->sun_dir_from);
    add_models();
  }

  cheese = add<Cheese>();
  if (!dress) cheese->model_path.clear();
  cheese->setup(lay);

  camera = add<eng::Camera>("camera");
  camera->fov = 40;
  camera->near = 0.1;
  camera->far = 80;
  camera->current = true;
  fit_camera();
  return true;
}

eng::EnvironmentSettings kitchen_environment() {
  eng::EnvironmentSettings e;
  e.background = eng::Background::COLOR;
  e.background_color = {0.2, 0.13, 0.09};
  e.sky_top = {0.95, 0.85, 0.7};
  e.sky_horizon = {1.0, 0.9, 0.75};
  e.ground_bottom = {0.45, 0.28, 0.18};
  e.ground_horizon = {0.9, 0.75, 0.6};
  e.ambient_color = {1.0, 0.9, 0.8};
  e.ambient_energy = 0.5;
  e.tonemap = eng::ToneMap::AGX;
  e.exposure = 1.25;
  e.glow = true;
  e.glow_intensity = 0.45;
  e.glow_bloom = 0.04;
  e.glow_hdr_threshold = 1.1;
  e.glow_blend = eng::GlowBlend::SOFT_LIGHT;
  e.saturation = 1.28;
  e.contrast = 1.1;
  return e;
}

KitchenLights add_kitchen_lights(eng::Node3D& parent, Vec3 sun_dir_from) {
  KitchenLights l;
  l.sun = parent.add<eng::DirectionalLight>("sun");
  l.sun->set_position(sun_dir_from * 10.0);
  l.sun->look_at({0, 0, 0});
  l.sun->color = {1.0, 0.9, 0.74};
  l.sun->energy = 1.45;
  l.sun->shadow = true;
  l.sun->shadow_bias = 0.02;
  l.sun->shadow_normal_bias = 0.6;
  l.sun->shadow_coverage = 30;
  l.sun->shadow_blur = 1.5;
  l.sun->shadow_opacity = 0.72;

  l.lamp = parent.add<eng::PointLight>("lamp");
  l.lamp->set_position({0, 6, 0.5});
  l.lamp->range = 16;
  l.lamp->attenuation = 1.1;
  l.lamp->color = {1.0, 0.82, 0.6};
  l.lamp->energy = 0.7;

  l.rim = parent.add<eng::DirectionalLight>("rim_light");
  l.rim->set_position({3, 4.5, -10});
  l.rim->look_at({0, 0, 0});
  l.rim->color = {0.7, 0.82, 1.0};
  l.rim->energy = 0.7;
  l.rim->shadow = false;
  return l;
}

void World::make_environment(Vec3 sun_dir_from) {
  environment = add<eng::Environment>("environment");
  environment->settings = kitchen_environment();
  KitchenLights lights = add_kitchen_lights(*this, sun_dir_from);
  sun = lights.sun;
  lamp = lights.lamp;
  rim = lights.rim;
  vignette = add<eng::FullscreenOverlay>("vignette", "shaders/vignette");
}

void World::add_models() {
  eng::Node3D* kitchen = add_model(this, "kitchen");
  for (const char* part :
       {"walls", "floor", "cabinets", "window", "curtains", "baseboard", "knobs", "mouse_holes"})
    set_part_shadows(kitchen, part, false);
  tint_part(kitchen, "floor", {0.82, 0.8, 0.78});
  tint_part(kitchen, "chairs", {0.85, 0.8, 0.75});
  tint_part(kitchen, "tablecloth", {0.93, 0.9, 0.88});
  if (auto* cat = kitchen->find_as<eng::Node3D>("cat_zzz")) {
    zzz_anchor_ = cat;
    zzz = cat->add<eng::Label3D>("zzz", "z");
    zzz->font = "assets/fonts/Rubik.ttf";
    zzz->font_size = 96;
    zzz->outline_size = 18;
    zzz->modulate = {1, 1, 1, 1};
    zzz->outline_modulate = {0.3, 0.15, 0.4, 1};
    zzz->billboard = true;
    zzz->pixel_size = 0.008;
  }

  eng::Node3D* plate = add_model(this, "plate");
  tint_part(plate, "plate", {0.95, 0.95, 0.93});
  // The room, its furniture and the plate never move: their shadows are kept between frames.
  eng::mark_still(*kitchen);
  eng::mark_still(*plate);
  // The crockery never moves: one draw call for all of it.
  add_child(eng::load_still_glb("assets/models/props.glb"));
}

// Interpolates linearly between the two profile points around the radius: r = 1.135 lies halfway
// between 1.05 and 1.22, so the height is halfway between 0.05 and 0.075, which is 0.0625.
double World::ground_y(double x, double z) {
  double r = std::sqrt(x * x + z * z);
  // Past the profile this is the table top. The return also keeps the loop below from running off
  // the end of the array.
  if (r >= PLATE_PROFILE.back()[0]) return 0.005;
  size_t end = 0;
  while (PLATE_PROFILE[end][0] < r) ++end;
  if (end == 0) return PLATE_PROFILE[0][1];
  const auto& a = PLATE_PROFILE[end - 1];
  const auto& b = PLATE_PROFILE[end];
  double t = (r - a[0]) / std::max(0.001, b[0] - a[0]);
  return eng::lerp(a[1], b[1], t);
}

std::optional<PickResult> World::pick(Vec2 screen) const {
  if (!camera) return std::nullopt;
  eng::Ray ray = camera->project_ray(screen);
  return pick_ray(ray.origin, ray.direction);
}

// Props and the cheese are hit on the flat plane of their tops, not on their sides, and the
// smallest distance along the ray wins. The ground is the fallback.
std::optional<PickResult> World::pick_ray(Vec3 o, Vec3 d) const {
  if (std::abs(d.y) < 0.0001) return std::nullopt;

  std::optional<PickResult> hit;
  double best = std::numeric_limits<double>::infinity();
  for (const Obstacle& ob : obstacles) {
    double tt = (ob.top - o.y) / d.y;
    if (!(tt > 0 && tt < best)) continue;
    Vec3 p = o + d * tt;
    // A prop counts only within 0.8 of its radius: with radius 0.5, a ray crossing the top 0.45
    // from the centre goes on to what lies behind.
    if (Vec2(p.x - ob.x, p.z - ob.z).length() < 0.8 * ob.radius) {
      best = tt;
      hit = PickResult{p, Surface::PROP, {}};
    }
  }
  if (cheese) {
    double ty = cheese->y0 + cheese->H;
    double t0 = (ty - o.y) / d.y;
    if (t0 > 0 && t0 < best) {
      Vec3 p = o + d * t0;
      if (cheese->top_solid(p.x, p.z)) hit = PickResult{p, Surface::CHEESE, {}};
    }
  }
  if (hit) {
    hit->ground = _ground_hit(o, d);
    return hit;
  }

  Vec3 p = _ground_hit(o, d);
  Surface on = Surface::TABLE;
  if (Vec2(p.x, p.z).length() < plate_r)
    on = Surface::PLATE;
  else if (!on_table(p.x, p.z, 0))
    on = Surface::OFF;
  return PickResult{p, on, p};
}

// The ground's height depends on the point being sought, so each pass crosses the ray with the
// height found under the last point. Well off the plate the first pass settles on 0.005 and the
// others repeat it. d.y must not be zero.
Vec3 World::_ground_hit(Vec3 o, Vec3 d) const {
  auto cross = [&](double y) { return o + d * ((y - o.y) / d.y); };
  Vec3 p = cross(0.05);
  for (int i = 0; i < 3; ++i) p = cross(ground_y(p.x, p.z));
  return p;
}

// margin must stay below both half-axes, or a divisor reaches zero or turns negative. With
// table_rx 6.4 and margin 0.4, x = 6.2 gives u above 1 and is outside.
bool World::on_table(double x, double z, double margin) const {
  double u = x / (table_rx - margin), v = z / (table_rz - margin);
  return u * u + v * v < 1;
}

Vec3 World::rim_point(double a, double inset) const {
  return {std::cos(a) * (table_rx + inset), 0, std::sin(a) * (table_rz + inset)};
}

Vec2 World::window_size() const {
  // The open window when there is one: at build the camera has not been given its size yet.
  if (const eng::App* app = eng::App::current())
    return {app->viewport().width, app->viewport().height};
  return camera ? camera->viewport_size() : Vec2{1280, 720};
}

// The offset shifts the eye and the target alike, so a shake slides the view without turning it.
void World::place_camera(double dist, Vec3 offset) {
  double p = eng::deg_to_rad(cam_pitch), y = eng::deg_to_rad(cam_yaw);
  Vec3 dir{std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
  camera->look_at_from(cam_target + dir * dist + offset, cam_target + offset);
}

// Projects 32 points lying just outside the rim. In a 1280 by 720 window each must land with x
// from 12.8 to 1267.2 and y from 61.2 to 730.8, so the outline may pass slightly beyond the
// window's height.
bool World::table_fits() const {
  Vec2 size = window_size();
  double w = size.x, h = size.y;
  for (int k = 0; k < 32; ++k) {
    double a = eng::TAU * k / 32.0;
    Vec3 p{std::cos(a) * (table_rx + 0.1), 0, std::sin(a) * (table_rz + 0.1)};
    if (camera->is_position_behind(p)) return false;
    Vec2 s = camera->unproject_position(p);
    // Written so that a point with no valid screen position (NaN) never fits.
    bool inside =
        s.x >= 0.01 * w && s.x <= w - 0.01 * w && s.y >= 0.085 * h && s.y <= h + 0.015 * h;
    if (!inside) return false;
  }
  return true;
}

// Bisects between 4 and 40, taking it that a table which fits at one distance also fits farther
// out. hi is the nearest distance that passed, and 22 halvings narrow the gap to under 0.00001.
// The search leaves cam_yaw, cam_pitch and the camera at its last trial, so callers must set them
// again.
double World::fitted_distance(double yaw_deg, double pitch_deg) {
  cam_yaw = yaw_deg;
  cam_pitch = pitch_deg;
  double lo = 4, hi = 40;
  for (int i = 0; i < 22; ++i) {
    double mid = 0.5 * (lo + hi);
    place_camera(mid, {});
    if (table_fits())
      hi = mid;
    else
      lo = mid;
  }
  return hi;
}

void World::fit_camera() {
  if (!camera) return;
  Vec2 size = window_size();
  camera->set_viewport_size(size);  // the fit test projects through it
  double aspect = size.x / std::max(1.0, size.y);
  // A tall window looks along the table's x axis, so the longer side of a table of 6.4 by 4.5 runs
  // up the screen.
  if (aspect >= 1) {
    base_yaw = 0, base_pitch = 52, sway_yaw = 9;
  } else {
    base_yaw = 90, base_pitch = 58, sway_yaw = 6;
  }
  dist_still = fitted_distance(base_yaw, base_pitch);
  dist_sway = dist_still;
  // Tries the four corners of the sway, in a wide window yaw -9 and 9 with pitch 48.5 and 55.5,
  // and keeps the farthest distance so that the table fits at each of them.
  for (double dy : {-sway_yaw, sway_yaw})
    for (double dp : {-SWAY_PITCH, SWAY_PITCH})
      dist_sway = std::max(dist_sway, fitted_distance(base_yaw + dy, base_pitch + dp));
  // The searches above left their last trial's angles in these members.
  cam_yaw = base_yaw;
  cam_pitch = base_pitch;
  cam_dist = cam_motion() ? dist_sway : dist_still;
  place_camera(cam_dist, {});
}

void World::add_shake(double a) {
  shake = std::min(MAX_SHAKE, shake + a);
}

namespace {
double move_toward(double from, double to, double step) {
  if (std::abs(to - from) <= step) return to;
  return from + (to > from ? step : -step);
}
}  // namespace

// zzz must not be null. One cycle lasts 2.4 seconds on the engine clock: at 3.6 seconds f is 0.5,
// the text is "zZ", the label sits at (0.15, 0.3, 0) and alpha is 0.7.
void World::move_zzz() {
  double s = eng::clock().ticks_msec() / 1000.0;
  double f = std::fmod(s, 2.4) / 2.4;
  zzz->text = f < 1.0 / 3 ? "z" : (f < 2.0 / 3 ? "zZ" : "zZz");
  zzz->set_position({0.3 * f, 0.6 * f, 0});
  double alpha = 1 - 0.6 * f;
  zzz->modulate.a = alpha;
  zzz->outline_modulate.a = alpha;
}

void World::update(double dt) {
  if (!camera || !updating) return;
  if (zzz) move_zzz();

  Vec3 offset;
  if (shake > 0) {
    shake = std::max(0.0, shake - 1.6 * dt);
    offset = Vec3{_rng.randf_range(-1, 1), _rng.randf_range(-1, 1), _rng.randf_range(-1, 1)} *
             (shake * 0.25);
  }

  // The orbit comes in to 0.82 of cam_dist, where the whole table need not fit. Returning here
  // freezes the sway; once orbit is off, cam_yaw eases back at no more than 60 degrees a second.
  if (orbit) {
    _orbit_t += dt;
    cam_yaw = base_yaw + 24 * std::sin(0.18 * _orbit_t);
    place_camera(0.82 * cam_dist, offset);
    return;
  }

  // Switching the motion option fades the sway in or out over two seconds, and the distance below
  // follows the same amount.
  _sway_amt = move_toward(_sway_amt, cam_motion() ? 1.0 : 0.0, 0.5 * dt);
  _sway_t += dt;
  double want_yaw = base_yaw + std::sin(eng::TAU * _sway_t / 34) * sway_yaw * _sway_amt;
  double want_pitch = base_pitch + std::sin(eng::TAU * _sway_t / 23 + 1.0) * SWAY_PITCH * _sway_amt;
  cam_yaw = move_toward(cam_yaw, want_yaw, 60 * dt);
  cam_pitch = move_toward(cam_pitch, want_pitch, 20 * dt);
  cam_dist = move_toward(cam_dist, eng::lerp(dist_still, dist_sway, _sway_amt), 4 * dt);
  place_camera(cam_dist, offset);
}

void World::notification(eng::Notification what) {
  if (what == eng::Notification::RESIZED) fit_camera();
}

}  // namespace game
