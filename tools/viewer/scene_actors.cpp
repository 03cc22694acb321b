// The actors on the kitchen table: mice of every kind hop in over the rim, run round the
// crockery and tunnel into the cheese, while the slipper hovers over the mouse nearest the
// middle and slams it now and then. Shots from the game's camera, close-ups of a running mouse,
// of the slipper's disc and its squash on landing, of a helmet knocked off, of the eating, and
// of mice hidden behind the cheese, up close and from the game's camera.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/rng.h"
#include "engine/core/task.h"
#include "engine/gfx/camera.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/main.h"
#include "game/main_probe.h"
#include "game/mouse.h"
#include "game/mouse_crowd.h"
#include "game/slipper.h"
#include "game/world.h"
#include "tools/viewer/viewer_scene.h"

namespace {

using eng::Vec3;
using game::Mouse;

// The game flow without its interface and services: the kitchen, the effects, the mice and the
// slipper, with a small stand-in for what a slam does (no scoring, no sounds).
class ActorsStage : public game::Main {
 public:
  ActorsStage() : game::Main(game::Services{}) {}

  // The scene sets the stage up itself, through the way in the tour uses.
  game::Stage& stage() { return game::MainProbe(*this).stage(); }
  game::Waves& waves() { return game::MainProbe(*this).waves(); }

  bool auto_slam = true;  // the slipper follows the mouse nearest the middle and slams it
  double slam_t = 1.6;
  int impacts = 0;

  void on_impact(Vec3 pos, game::Surface on) {
    stage().world->add_shake(0.14);
    stage().fx->dust_ring(pos, stage().slipper->radius);
    stage().fx->impact_flash(pos, stage().slipper->radius);
    if (on == game::Surface::CHEESE) stage().fx->crumb_burst(pos + Vec3{0, 0.03, 0}, 6);
    for (Mouse* m : alive_mice()) {
      double d = std::hypot(m->position().x - pos.x, m->position().z - pos.z);
      if (d < stage().slipper->radius + 0.6 * m->radius) m->hit(pos);
    }
    ++impacts;
  }

  Mouse* nearest_middle() const {
    Mouse* best = nullptr;
    double best_d = 99;
    for (Mouse* m : alive_mice()) {
      double d = std::hypot(m->position().x, m->position().z);
      if (m->state != Mouse::S::HOP && d < best_d) {
        best = m;
        best_d = d;
      }
    }
    return best;
  }

  // Where a mouse will be when a slam started now lands.
  static Vec3 lead(const Mouse& m) {
    Vec3 p = m.position();
    if (m.state == Mouse::S::RUN) p += m.fwd() * (m.speed * game::Slipper::DROP_TIME);
    p.y = game::World::ground_y(p.x, p.z);
    return p;
  }

