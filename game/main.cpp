/*
 * Drives the whole game as a state machine over MENU, PLAY, CARDS and OVER. The state, the run and
 * pointers to the world, HUD and slipper live in stage_, which the wave, slam, upgrade and save
 * parts also work on. start() must succeed first, as it creates the scene; after that HUD signals
 * and input change the state, and update() advances whatever the state needs. Both ways into a run
 * pass through begin(), and both begin() and to_menu() empty the board.
 */
#include "game/main.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/scene_tree.h"
#include "engine/gfx/glb.h"
#include "game/ads.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/mouse.h"
#include "game/mouse_crowd.h"
#include "game/sfx.h"
#include "game/slipper.h"
#include "game/world.h"

namespace game {

namespace {

int wall_clock_hour() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour;
}

}  // namespace

Main::Main(const Services& s) : eng::Node3D("main") {
  stage_.services = s;
  stage_.owner = this;
  stage_.waves = &waves_;
  stage_.slams = &slams_;
  stage_.upgrades = &upgrades_;
  stage_.saved = &saved_;
  // Kept as a callable and asked in begin(), so the hour is that of the run's start and not of the
  // program's.
  local_hour = wall_clock_hour;
}
Main::~Main() = default;

bool Main::paused() const {
  return tree() && tree()->paused();
}

// ---------------------------------------------------------------- start-up

bool Main::start() {
  stage_.rng.randomize();
  stage_.dbg_out = dbg_out;
  World* world = stage_.world = add<World>();
  world->layout_path = layout_path;
  world->dress = dress;
  world->cam_motion = [this] { return game().cam_motion; };
  // On failure no other child has been added and no HUD signal connected; the reason is left in
  // start_error.
  if (!world->build()) {
    start_error = world->build_error;
    return false;
  }
  world->cheese->eaten_out.connect([this] { saved_.on_eaten_out(); }, this);
  // The children come first because connect_events() needs the HUD, and to_menu() needs the HUD,
  // the slipper and the mice node.
  add_children();
  connect_events();
  upgrades_.trap_model = trap_model;
  upgrades_.trap_loaded = eng::glb_loaded(trap_model);
  to_menu();
  if ((game().flag("autotest") || game().flag("tour")) && make_tour) {
    if (auto tour = make_tour(*this)) add_child(std::move(tour));
  }
  return true;
}

void Main::add_children() {
  stage_.fx = add<Fx>();
  stage_.fx->world = stage_.world;
  stage_.mice_node = add<eng::Node3D>("mice");
  Slipper* slipper = stage_.slipper = add<Slipper>();
  slipper->sfx = stage_.services.sfx;
  slipper->impact.connect([this](eng::Vec3 p, Surface on) { slams_.on_impact(p, on); }, this);
  hud_ = add<Hud>(stage_.services);
  stage_.hud = hud_;
  hud_->watch_mice(stage_.mice_node, stage_.world->camera);
}

void Main::connect_events() {
  HudPort* hud = stage_.hud;
  hud->play_pressed.connect([this] { on_play(); }, this);
  hud->new_game_pressed.connect([this] { start_game(); }, this);
  hud->revive_pressed.connect([this] { saved_.on_revive_pressed(); }, this);
  hud->menu_pressed.connect([this] { to_menu(); }, this);
  hud->pause_toggled.connect([this](bool v) { set_paused(v); }, this);
  hud->upgrade_chosen.connect([this](Upgrade id) { upgrades_.on_upgrade(id); }, this);
}

// ---------------------------------------------------------------- states

void Main::to_menu() {
  // A reference, so the assignment below changes the stage's own state.
  GS& gs = stage_.gs;
  // Saved before clear_board() resets the cheese and removes the mice, and while gs still tells
  // that a run is on.
  if (gs == GS::PLAY || gs == GS::CARDS) saved_.save_run();
  if (tree()) tree()->set_paused(false);
  stage_.hud->show_pause(false);
  stage_.hud->hide_over();
  stage_.hud->hide_cards();
  clear_board();
  gs = GS::MENU;
  stage_.world->orbit = true;
  stage_.hud->show_menu(true);
  stage_.slipper->visible_hover = true;
  if (stage_.services.sfx) stage_.services.sfx->set_music("menu");
}

void Main::on_play() {
  if (game().run.is_object() && !game().run.empty())
    continue_game();
  else
    start_game();
}

// The steps shared by a new and a continued run. It leaves gs at its old value; start_game() sets
// PLAY itself, and continue_game() hands over to continue_run().
void Main::begin() {
  if (tree()) tree()->set_paused(false);
  stage_.hud->show_pause(false);
  stage_.hud->hide_over();
  clear_board();
  stage_.hud->show_menu(false);
  stage_.world->orbit = false;
  if (stage_.services.sfx) stage_.services.sfx->set_music("game");
  slams_.miss_streak = 0;
  // Hours 0 to 3 count, so 03:59 unlocks it and 04:00 does not; continuing a run counts as well.
  if (local_hour() < 4) game().unlock(Ach::MIDNIGHT);
}

void Main::start_game() {
  begin();
  RunState& run = stage_.run;
  run.score = run.kills = run.wave = run.revives = 0;
  run.secs = 0.0;
  run.stats.fill(0);
  run.upgrades.fill(0);
  stage_.slipper->set_radius(Upgrades::BASE_RADIUS);
  stage_.hud->set_score(0);
  stage_.gs = GS::PLAY;
  waves_.start_wave(1);
}

void Main::continue_game() {
  begin();
  saved_.continue_run();
}

