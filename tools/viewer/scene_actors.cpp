// The actors on the kitchen table: mice of every kind hop in over the rim, run round the
// crockery and tunnel into the cheese, while the slipper hovers over the mouse nearest the
// middle and slams it now and then. Shots from the game's camera and close-ups of the eating.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/rng.h"
#include "engine/core/task.h"
#include "engine/gfx/camera.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/main.h"
#include "game/mouse.h"
#include "game/mouse_crowd.h"
#include "game/slipper.h"
#include "game/world.h"
#include "tools/viewer/viewer_scene.h"

namespace {

using eng::Vec3;
using game::Mouse;

// The preview's own small game flow: spawning, crowding, and what a slam does to the mice.
class ActorsStage : public game::Main {
 public:
  ActorsStage() : game::Main(game::Services{}) {}
  game::World* world = nullptr;
  game::Slipper* slipper = nullptr;
  eng::Node3D* holder = nullptr;
  eng::Rng rng;
  bool auto_slam = true;  // the slipper follows the mouse nearest the middle and slams it
  double slam_t = 1.6;
  int slams = 0;
  std::string last_results;

  Mouse* spawn(const std::string& kind, double angle) {
    auto* m = holder->add<Mouse>();
    m->setup(kind, world, angle, 1.0, this);
    return m;
  }

  std::vector<Mouse*> alive_mice() const {
    std::vector<Mouse*> out;
    for (size_t i = 0; i < holder->child_count(); ++i) {
      auto* m = dynamic_cast<Mouse*>(holder->child(i));
      if (m && m->alive() && m->is_live()) out.push_back(m);
    }
    return out;
  }

  Mouse* nearest_middle() const {
    Mouse* best = nullptr;
    double best_d = 99;
    for (Mouse* m : alive_mice()) {
      if (m->state == Mouse::S::HOP) continue;
      double d = std::hypot(m->position().x, m->position().z);
      if (d < best_d) {
        best = m;
        best_d = d;
      }
    }
    return best;
  }

  void on_impact(Vec3 pos, const std::string& on) {
    world->add_shake(0.14);
    fx->dust_ring(pos, slipper->radius);
    fx->impact_flash(pos, slipper->radius);
    if (on == "cheese") fx->crumb_burst(pos + Vec3{0, 0.03, 0}, 6);
    last_results.clear();
    for (Mouse* m : alive_mice()) {
      double d = std::hypot(m->position().x - pos.x, m->position().z - pos.z);
      if (d < slipper->radius + 0.6 * m->radius) last_results += m->hit(pos) + " ";
    }
    ++slams;
  }