  void update(double dt) override {
    game::Main::update(dt);  // not started: only its timers run
    game::mouse_separate(alive_mice());
    if (!auto_slam) return;
    slam_t -= dt;
    Mouse* target = nearest_middle();
    if (!target) return;
    Vec3 aim = lead(*target);
    stage().slipper->set_aim(aim, game::Surface::TABLE);
    if (slam_t <= 0 && !stage().slipper->busy()) {
      slam_t = stage().rng.randf_range(1.1, 1.9);
      stage().slipper->slam(aim, game::Surface::TABLE);
    }
  }
};

ActorsStage* g_stage = nullptr;

void build(viewer::ViewerContext& ctx) {
  eng::Rng::fix_seeds(static_cast<uint64_t>(ctx.seed));
  ctx.default_lighting = false;
  auto* st = ctx.root->add<ActorsStage>();
  g_stage = st;
  st->stage().world = st->add<game::World>();
  if (!ctx.layout.empty())
    st->stage().world->layout_path = std::filesystem::absolute(ctx.layout).string();
  if (!st->stage().world->build()) {
    std::fprintf(stderr, "actors: %s\n", st->stage().world->build_error.c_str());
    g_stage = nullptr;
    return;
  }
  st->stage().fx = st->add<game::Fx>();
  st->stage().fx->world = st->stage().world;
  st->stage().mice_node = st->add<eng::Node3D>("mice");
  st->stage().slipper = st->add<game::Slipper>();
  st->stage().slipper->impact.connect([st](Vec3 p, game::Surface on) { st->on_impact(p, on); }, st);

  st->stage().world->camera->set_viewport_size(ctx.size);
  st->stage().world->fit_camera();
  st->stage().world->camera->current = true;
  ctx.camera->current = false;
  ctx.camera->fov = 40;
  ctx.orbit_target = st->stage().world->cam_target;
  ctx.orbit_distance = st->stage().world->cam_dist;
  ctx.orbit_pitch_deg = st->stage().world->cam_pitch;
}

void close_up(viewer::ViewerContext& ctx, Vec3 eye, Vec3 target) {
  g_stage->stage().world->camera->current = false;
  ctx.camera->current = true;
  ctx.camera->look_at_from(eye, target);
}

void game_view(viewer::ViewerContext& ctx) {
  ctx.camera->current = false;
  g_stage->stage().world->camera->current = true;
}

// Distance on the table from p to the sight line from target to eye, and how far along it
// (0 at the target, 1 at the eye) p lies.
double off_sight(Vec3 p, Vec3 target, Vec3 eye, double& along) {
  Vec3 a{target.x, 0, target.z}, d{eye.x - target.x, 0, eye.z - target.z};
  along = eng::clamp(((p.x - a.x) * d.x + (p.z - a.z) * d.z) / std::max(1e-9, d.length_squared()),
                     0, 1);
  return std::hypot(a.x + d.x * along - p.x, a.z + d.z * along - p.z);
}

// Whether something of radius r at p reaches between the eye and the target's depth, in
// front of the subject or beside it (the view is about 0.7 as wide as it is deep on either side).
bool crowds_view(Vec3 p, double r, Vec3 target, Vec3 eye) {
  Vec3 f{target.x - eye.x, 0, target.z - eye.z};
  double reach = f.length();
  f = f / std::max(1e-9, reach);
  Vec3 q{p.x - eye.x, 0, p.z - eye.z};
  double depth = q.x * f.x + q.z * f.z;
  double lateral = std::abs(q.x * f.z - q.z * f.x);
  return depth > -r && depth - r < reach + 0.3 && lateral < 0.7 * depth + r;
}

// What stands in the way of a shot: crockery (and the cheese on its plate, when it is not
// what the shot is about) across the line of sight, and mice anywhere in the view up to the
// target's depth. Mice within `keep` of the target are the subject and never count.
int blockers(Vec3 target, Vec3 eye, double keep, bool cheese_blocks) {
  std::vector<game::Obstacle> things = g_stage->stage().world->obstacles;
  if (cheese_blocks) things.push_back({0, 0, 1.7, 1.0});
  double reach = std::hypot(eye.x - target.x, eye.z - target.z);
  int n = 0;
  double along = 0;
  for (const game::Obstacle& o : things)
    n += off_sight({o.x, 0, o.z}, target, eye, along) < o.radius + 0.1 + 0.3 * reach * along;
  for (Mouse* m : g_stage->alive_mice()) {
    Vec3 p = m->position();
    if (std::hypot(p.x - eye.x, p.z - eye.z) < 2 * m->radius + 0.3) n += 10;  // eye in a mouse
    if (std::hypot(p.x - target.x, p.z - target.z) < keep) continue;
    n += 2 * crowds_view(p, 1.5 * m->radius, target, eye);  // a mouse spoils more than a cup
  }
  return n;
}

// The eye around the target, on a circle of radius `out` at height `up` above it, nearest the
// wished direction (radians about the vertical) with nothing in the way, or the least blocked
// one within `spread` either side of it.
Vec3 clear_eye(Vec3 target, double wish, double out, double up, double spread, double keep,
               bool cheese_blocks) {
  Vec3 best;
  int fewest = 1 << 30;
  const int steps = 8;
  for (int k = 0; k <= 2 * steps; ++k) {
    int side = (k % 2) ? 1 : -1;
    double a = wish + side * ((k + 1) / 2) * spread / steps;
    Vec3 eye = target + Vec3{std::cos(a) * out, up, std::sin(a) * out};
    int n = blockers(target, eye, keep, cheese_blocks);
    if (n < fewest) {
      fewest = n;
      best = eye;
    }
    if (n == 0) break;
  }
  return best;
}

double heading_of(Vec3 d) {
  return std::atan2(d.z, d.x);
}

// A close-up of a mouse from its side and a little ahead, looking down a little, from
// wherever nothing stands in the way.
void close_up_on(viewer::ViewerContext& ctx, const Mouse& m, double dist) {
  Vec3 p = m.position(), f = m.fwd();
  Vec3 side{-f.z, 0, f.x};
  double wish = heading_of(f * 0.5 + side);
  Vec3 eye = clear_eye(p, wish, dist * std::hypot(0.5, 1.0), 0.6 * dist, eng::PI, 0.3, true);
  close_up(ctx, eye, p + Vec3{0, 0.14 * m.sc, 0});
}

// Saves a shot and lets its frame be drawn before the script changes the view.
eng::Task snap(viewer::ViewerContext& ctx, const char* name) {
  ctx.shot(name);
  co_await eng::wait_frames(1);
}

// How far a mouse is from the edge of its nearest neighbour: close-ups want room around them.
double room_around(const Mouse& m) {
  double room = 1e9;
  for (Mouse* o : g_stage->alive_mice()) {
    if (o == &m) continue;
    Vec3 d = o->position() - m.position();
    room = std::min(room, std::hypot(d.x, d.z) - o->radius - m.radius);
  }
  return room;
}

// A running mouse of one of the kinds (the first kind found first) between the cheese and the
// rim with the most room around it, or null.
Mouse* find_runner(std::initializer_list<game::Kind> kinds) {
  for (game::Kind kind : kinds) {
    Mouse* best = nullptr;
    double most_room = -1e9;
    for (Mouse* m : g_stage->alive_mice()) {
      double d = std::hypot(m->position().x, m->position().z);
      if (m->kind != kind || m->state != Mouse::S::RUN || d < 1.9 || d > 4.0) continue;
      if (double room = room_around(*m); room > most_room) {
        best = m;
        most_room = room;
      }
    }
    if (best) return best;
  }
  return nullptr;
}

// Slams just ahead of the mouse and waits for the landing.
eng::Task slam_on(Mouse* m) {
  int impacts = g_stage->impacts;
  g_stage->stage().slipper->slam(ActorsStage::lead(*m), game::Surface::TABLE);
  while (g_stage->impacts == impacts) co_await eng::wait_frames(1);
}

eng::Task script(viewer::ViewerContext& ctx) {
  ActorsStage* st = g_stage;
  if (!st) co_return;
  // A first wave: every kind, from around the rim.
  const game::Kind kinds[] = {game::Kind::GREY,   game::Kind::RUNNER, game::Kind::HELMET,
                              game::Kind::RAT,    game::Kind::GREY,   game::Kind::KING,
                              game::Kind::RUNNER, game::Kind::GREY,   game::Kind::HELMET,
                              game::Kind::RAT,    game::Kind::GREY,   game::Kind::RUNNER};
  for (int i = 0; i < 12; ++i) {
    st->waves().spawn(kinds[i], -1.1 + i * 0.52);
    if (i == 5) ctx.shot("hop_in");
    co_await eng::wait_seconds(0.12);
  }
  co_await eng::wait_seconds(1.0);
  ctx.shot("running");

  // A running mouse up close: legs mid-stride, tail out behind.
  st->auto_slam = false;
  co_await eng::wait_seconds(0.1);
  if (Mouse* m = find_runner({game::Kind::GREY, game::Kind::RUNNER})) {
    close_up_on(ctx, *m, 1.1);
    co_await snap(ctx, "run_closeup");
  }

  // The slipper over a rat: its disc, then its squash on landing, the rat squashed under it.
  if (Mouse* rat = find_runner({game::Kind::RAT, game::Kind::GREY, game::Kind::RUNNER})) {
    Vec3 p = rat->position();
    st->stage().slipper->set_aim(p, game::Surface::TABLE);
    Vec3 eye =
        clear_eye(p, heading_of({1.6, 0, 2.6}), std::hypot(1.6, 2.6), 1.9, eng::PI, 0.5, true);
    close_up(ctx, eye, p + Vec3{0, 0.5, 0});
    co_await eng::wait_seconds(0.25);
    co_await snap(ctx, "hover_disc");
    co_await slam_on(rat);
    co_await eng::wait_frames(1);
    co_await snap(ctx, "slam_squash");
  }

  // A helmet knocked off.
  Mouse* hm = find_runner({game::Kind::HELMET});
  if (hm && !hm->has_helmet) hm = nullptr;
  if (hm) {
    // Far enough back to see the helmet fly.
    close_up_on(ctx, *hm, 2.2);
    st->stage().slipper->set_aim(hm->position(), game::Surface::TABLE);
    co_await eng::wait_seconds(0.1);
    co_await slam_on(hm);
    co_await eng::wait_seconds(0.08);
    co_await snap(ctx, "helmet_off");
  }
  game_view(ctx);
  st->auto_slam = true;

  // More mice on their way in while the first ones eat.
  for (int i = 0; i < 10; ++i) {
    st->waves().spawn(i % 3 == 0 ? game::Kind::RAT : game::Kind::GREY,
                      st->stage().rng.randf_range(0, eng::TAU));
    co_await eng::wait_seconds(0.25);
  }
  co_await eng::wait_seconds(1.5);
  co_await snap(ctx, "feeding");

  // Close-ups of the eating at the cheese's round face, then of mice hidden behind the wedge,
  // then of the tunnels they leave.
  st->auto_slam = false;
  st->stage().slipper->visible_hover = false;
  game::Cheese* cheese = st->stage().world->cheese;
  double mid = eng::deg_to_rad((cheese->th0 + cheese->th1) * 0.5);
  Vec3 face{cheese->wheel_c.x + std::cos(mid) * cheese->R, 0.35,
            cheese->wheel_c.y + std::sin(mid) * cheese->R};
  Vec3 out = Vec3{face.x, 0, face.z}.normalized();
  double outward = heading_of(out);
  close_up(ctx, clear_eye(face, outward + 0.33, 2.75, 1.3, 1.0, 0.9, false), face);
  co_await eng::wait_frames(1);
  co_await snap(ctx, "eating_closeup");
  // Low over the table from outside the round face, looking in across the wedge: the mice on
  // its far side show only as their outlines through it.
  Vec3 middle{0, 0.3, 0};
  double round_face = std::hypot(face.x, face.z);
  close_up(ctx, clear_eye(middle, outward, round_face + 1.8, 0.3, 0.7, 0.0, false), middle);
  co_await eng::wait_frames(1);
  co_await snap(ctx, "behind_cheese");
  co_await eng::wait_seconds(2.0);
  close_up(ctx, clear_eye(face, outward - 0.66, 2.1, 1.3, 1.0, 0.4, false), face);
  co_await eng::wait_frames(1);
  co_await snap(ctx, "tunnels");

  // From the game's camera, a few mice standing on the wedge's far side: the cheese hides
  // them, their outlines show through it.
  game_view(ctx);
  Vec3 eye = st->world()->camera->world_position();
  Vec3 away = Vec3{-eye.x, 0, -eye.z}.normalized();
  Vec3 across{-away.z, 0, away.x};
  const game::Kind behind[] = {game::Kind::GREY, game::Kind::RAT, game::Kind::GREY,
                               game::Kind::RUNNER};
  for (int i = 0; i < 4; ++i) {
    Mouse* m = st->waves().spawn(behind[i], 0.0);
    Vec3 p = away * (0.95 + 0.25 * (i % 2)) + across * (-0.75 + 0.5 * i);
    m->state = Mouse::S::RUN;
    m->speed = 0;  // stands where it is put
    m->set_position({p.x, game::World::ground_y(p.x, p.z), p.z});
  }
  co_await eng::wait_frames(2);
  co_await snap(ctx, "behind_wedge_game_view");

  // Back to the game's view; the slipper busy again.
  st->stage().slipper->visible_hover = true;
  st->auto_slam = true;
  game_view(ctx);
  co_await eng::wait_seconds(1.5);
  ctx.shot("later");
}

}  // namespace

VIEWER_SCENE("actors", build, script);