void Main::set_paused(bool v) {
  GS gs = stage_.gs;
  // Outside a run a request to pause turns into an unpause, so the menu and the game-over screen
  // never stay frozen.
  if (gs == GS::MENU || gs == GS::OVER) v = false;
  if (tree()) tree()->set_paused(v);
  stage_.hud->show_pause(v);
}

// ---------------------------------------------------------------- the loop

void Main::update(double dt) {
  slams_.tick(dt);
  if (!hud_) return;  // not started: no scene to run
  slams_.fire_queued();
  mouse_separate(stage_.alive_mice());
  upgrades_.update_traps(dt);
  stage_.hud->set_hp(stage_.world->cheese->hp / Cheese::MAX_HP);
  switch (stage_.gs) {
    case GS::MENU:
      demo(dt);
      break;
    case GS::PLAY:
      saved_.tick_play(dt);
      // No mice are spawned between waves, though tick_play() above still runs.
      if (waves_.wave_running) waves_.spawn_due(dt);
      break;
    case GS::OVER:
      saved_.tick_over(dt);
      break;
    case GS::CARDS:
      break;
  }
}

bool Main::unhandled_input(const eng::InputEvent& e) {
  GS gs = stage_.gs;
  if (e.type == eng::InputType::KEY) {
    // Key repeats are ignored, otherwise holding the pause key would flip the pause on and off.
    if (!e.pressed || e.echo) return false;
    bool pause_key = e.key == eng::Key::ESCAPE || e.key == eng::Key('P');
    if (pause_key && (gs == GS::PLAY || gs == GS::CARDS)) {
      set_paused(!paused());
      return true;
    }
    return false;
  }
  // Comes after the key branch, so that the pause key can also end a pause.
  if (paused()) return false;
  if (e.type == eng::InputType::POINTER_MOTION && gs == GS::PLAY) {
    // A pointer that hits nothing leaves the last aim in place.
    if (auto p = stage_.world->pick(e.position)) stage_.slipper->set_aim(p->pos, p->on);
    return false;
  }
  if (e.type == eng::InputType::POINTER_BUTTON && e.pressed && e.button == eng::MouseButton::LEFT) {
    click(e.position);
    return true;
  }
  return false;
}

void Main::notification(eng::Notification what) {
  using N = eng::Notification;
  GS gs = stage_.gs;
  if (what != N::FOCUS_OUT && what != N::APP_PAUSED && what != N::CLOSE_REQUEST) return;
  // All three events save the run, but only a loss of focus pauses it, and not while an ad is busy
  // or in an autotest.
  if (gs == GS::PLAY || gs == GS::CARDS) saved_.save_run();
  bool ads_busy = stage_.services.ads && stage_.services.ads->is_busy();
  if (what == N::FOCUS_OUT && gs == GS::PLAY && !game().flag("autotest") && !ads_busy)
    set_paused(true);
}

void Main::click(eng::Vec2 screen) {
  if (stage_.gs != GS::PLAY || paused()) return;
  auto p = stage_.world->pick(screen);
  if (!p || p->on == Surface::OFF) return;
  slams_.click(*p);
}

void Main::clear_board() {
  eng::Node3D* mice_node = stage_.mice_node;
  // Counting upwards relies on queue_free() leaving the child list unchanged during the loop; if
  // children left at once, every second one would be skipped.
  for (size_t i = 0; i < mice_node->child_count(); ++i) mice_node->child(i)->queue_free();
  upgrades_.clear_traps();
  stage_.fx->clear_all();
  waves_.to_spawn.clear();
  stage_.world->cheese->reset();
  stage_.hud->set_hp(1.0);
  // The shown level is set along with the real one, so neither keeps the last run's value.
  stage_.hud->set_hp_shown(1.0);
  saved_.over_t = -1;
  waves_.wave_running = false;
  // A slam still queued would otherwise be fired by the next update(), on the new board.
  slams_.queued.reset();
}

// Plays the menu's background scene: mice keep coming and the slipper hunts the one nearest the
// centre.
void Main::demo(double dt) {
  static const Kind DEMO_KINDS[] = {Kind::GREY, Kind::GREY, Kind::RUNNER, Kind::HELMET, Kind::RAT};
  demo_t_ -= dt;
  demo_slam_t_ -= dt;
  std::vector<Mouse*> mice = stage_.alive_mice();
  // The timer keeps falling while five mice are alive, so a new one appears as soon as there is
  // room.
  if (demo_t_ <= 0 && mice.size() < 5) {
    demo_t_ = stage_.rng.randf_range(0.8, 1.8);
    Kind kind = DEMO_KINDS[stage_.rng.randi_range(0, 4)];
    waves_.spawn(kind, stage_.rng.randf() * eng::TAU);
  }
  Mouse* target = nullptr;
  double best = 99;
  for (Mouse* m : mice) {
    // Hopping mice are never chosen; with no other mouse around, the slipper keeps its last aim.
    if (m->state == Mouse::S::HOP) continue;
    double d = std::hypot(m->position().x, m->position().z);
    if (d < best) {
      best = d;
      target = m;
    }
  }
  if (!target) return;
  stage_.slipper->set_aim(target->position(), Surface::TABLE);
  // Strikes only within 2.7 of the centre and at least 0.7 s after the previous strike.
  if (best < 2.7 && demo_slam_t_ <= 0 && !stage_.slipper->busy()) {
    demo_slam_t_ = 0.7;
    // Aims ahead by 0.07 s of travel: a mouse at speed 2 is struck 0.14 in front of its position.
    stage_.slipper->slam(target->position() + target->fwd() * (target->speed * 0.07),
                         Surface::TABLE);
  }
}

}  // namespace game
