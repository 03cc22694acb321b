// The kitchen scene: the table framed by the game's camera for the window's shape, a cheese
// with bites growing in it, and every effect: crumbs, the dust ring and flash of a slam,
// floating texts, stars, a puff, a ghost and a helmet flying off. A broken layout file stops
// the viewer with the layout's message and exit code 1.
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/app/app.h"
#include "engine/core/rng.h"
#include "engine/core/task.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/glb.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/world.h"
#include "tools/viewer/viewer_scene.h"
#include "tools/viewer/viewer_world.h"

namespace {

using eng::Vec3;

struct KitchenStage {
  game::World* world = nullptr;
  game::Fx* fx = nullptr;
  eng::Node3D* mouse = nullptr;        // a stand-in mouse for the stars, ghost and helmet
  eng::Node3D* mouse_model = nullptr;  // its model, which the ghost copies (not the stars)
  bool ok = false;
};

KitchenStage g_stage;

void build(viewer::ViewerContext& ctx) {
  eng::Rng::fix_seeds(static_cast<uint64_t>(ctx.seed));
  g_stage = {};
  std::string layout = ctx.layout.empty() ? "" : std::filesystem::absolute(ctx.layout).string();
  game::World* world = viewer::add_game_world(ctx, layout);
  if (!world) {
    if (ctx.app) ctx.app->quit(1);
    return;
  }
  ctx.camera->fov = 40;

  auto* fx = ctx.root->add<game::Fx>();
  fx->world = world;

  // A mouse standing on the table to the right of the plate, facing the camera.
  auto* mouse = ctx.root->add<eng::Node3D>("stand_in_mouse");
  eng::Node3D* model = mouse;
  if (auto glb = eng::load_glb("assets/models/mouse_grey.glb"))
    model = static_cast<eng::Node3D*>(mouse->add_child(std::move(glb)));
  mouse->set_position({2.3, game::World::ground_y(2.3, 1.2), 1.2});
  mouse->set_yaw(eng::PI * 0.9);
  if (auto helmet = eng::load_glb("assets/models/helmet.glb")) {
    helmet->set_name("helmet");
    helmet->set_position({0, 0.2, -0.05});
    mouse->add_child(std::move(helmet));
  }

  ctx.orbit_target = world->cam_target;
  ctx.orbit_distance = world->cam_dist;
  ctx.orbit_pitch_deg = world->cam_pitch;
  g_stage = {world, fx, mouse, model, true};
}

// Views the scene through the viewer's camera for a close-up.
void close_up(viewer::ViewerContext& ctx, Vec3 eye, Vec3 target) {
  g_stage.world->camera->current = false;
  ctx.camera->current = true;
  ctx.camera->look_at_from(eye, target);
}

void game_view(viewer::ViewerContext& ctx) {
  ctx.camera->current = false;
  g_stage.world->camera->current = true;
}

// A point on the wedge's surface: at a bearing (degrees) and radius from the wheel's centre.
Vec3 on_wedge(const game::Cheese& c, double bearing, double radius, double y) {
  double a = eng::deg_to_rad(bearing);
  return {c.wheel_c.x + std::cos(a) * radius, y, c.wheel_c.y + std::sin(a) * radius};
}

eng::Task grow_bites(game::Cheese* c, double seconds) {
  for (double t = 0; t < seconds; t += 1.0 / 60) {
    for (const game::Bite& b : std::vector<game::Bite>(c->bites)) c->eat(b.id, 0.05);
    co_await eng::wait_frames(1);
  }
}

// Bites into the round rind, the top and the cut faces, as mice would make them.
void start_bites(game::Cheese* c) {
  double mid = (c->th0 + c->th1) * 0.5;
  double top = c->y0 + c->H;
  c->new_bite(on_wedge(*c, mid, c->R, 0.3), 0.19);
  c->new_bite(on_wedge(*c, mid - 14, c->R, 0.55), 0.25);
  c->new_bite(on_wedge(*c, mid + 18, c->R - 0.05, 0.2), 0.19);
  c->new_bite(on_wedge(*c, mid + 5, 0.8, top), 0.3);
  c->new_bite(on_wedge(*c, mid - 20, 1.1, top), 0.17);
  c->new_bite(on_wedge(*c, c->th1, 0.9, 0.45), 0.25);
  c->new_bite(on_wedge(*c, c->th0, 0.7, 0.5), 0.19);
}

eng::Task script(viewer::ViewerContext& ctx) {
  if (!g_stage.ok) co_return;
  game::World* w = g_stage.world;
  game::Fx* fx = g_stage.fx;
  game::Cheese* c = w->cheese;
  double mid = (c->th0 + c->th1) * 0.5;
  double top = c->y0 + c->H;

  co_await eng::wait_seconds(0.5);
  ctx.shot("table");

  start_bites(c);
  co_await grow_bites(c, 0.3);
  ctx.shot("bites_starting");
  co_await grow_bites(c, 1.2);
  co_await viewer::snap(ctx, "bites_grown");

  // The bitten wedge from close by, from the rind's side and from above a cut face.
  Vec3 centre = on_wedge(*c, mid, c->R * 0.5, c->y0 + c->H * 0.5);
  Vec3 out = on_wedge(*c, mid, 1, 0) - Vec3{c->wheel_c.x, 0, c->wheel_c.y};
  close_up(ctx, centre + out * 3.2 + Vec3{0.6, 1.6, 0}, centre);
  co_await eng::wait_frames(2);
  co_await viewer::snap(ctx, "bites_closeup");
  Vec3 cut = on_wedge(*c, c->th1 + 40, 2.6, 1.9);
  close_up(ctx, cut, centre);
  co_await eng::wait_frames(2);
  co_await viewer::snap(ctx, "bites_cut_face");
  game_view(ctx);

  // A slam on the cheese: crumbs fly and settle on the plate.
  Vec3 slam = on_wedge(*c, mid + 10, 0.9, top);
  w->add_shake(0.24);
  fx->dust_ring(slam, 0.45);
  fx->impact_flash(slam, 0.45);
  fx->crumb_burst(slam + Vec3{0, 0.03, 0}, 24);
  co_await eng::wait_seconds(0.08);
  ctx.shot("crumbs_flying");
  co_await eng::wait_seconds(0.8);
  ctx.shot("crumbs_landed");

  // A slam on the table with the shockwave, and the texts of a double kill.
  Vec3 table{-2.2, 0.005, 0.9};
  w->add_shake(0.14);
  fx->dust_ring(table, 0.45);
  fx->dust_ring(table, 1.6, {1.0, 0.9, 0.5, 0.45});
  fx->impact_flash(table, 0.45);
  fx->float_text(table + Vec3{0, 0.1, 0}, "+200", {1.0, 0.85, 0.3}, 64);
  fx->float_text(table + Vec3{0.6, 0.5, 0}, "DOUBLE!", {1.0, 0.5, 0.3}, 80, 1.3);
  co_await eng::wait_seconds(0.1);
  ctx.shot("dust_and_flash");
  co_await eng::wait_seconds(0.35);
  co_await viewer::snap(ctx, "texts");

  // The stand-in mouse: stunned, then its helmet knocked off, then killed.
  eng::Node3D* mouse = g_stage.mouse;
  Vec3 m = mouse->position();
  fx->stars(mouse, 0.25, 2.0);
  co_await eng::wait_seconds(0.3);
  close_up(ctx, m + Vec3{-0.4, 0.9, 1.6}, m + Vec3{0, 0.2, 0});
  co_await eng::wait_frames(1);
  ctx.shot("stars");
  if (auto* helmet = mouse->find_as<eng::Node3D>("helmet")) {
    fx->fly_off(helmet, {0.4, 0, 1});
    fx->float_text(m + Vec3{0, 0.2, 0}, "CLONK!", {0.8, 0.9, 1.0}, 56);
  }
  co_await eng::wait_seconds(0.35);
  ctx.shot("helmet_off");
  co_await eng::wait_seconds(0.6);
  fx->puff(m + Vec3{0, 0.1, 0}, 1.0);
  fx->ghost(*g_stage.mouse_model, mouse->world_transform(), 1.0);
  mouse->set_visible(false);
  co_await eng::wait_seconds(0.12);
  ctx.shot("puff");
  co_await eng::wait_seconds(0.45);
  co_await viewer::snap(ctx, "ghost");
  game_view(ctx);

  // The menu's orbit, and the end of a run: the cheese crumbles.
  w->orbit = true;
  co_await eng::wait_seconds(1.5);
  co_await viewer::snap(ctx, "orbit");
  w->orbit = false;
  fx->crumb_burst(on_wedge(*c, mid, 0.8, top), 30, {1.0, 0.85, 0.45}, 1.4);
  auto crumble = c->crumble();
  co_await eng::wait_seconds(0.5);
  ctx.shot("crumble");
  co_await eng::wait_tween(crumble);
  co_await eng::wait_seconds(0.3);
  ctx.shot("gone");
}

// Stills only, for looking at the lighting and materials quickly: the table from the game
// camera, the bitten cheese close by from both sides, and the plate's glaze.
eng::Task stills(viewer::ViewerContext& ctx) {
  if (!g_stage.ok) co_return;
  game::Cheese* c = g_stage.world->cheese;
  start_bites(c);
  for (const game::Bite& b : std::vector<game::Bite>(c->bites)) c->eat(b.id, 10);
  co_await eng::wait_frames(2);
  co_await viewer::snap(ctx, "table");
  double mid = (c->th0 + c->th1) * 0.5;
  Vec3 centre = on_wedge(*c, mid, c->R * 0.5, c->y0 + c->H * 0.5);
  Vec3 out = on_wedge(*c, mid, 1, 0) - Vec3{c->wheel_c.x, 0, c->wheel_c.y};
  close_up(ctx, centre + out * 3.2 + Vec3{0.6, 1.6, 0}, centre);
  co_await eng::wait_frames(1);
  co_await viewer::snap(ctx, "cheese_rind");
  close_up(ctx, on_wedge(*c, c->th1 + 40, 2.6, 1.9), centre);
  co_await eng::wait_frames(1);
  co_await viewer::snap(ctx, "cheese_cut_face");
  close_up(ctx, {-0.6, 1.5, 2.9}, {0.1, 0.1, 0.4});
  co_await eng::wait_frames(1);
  co_await viewer::snap(ctx, "plate");
  // Straight down onto the plate: the shadows of the cheese and the props on the cloth.
  close_up(ctx, {0.4, 7.5, 0.01}, {0.4, 0, 0});
  co_await eng::wait_frames(1);
  co_await viewer::snap(ctx, "above");
}

}  // namespace

VIEWER_SCENE("kitchen", build, script);
VIEWER_SCENE("kitchen_stills", build, stills);