  void update(double dt) override {
    game::Main::update(dt);
    game::mouse_separate(alive_mice());
    if (!auto_slam) return;
    slam_t -= dt;
    Mouse* target = nearest_middle();
    if (!target) return;
    // Aim a little ahead of the mouse, where it will be when the slipper lands.
    Vec3 aim = target->position() + target->fwd() * (target->speed * 0.07);
    if (target->eating()) aim = target->position();
    aim.y = game::World::ground_y(aim.x, aim.z);
    slipper->set_aim(aim, "table");
    if (slam_t <= 0 && !slipper->busy()) {
      slam_t = rng.randf_range(1.1, 1.9);
      slipper->slam(aim, "table");
    }
  }
};

ActorsStage* g_stage = nullptr;

void build(viewer::ViewerContext& ctx) {
  eng::Rng::fix_seeds(static_cast<uint64_t>(ctx.seed));
  auto* stage = ctx.root->add<ActorsStage>();
  g_stage = stage;
  stage->world = stage->add<game::World>();
  if (!ctx.layout.empty()) stage->world->layout_path = ctx.layout;
  if (!stage->world->build())
    std::fprintf(stderr, "actors: %s\n", stage->world->build_error.c_str());
  stage->fx = stage->add<game::Fx>();
  stage->fx->world = stage->world;
  stage->holder = stage->add<eng::Node3D>("mice");
  stage->slipper = stage->add<game::Slipper>();
  stage->slipper->impact.connect([stage](Vec3 p, std::string on) { stage->on_impact(p, on); },
                                 stage);
  ctx.orbit_target = {0, 0.3, 0};
  ctx.orbit_distance = 9;
  ctx.orbit_pitch_deg = 45;
  if (stage->world->camera) {
    stage->world->camera->current = true;
    ctx.camera->current = false;
  }
}

void use_close_camera(viewer::ViewerContext& ctx, Vec3 eye, Vec3 target) {
  if (g_stage->world->camera) g_stage->world->camera->current = false;
  ctx.camera->current = true;
  ctx.camera->fov = 40;
  ctx.camera->look_at_from(eye, target);
}

void use_game_camera(viewer::ViewerContext& ctx) {
  if (!g_stage->world->camera) return;
  ctx.camera->current = false;
  g_stage->world->camera->current = true;
}

// The first mouse of a kind that is alive and in a state, or null.
Mouse* find_mouse(const std::string& kind, Mouse::S state) {
  for (Mouse* m : g_stage->alive_mice())
    if (m->kind == kind && m->state == state) return m;
  return nullptr;
}

eng::Task script(viewer::ViewerContext& ctx) {
  ActorsStage* st = g_stage;
  // A first wave: every kind, from around the rim.
  const char* kinds[] = {"grey",   "runner", "helmet", "rat", "grey", "king",
                         "runner", "grey",   "helmet", "rat", "grey", "runner"};
  for (int i = 0; i < 12; ++i) {
    st->spawn(kinds[i], -1.1 + i * 0.52);
    co_await eng::wait_seconds(0.12);
  }
  co_await eng::wait_seconds(0.05);
  ctx.shot("hop_in");
  co_await eng::wait_seconds(1.6);
  ctx.shot("running");

  // A slam caught just after it lands: the slipper squashed flat on a mouse.
  int slams = st->slams;
  for (int i = 0; i < 400 && st->slams == slams; ++i) co_await eng::wait_frames(1);
  co_await eng::wait_frames(2);
  ctx.shot("slam");

  // A helmet knocked off: the slipper goes for a helmeted mouse on its own.
  st->auto_slam = false;
  co_await eng::wait_seconds(0.4);
  Mouse* hm = find_mouse("helmet", Mouse::S::RUN);
  if (hm && hm->has_helmet) {
    Vec3 p = hm->position();
    st->slipper->set_aim(p, "table");
    co_await eng::wait_seconds(0.15);
    p = hm->position() + hm->fwd() * (hm->speed * 0.07);
    st->slipper->slam(p, "table");
    co_await eng::wait_seconds(0.2);
    ctx.shot("helmet_off");
  }
  st->auto_slam = true;

  // More mice on their way in while the first ones eat.
  for (int i = 0; i < 10; ++i) {
    st->spawn(i % 3 == 0 ? "rat" : "grey", st->rng.randf_range(0, eng::TAU));
    co_await eng::wait_seconds(0.25);
  }
  co_await eng::wait_seconds(2.5);
  ctx.shot("feeding");

  // Close-ups of the eating at the cheese's round face, then of the tunnels they leave.
  st->auto_slam = false;
  game::Cheese* cheese = st->world->cheese;
  Vec3 face{0, 0.35, 0};
  if (cheese) {
    double mid = eng::deg_to_rad((cheese->th0 + cheese->th1) * 0.5);
    face = {cheese->wheel_c.x + std::cos(mid) * cheese->R, 0.35,
            cheese->wheel_c.y + std::sin(mid) * cheese->R};
  }
  Vec3 out = Vec3{face.x, 0, face.z}.normalized();
  Vec3 side{-out.z, 0, out.x};
  st->slipper->visible_hover = false;
  use_close_camera(ctx, face + out * 2.6 + side * 0.9 + Vec3{0, 1.3, 0}, face);
  co_await eng::wait_frames(3);
  ctx.shot("eating_closeup");
  co_await eng::wait_seconds(1.1);
  ctx.shot("eating_closeup_later");
  use_close_camera(ctx, face + out * 1.8 - side * 1.4 + Vec3{0, 0.7, 0}, face);
  co_await eng::wait_seconds(3.0);
  ctx.shot("tunnels");

  // A running mouse up close: legs mid-stride, tail out behind.
  Mouse* runner = find_mouse("grey", Mouse::S::HOP);
  if (!runner) runner = st->spawn("grey", 1.6);
  co_await eng::wait_seconds(0.9);
  if (runner && runner->alive()) {
    Vec3 p = runner->position();
    Vec3 f = runner->fwd();
    Vec3 s{-f.z, 0, f.x};
    use_close_camera(ctx, p + f * 1.2 + s * 1.3 + Vec3{0, 0.7, 0}, p + f * 0.25 + Vec3{0, 0.1, 0});
    co_await eng::wait_frames(1);
    ctx.shot("runner_closeup");
  }

  // Back to the game's view; the slipper busy again.
  st->slipper->visible_hover = true;
  st->auto_slam = true;
  use_game_camera(ctx);
  co_await eng::wait_seconds(2.0);
  ctx.shot("later");
}

}  // namespace

VIEWER_SCENE("actors", build, script);
