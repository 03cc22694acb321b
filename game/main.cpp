#include "game/main.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/gfx/glb.h"
#include "game/ads.h"
#include "game/cheese.h"
#include "game/fx.h"
#include "game/hud.h"
#include "game/mouse.h"
#include "game/net.h"
#include "game/run_snapshot.h"
#include "game/sfx.h"
#include "game/slipper.h"
#include "game/text.h"

namespace game {

namespace {

int wall_clock_hour() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour;
}

double plane_distance(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

int64_t Main::upgrade_limit(const std::string& id) {
  if (id == "big" || id == "quick") return 4;
  if (id == "trap") return 5;
  if (id == "shock") return 3;
  return RunSnapshot::MAX_COUNT;
}

Main::Main(const Services& s) : eng::Node3D("main"), services(s) { local_hour = wall_clock_hour; }
Main::~Main() = default;

bool Main::paused() const { return tree() && tree()->paused(); }

void Main::play(const std::string& name, double vol_db, double pitch) {
  if (services.sfx) services.sfx->play(name, vol_db, pitch);
}

void Main::play_var(const std::string& name, double vol_db, double spread) {
  if (services.sfx) services.sfx->play_var(name, vol_db, spread);
}

// ---------------------------------------------------------------- start-up

bool Main::start() {
  rng.randomize();
  world = add<World>();
  world->layout_path = layout_path;
  world->dress = dress;
  world->cam_motion = [this] { return game().cam_motion; };
  if (!world->build()) {
    start_error = world->build_error;
    return false;
  }
  world->cheese->eaten_out.connect([this] { _on_eaten_out(); }, this);
  add_children();
  connect_events();
  _trap_loaded = eng::glb_loaded(trap_model);
  to_menu();
  if ((game().flag("autotest") || game().flag("tour")) && make_tour) {
    if (auto tour = make_tour(*this)) add_child(std::move(tour));
  }
  return true;
}

void Main::add_children() {
  fx = add<Fx>();
  fx->world = world;
  mice_node = add<eng::Node3D>("mice");
  slipper = add<Slipper>();
  slipper->sfx = services.sfx;
  slipper->impact.connect([this](eng::Vec3 p, std::string on) { _on_impact(p, on); }, this);
  hud = add<Hud>(services);
  hud->watch_mice(mice_node, world->camera);
}

void Main::connect_events() {
  hud->play_pressed.connect([this] { _on_play(); }, this);
  hud->new_game_pressed.connect([this] { start_game(); }, this);
  hud->revive_pressed.connect([this] { _on_revive_pressed(); }, this);
  hud->menu_pressed.connect([this] { to_menu(); }, this);
  hud->pause_toggled.connect([this](bool v) { set_paused(v); }, this);
  hud->upgrade_chosen.connect([this](std::string id) { _on_upgrade(id); }, this);
}

// ---------------------------------------------------------------- states

void Main::to_menu() {
  if (gs == GS::PLAY || gs == GS::CARDS) save_run();
  if (tree()) tree()->set_paused(false);
  hud->show_pause(false);
  hud->over->visible = false;
  hud->cards_root->visible = false;
  _clear_board();
  gs = GS::MENU;
  world->orbit = true;
  hud->show_menu(true);
  slipper->visible_hover = true;
  if (services.sfx) services.sfx->set_music("menu");
}

void Main::_on_play() {
  if (game().run.is_object() && !game().run.empty())
    continue_game();
  else
    start_game();
}

void Main::_begin() {
  if (tree()) tree()->set_paused(false);
  hud->show_pause(false);
  hud->over->visible = false;
  _clear_board();
  hud->show_menu(false);
  world->orbit = false;
  if (services.sfx) services.sfx->set_music("game");
  _miss_streak = 0;
  if (local_hour() < 4) game().unlock("midnight");
}

void Main::start_game() {
  _begin();
  score = kills = wave = revives = 0;
  run_secs = 0.0;
  for (auto& [k, v] : stats) v = 0;
  for (auto& [k, v] : upgrades) v = 0;
  slipper->set_radius(BASE_RADIUS);
  hud->set_score(0);
  gs = GS::PLAY;
  start_wave(1);
}

void Main::set_paused(bool v) {
  if (gs == GS::MENU || gs == GS::OVER) v = false;
  if (tree()) tree()->set_paused(v);
  hud->show_pause(v);
}

// ---------------------------------------------------------------- the loop

void Main::update(double dt) {
  _nibble_snd_t -= dt;
  cooldown -= dt;
  if (!hud) return;  // not started: no scene to run
  if (queued && !slipper->busy() && cooldown <= 0 && gs == GS::PLAY) _slam(*queued);
  _separate();
  _update_traps(dt);
  hud->set_hp(world->cheese->hp / Cheese::MAX_HP);
  switch (gs) {
    case GS::MENU:
      _demo(dt);
      break;
    case GS::PLAY:
      run_secs += dt;
      _snap_t += dt;
      if (_snap_t > SNAP_EVERY) {
        _snap_t = 0;
        save_run();
      }
      if (wave_running) spawn_due(dt);
      break;
    case GS::OVER:
      if (_over_t >= 0) {
        _over_t -= dt;
        if (_over_t < 0) {
          hud->show_over(score, wave, _new_best, _revive_mode(), _ranks);
          play("defeat", -4);
        }
      }
      break;
    case GS::CARDS:
      break;
  }
}

bool Main::unhandled_input(const eng::InputEvent& e) {
  if (e.type == eng::InputType::KEY) {
    if (!e.pressed || e.echo) return false;
    bool pause_key = e.key == eng::Key::ESCAPE || e.key == eng::Key('P');
    if (pause_key && (gs == GS::PLAY || gs == GS::CARDS)) {
      set_paused(!paused());
      return true;
    }
    return false;
  }
  if (paused()) return false;
  if (e.type == eng::InputType::POINTER_MOTION && gs == GS::PLAY) {
    if (auto p = world->pick(e.position)) slipper->set_aim(p->pos, p->on);
    return false;
  }
  if (e.type == eng::InputType::POINTER_BUTTON && e.pressed &&
      e.button == eng::MouseButton::LEFT) {
    click(e.position);
    return true;
  }
  return false;
}

void Main::notification(eng::Notification what) {
  using N = eng::Notification;
  if (what != N::FOCUS_OUT && what != N::APP_PAUSED && what != N::CLOSE_REQUEST) return;
  if (gs == GS::PLAY || gs == GS::CARDS) save_run();
  bool ads_busy = services.ads && services.ads->is_busy();
  if (what == N::FOCUS_OUT && gs == GS::PLAY && !game().flag("autotest") && !ads_busy)
    set_paused(true);
}

void Main::click(eng::Vec2 screen) {
  if (gs != GS::PLAY || paused()) return;
  auto p = world->pick(screen);
  if (!p || p->on == "off") return;
  if (slipper->busy() || cooldown > 0) {
    queued = *p;
    return;
  }
  _slam(*p);
}

void Main::_update_hud() {
  hud->set_wave(wave, int64_t(to_spawn.size() + alive_mice().size()));
}

void Main::_clear_board() {
  for (size_t i = 0; i < mice_node->child_count(); ++i) mice_node->child(i)->queue_free();
  for (auto& trap : traps) trap.node->queue_free();
  traps.clear();
  fx->clear_all();
  to_spawn.clear();
  world->cheese->reset();
  hud->set_hp(1.0);
  hud->hp_shown = 1.0;
  _over_t = -1;
  wave_running = false;
  queued.reset();
}

Mouse* Main::spawn(const std::string& kind, double angle) {
  auto* m = mice_node->add<Mouse>();
  m->setup(kind, world, angle, speed_mult, this);
  return m;
}

// Mice queued for removal (a revive or a cleared board this frame) are gone for the rules,
// though they stay children until the frame ends.
std::vector<Mouse*> Main::alive_mice() const {
  std::vector<Mouse*> out;
  for (size_t i = 0; i < mice_node->child_count(); ++i) {
    auto* m = dynamic_cast<Mouse*>(mice_node->child(i));
    if (m && m->alive() && !m->is_queued_for_removal()) out.push_back(m);
  }
  return out;
}

void Main::_separate() {
  std::vector<Mouse*> mice = alive_mice();
  for (size_t i = 0; i < mice.size(); ++i) {
    for (size_t j = i + 1; j < mice.size(); ++j) {
      Mouse& a = *mice[i];
      Mouse& b = *mice[j];
      eng::Vec3 pa = a.position(), pb = b.position();
      double dx = pb.x - pa.x, dz = pb.z - pa.z;
      double minr = (a.radius + b.radius) * 0.8;
      double l = std::hypot(dx, dz);
      if (l >= minr || l <= 0.0001) continue;
      double k = (minr - l) * 0.5 / l;
      double px = dx * k, pz = dz * k;
      if (!a.eating()) {
        double f = b.eating() ? 2.0 : 1.0;
        a.set_position({pa.x - px * f, pa.y, pa.z - pz * f});
      }
      if (!b.eating()) {
        double f = a.eating() ? 2.0 : 1.0;
        b.set_position({pb.x + px * f, pb.y, pb.z + pz * f});
      }
    }
  }
}

void Main::_demo(double dt) {
  static const char* const DEMO_KINDS[] = {"grey", "grey", "runner", "helmet", "rat"};
  _demo_t -= dt;
  _demo_slam_t -= dt;
  std::vector<Mouse*> mice = alive_mice();
  if (_demo_t <= 0 && mice.size() < 5) {
    _demo_t = rng.randf_range(0.8, 1.8);
    const char* kind = DEMO_KINDS[rng.randi_range(0, 4)];
    spawn(kind, rng.randf() * eng::TAU);
  }
  Mouse* target = nullptr;
  double best = 99;
  for (Mouse* m : mice) {
    if (m->state == Mouse::S::HOP) continue;
    double d = std::hypot(m->position().x, m->position().z);
    if (d < best) {
      best = d;
      target = m;
    }
  }
  if (!target) return;
  slipper->set_aim(target->position(), "table");
  if (best < 2.7 && _demo_slam_t <= 0 && !slipper->busy()) {
    _demo_slam_t = 0.7;
    slipper->slam(target->position() + target->fwd() * (target->speed * 0.07), "table");
  }
}

// ---------------------------------------------------------------- waves

void Main::start_wave(int64_t n) {
  // The last wave the profile keeps repeats, so a saved run always reads back as it was.
  n = std::min(n, RunSnapshot::MAX_WAVE);
  wave = n;
  wave_start_score = score;
  wave_start_kills = kills;
  wave_start_hp = world->cheese->hp;
  static const std::pair<int, const char*> WAVE_ACHS[] = {
      {5, "wave5"}, {10, "wave10"}, {20, "wave20"}, {30, "wave30"}, {50, "wave50"}};
  for (const auto& [at, id] : WAVE_ACHS)
    if (n >= at) game().unlock(id);
  to_spawn = make_wave(n);
  speed_mult = std::min(1.45, 1.0 + 0.035 * double(n - 1));
  spawn_t = 1.7;
  wave_running = true;
  gs = GS::PLAY;
  bool boss = n % 5 == 0;
  hud->show_banner(fill(game().t("wave_big"), {n}), boss ? game().t("boss_wave") : "", 1.1);
  play("fanfare", -6);
  if (boss) play("alert", -6);
  _update_hud();
  save_run();
}

std::vector<SpawnEntry> Main::make_wave(int64_t n) {
  int64_t count = std::min<int64_t>(5 + 3 * n, 70);
  double gap = std::max(0.26, 1.45 * std::pow(0.9, double(n - 1)));
  std::vector<SpawnEntry> list;
  int64_t i = 0;
  while (i < count) {
    double a = rng.randf() * eng::TAU;
    if (n >= 3 && rng.randf() < 0.22) {
      int64_t size = rng.randi_range(3, 5);
      std::string kind = _pick_kind(n);
      for (int64_t k = 0; k < size; ++k)
        list.push_back({kind, a + rng.randf_range(-0.22, 0.22), 0.16});
      list.back().gap = gap * 1.8;
      i += size;
    } else {
      std::string kind = _pick_kind(n);
      list.push_back({kind, a, gap * rng.randf_range(0.7, 1.3)});
      i += 1;
    }
  }
  if (n % 5 == 0) {
    for (int64_t b = 0; b < n / 5; ++b) {
      int64_t l = int64_t(list.size());
      int64_t at = std::min(l, l / 3 + 4 * b);
      list.insert(list.begin() + at, SpawnEntry{"king", rng.randf() * eng::TAU, 2.0});
    }
  }
  return list;
}

std::string Main::_pick_kind(int64_t n) {
  std::vector<std::pair<const char*, double>> weights = {{"grey", 1.0}};
  double w = double(n);
  if (n >= 2) weights.push_back({"runner", 0.2 + 0.04 * w});
  if (n >= 3) weights.push_back({"helmet", 0.15 + 0.03 * w});
  if (n >= 4) weights.push_back({"rat", 0.1 + 0.03 * w});
  double sum = 0;
  for (const auto& [k, v] : weights) sum += v;
  double r = rng.randf() * sum;
  for (const auto& [k, v] : weights) {
    r -= v;
    if (r <= 0) return k;
  }
  return "grey";
}

void Main::spawn_due(double dt) {
  spawn_t -= dt;
  while (!to_spawn.empty() && spawn_t <= 0) {
    SpawnEntry e = to_spawn.front();
    to_spawn.erase(to_spawn.begin());
    spawn(e.kind, e.angle);
    spawn_t += e.gap;
  }
  if (to_spawn.empty() && alive_mice().empty() && !world->cheese->gone) _wave_cleared();
  _update_hud();
}

void Main::_wave_cleared() {
  wave_running = false;
  gs = GS::CARDS;
  // A click queued as the last mouse died would otherwise slam on its own in the next wave.
  queued.reset();
  double hp = world->cheese->hp;
  int64_t bonus = int64_t(std::floor(std::max(hp, 0.0))) * wave;
  score += bonus;
  _score_changed();
  if (wave >= 3 && hp >= wave_start_hp - 0.001) {
    game().unlock("untouched");
    if (wave % 5 == 0) game().unlock("boss_clean");
  }
  if (hp < 5.0) game().unlock("last_crumb");
  save_run();
  _submit(false);
  hud->show_banner(game().t("cleared"), fill(game().t("bonus"), {bonus}), 1.0);
  play("victory", -6);
  tree()->create_timer(
      CARDS_DELAY,
      [this] {
        if (gs == GS::CARDS) show_cards_or_next(wave + 1);
      },
      this);
}

void Main::show_cards_or_next(int64_t next_wave) {
  std::vector<UpgradeOption> opts = upgrade_options();
  if (opts.empty())
    start_wave(next_wave);
  else
    hud->show_cards(opts);
}

// ---------------------------------------------------------------- slams

void Main::_slam(const PickResult& p) {
  _slam_pick = p;
  slipper->slam(p.pos, p.on);
  cooldown = BASE_COOLDOWN * std::pow(0.8, double(upgrades["quick"]));
  queued.reset();
  if (gs == GS::PLAY) ++stats["slams"];
}

bool Main::under(const Mouse& m, const std::vector<eng::Vec3>& refs, double reach) const {
  double d = 1e18;
  for (const auto& r : refs) d = std::min(d, plane_distance(m.position(), r));
  return d < reach;
}

void Main::print_impact(eng::Vec3 pos, const std::string& on, size_t hits) const {
  double nearest = 99;
  for (Mouse* m : alive_mice()) nearest = std::min(nearest, plane_distance(m->position(), pos));
  std::fprintf(dbg_out, "AUTOTEST impact (%.2f, %.2f, %.2f) on=%s nearest=%.2f hits=%d\n",
               pos.x, pos.y, pos.z, on.c_str(), nearest, int(hits));
  std::fflush(dbg_out);
}

void Main::_on_impact(eng::Vec3 pos, const std::string& on) {
  const double radius = slipper->radius;
  world->add_shake(0.14);
  fx->dust_ring(pos, radius);
  fx->impact_flash(pos, radius);
  if (gs == GS::PLAY) {
    if (on == "prop" && game().add_total("china") >= 25) game().unlock("china_shop");
    if (on == "cheese" && game().add_total("cheese_slaps") >= 25) game().unlock("cheese_slap");
  }
  if (on == "plate") {
    play(rng.randi_range(0, 1) ? "plate_1" : "plate_0", -4, rng.randf_range(0.9, 1.05));
  } else if (on == "prop") {
    play(rng.randi_range(0, 1) ? "plate_1" : "plate_0", -2, rng.randf_range(0.7, 0.85));
  } else if (on == "cheese") {
    play("soft", -2, 0.8);
    fx->crumb_burst(pos + eng::Vec3{0, 0.03, 0}, 6);
  } else if (services.sfx) {
    services.sfx->thud();
  }
  int64_t shock_level = upgrades["shock"];
  double shock = shock_level > 0 ? radius * (1.8 + 0.45 * double(shock_level)) : 0.0;
  std::vector<eng::Vec3> refs = {pos, pos};
  if (on == "cheese" || on == "prop") refs[0] = _slam_pick ? _slam_pick->ground : pos;
  _slam_pick.reset();

  std::vector<Mouse*> hit_list, stun_list;
  for (Mouse* m : alive_mice()) {
    if (under(*m, refs, radius + 0.6 * m->radius))
      hit_list.push_back(m);
    else if (under(*m, refs, shock))
      stun_list.push_back(m);
  }
  if (game().flag("dbg3")) print_impact(pos, on, hit_list.size());

  std::vector<std::string> results;
  int64_t n_kills = 0;
  for (Mouse* m : hit_list) {
    results.push_back(m->hit(pos));
    if (results.back() == "kill") ++n_kills;
  }
  if (!hit_list.empty()) {
    play_var("squish", -2, 0.1);
    static const char* const SQUEAKS[] = {"squeak0", "squeak1", "squeak2"};
    play_var(SQUEAKS[rng.randi_range(0, 2)], -6, 0.2);
  }
  for (Mouse* m : stun_list) m->hit(pos, true);
  if (shock > 0) fx->dust_ring(pos, shock, {1.0, 0.9, 0.5, 0.45});
  if (gs != GS::PLAY) return;

  stats["hits"] += int64_t(hit_list.size());
  if (hit_list.empty() && stun_list.empty()) {
    if (++_miss_streak >= 10) game().unlock("whiff");
  } else {
    _miss_streak = 0;
  }
  int64_t mult = std::max<int64_t>(n_kills, 1);
  for (size_t i = 0; i < hit_list.size(); ++i) {
    Mouse& m = *hit_list[i];
    if (results[i] == "kill") {
      int64_t points = int64_t(m.k ? m.k->score : 0) * mult;
      score += points;
      _count_kill(m);
      fx->float_text(m.position(), fill("+%d", {points}), {1, 0.95, 0.6}, 56);
    } else if (results[i] == "helmet") {
      play("clang", -4);
      ++stats["helmets"];
      game().add_total("helmets");
      game().unlock("clang");
      fx->float_text(m.position(), game().t("helmet_off"), {1, 0.85, 0.3}, 48);
    }
  }
  if (n_kills >= 2) {
    const char* key = n_kills == 2 ? "double" : n_kills == 3 ? "triple" : "mega";
    fx->float_text(pos + eng::Vec3{0, 0.5, 0}, game().t(key), {1.0, 0.55, 0.2}, 80, 1.3);
    play("found", -4, 1.0 + 0.1 * double(n_kills));
    world->add_shake(0.1);
    stats["combo_max"] = std::max(stats["combo_max"], n_kills);
    game().unlock("double");
    if (n_kills >= 3) game().unlock("triple");
    if (n_kills >= 4) game().unlock("mega");
    if (n_kills >= 5) game().unlock("penta");
  }
  if (n_kills > 0) _score_changed();
  _update_hud();
}

void Main::_count_kill(Mouse& m) {
  ++kills;
  ++stats["kills"];
  int64_t total = game().add_total("kills");
  game().unlock("first_squash");
  if (total >= 100) game().unlock("mice100");
  if (total >= 1000) game().unlock("mice1000");
  if (total >= 10000) game().unlock("mice10000");
  if (m.kind == "king") {
    game().unlock("king");
    if (game().add_total("kings") >= 5) game().unlock("kings5");
  }
}

void Main::_score_changed() {
  hud->set_score(score);
  if (score >= 10000) game().unlock("score10k");
  if (score >= 50000) game().unlock("score50k");
  if (score >= 250000) game().unlock("score250k");
}

void Main::on_nibble(Mouse& m) {
  ++stats["bites"];
  if (fx) fx->crumb_burst(m.mouth_point(m.position().y + 0.1 * m.sc), 2, {1.0, 0.85, 0.45}, 0.5);
  if (_nibble_snd_t <= 0) {
    _nibble_snd_t = 0.09;
    play_var("nibble", -8, 0.2);
  }
}

// ---------------------------------------------------------------- upgrades and traps

std::vector<UpgradeOption> Main::upgrade_options() {
  std::vector<UpgradeOption> eligible;
  auto offer = [&](const char* id, bool ok, int64_t level) {
    if (ok) eligible.push_back({id, int(level)});
  };
  offer("big", upgrades["big"] < 4, upgrades["big"]);
  offer("quick", upgrades["quick"] < 4, upgrades["quick"]);
  offer("fresh", world->cheese->hp < 88.0, 0);
  offer("trap", upgrades["trap"] < 5, upgrades["trap"]);
  offer("shock", upgrades["shock"] < 3, upgrades["shock"]);
  std::vector<UpgradeOption> out;
  while (out.size() < 3 && !eligible.empty()) {
    size_t i = rng.randu32() % eligible.size();
    out.push_back(eligible[i]);
    eligible.erase(eligible.begin() + long(i));
  }
  return out;
}

void Main::_on_upgrade(const std::string& id) {
  // Only a pick from the cards counts: a stray call would skip a wave.
  if (gs != GS::CARDS || !upgrades.count(id)) return;
  int64_t level = ++upgrades[id];
  if (id == "big") {
    slipper->set_radius(BASE_RADIUS * std::pow(1.2, double(level)));
  } else if (id == "fresh") {
    world->cheese->repair(35.0);
    fx->crumb_burst({0, 0.9, 0}, 14, {1, 0.9, 0.5}, 1.2);
  } else if (id == "trap") {
    add_trap();
    if (traps.size() >= 5) game().unlock("trap_house");
  }
  if (upgrades["big"] >= 4 || upgrades["quick"] >= 4) game().unlock("fully_loaded");
  start_wave(wave + 1);
}

void Main::add_trap() {
  eng::Vec3 spot;
  for (int attempt = 0; attempt < 40; ++attempt) {
    double a = rng.randf() * eng::TAU;
    spot = world->rim_point(a, -rng.randf_range(1.2, 2.4)) + eng::Vec3{0, 0.005, 0};
    bool ok = std::hypot(spot.x, spot.z) > 2.2;
    for (const auto& t : traps) ok = ok && plane_distance(spot, t.node->position()) >= 1.0;
    for (const auto& o : world->obstacles)
      ok = ok && std::hypot(spot.x - o.x, spot.z - o.z) >= o.radius + 0.5;
    if (ok) break;
  }
  std::unique_ptr<eng::Node3D> model = eng::load_glb(trap_model);
  model->set_name("trap");
  model->set_position(spot);
  model->set_yaw(rng.randf() * eng::TAU);
  model->set_uniform_scale(TRAP_SCALE);
  auto* node = static_cast<eng::Node3D*>(add_child(std::move(model)));
  traps.push_back({node, node->find_as<eng::Node3D>("bar"), true, 0.0});
  fx->puff(spot + eng::Vec3{0, 0.05, 0}, 1.0);
  play("pop", -4);
}

void Main::swing_bar(TrapRecord& trap, double to, double secs) {
  if (!trap.bar) return;
  eng::Node3D* bar = trap.bar;
  trap.node->create_tween()->tween_property<double>(
      [bar] { return bar->pitch(); }, [bar](double v) { bar->set_pitch(v); }, to, secs);
}

void Main::_update_traps(double dt) {
  for (auto& trap : traps) {
    if (!trap.armed) {
      trap.t -= dt;
      if (trap.t <= 0) {
        trap.armed = true;
        swing_bar(trap, 0.0, 0.3);
      }
      continue;
    }
    eng::Vec3 at = trap.node->position();
    for (Mouse* m : alive_mice()) {
      if (m->state == Mouse::S::HOP) continue;
      if (plane_distance(m->position(), at) >= 0.3 + 0.4 * m->radius) continue;
      trap.armed = false;
      trap.t = TRAP_REST;
      swing_bar(trap, -eng::PI, 0.06);
      m->trap_kill();
      play("snap", -2);
      world->add_shake(0.05);
      fx->float_text(m->position(), game().t("snap"), {1, 0.8, 0.5}, 50);
      if (gs == GS::PLAY) {
        score += m->k ? m->k->score : 0;
        _count_kill(*m);
        ++stats["trap_kills"];
        if (game().add_total("trap_kills") >= 10) game().unlock("trapper");
        _score_changed();
      }
      break;
    }
  }
}

// ---------------------------------------------------------------- saved run

RunSnapshot Main::snapshot() const {
  RunSnapshot r;
  bool cards = gs == GS::CARDS;
  r.wave = wave;
  r.cards = cards;
  r.score = cards ? score : wave_start_score;
  r.kills = cards ? kills : wave_start_kills;
  r.cheese = world->cheese->get_state();
  for (const auto& [k, v] : upgrades) r.upgrades[k] = v;
  r.revives = revives;
  r.secs = run_secs;
  for (const auto& [k, v] : stats) r.stats[k] = v;
  return r;
}

void Main::save_run() {
  if (gs != GS::PLAY && gs != GS::CARDS) return;
  if (wave < 1 || world->cheese->gone) return;
  game().run = snapshot().to_json();
  game().save();
  ++_run_saves;
}

void Main::apply_snapshot(const RunSnapshot& r) {
  score = r.score;
  kills = r.kills;
  revives = r.revives;
  run_secs = r.secs;
  for (auto& [k, v] : stats) v = RunSnapshot::read_count(r.stats, k, RunSnapshot::MAX_COUNT);
  for (auto& [k, v] : upgrades) v = RunSnapshot::read_count(r.upgrades, k, upgrade_limit(k));
}

void Main::continue_game() {
  RunSnapshot r = RunSnapshot::from_json(game().run);
  _begin();
  apply_snapshot(r);
  slipper->set_radius(BASE_RADIUS * std::pow(1.2, double(upgrades["big"])));
  for (int64_t i = 0; i < upgrades["trap"]; ++i) add_trap();
  world->cheese->set_state(r.cheese);
  hud->hp_shown = world->cheese->hp / Cheese::MAX_HP;
  hud->set_score(score);
  int64_t w = std::max<int64_t>(r.wave, 1);
  if (r.cards) {
    wave = w;
    gs = GS::CARDS;
    _update_hud();
    show_cards_or_next(w + 1);
  } else {
    gs = GS::PLAY;
    start_wave(w);
  }
}

void Main::_on_eaten_out() {
  if (gs == GS::MENU) {
    world->cheese->reset();
    return;
  }
  gs = GS::OVER;
  ++_over_count;
  wave_running = false;
  to_spawn.clear();
  queued.reset();
  world->cheese->crumble();
  fx->crumb_burst({0, 0.5, 0}, 30, {1, 0.85, 0.45}, 1.4);
  play("crumble", -2);
  play("sad", -4);
  hud->cards_root->visible = false;
  _new_best = game().record(score, wave);
  game().run = eng::Json::object();
  game().save();
  _ranks = eng::Json::object();
  _submit(true);
  _over_t = OVER_DELAY;
}

void Main::_submit(bool final) {
  if (!services.net) return;
  ScoreEntry e;
  e.score = score;
  e.wave = wave;
  e.kills = kills;
  e.revives = revives;
  e.secs = int64_t(std::floor(std::clamp(run_secs, 0.0, RunSnapshot::MAX_SECS)));
  e.final = final;
  eng::Handle<Main> self(this);
  int over = _over_count;
  services.net->submit(e, [self, final, over](bool ok, const eng::Json& reply) {
    Main* m = self.get();
    if (!m || !ok || !final || m->gs != GS::OVER || m->_over_count != over) return;
    m->_ranks = reply;
    if (m->hud->over->visible) m->hud->set_over_ranks(reply);
  });
}

std::string Main::_revive_mode() const {
  if (wave < REVIVE_FROM_WAVE) return "";
  if (services.ads && services.ads->available()) return "ad";
  return revives == 0 ? "free" : "";
}

void Main::_on_revive_pressed() {
  if (gs != GS::OVER || _revive_mode().empty()) return;
  hud->set_revive_waiting(true);
  eng::Handle<Main> self(this);
  int over = _over_count;
  auto reward = [self, over] {
    Main* m = self.get();
    if (m && m->_over_count == over) m->revive();
  };
  if (services.ads)
    services.ads->show_for_reward(reward);
  else
    reward();
}

void Main::revive() {
  if (gs != GS::OVER) return;
  hud->set_revive_waiting(false);
  hud->over->visible = false;
  _over_t = -1;
  ++revives;
  game().add_total("revives");
  game().unlock("second_wind");
  for (size_t i = 0; i < mice_node->child_count(); ++i) {
    auto* m = dynamic_cast<eng::Node3D*>(mice_node->child(i));
    if (!m || m->is_queued_for_removal()) continue;
    fx->puff(m->position() + eng::Vec3{0, 0.1, 0}, 0.8);
    m->queue_free();
  }
  world->cheese->reset();
  hud->hp_shown = 0;
  fx->crumb_burst({0, 0.9, 0}, 24, {1, 0.9, 0.5}, 1.4);
  play("unlock", -2);
  gs = GS::PLAY;
  _miss_streak = 0;
  start_wave(wave);
  hud->show_banner(game().t("cheese_back"), fill(game().t("wave_big"), {wave}), 1.2);
}

}  // namespace game
