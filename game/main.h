#pragma once
// Main: the game flow. It builds the kitchen, the effects layer, the mice holder, the slipper
// and the interface, owns the game state, runs the per-frame rules (waves, slams and scoring,
// upgrades and mousetraps, the saved run, game over and revive), turns input into aiming,
// slams and pausing, and plays the attract mode behind the menu.
//
//   auto* main = tree.root().add<game::Main>(services);
//   if (!main->start()) { fprintf(stderr, "%s\n", main->start_error.c_str()); return 1; }
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/core/rng.h"
#include "game/game.h"
#include "game/services.h"
#include "game/upgrade.h"
#include "game/world.h"

namespace game {

class Fx;
class Hud;
class Mouse;
class Slipper;
struct RunSnapshot;

// One mousetrap on the table: its model (a child of Main), the striking bar (may be none),
// whether it is set, and while not, the time until it is set again.
struct TrapRecord {
  eng::Node3D* node = nullptr;
  eng::Node3D* bar = nullptr;
  bool armed = true;
  double t = 0.0;
};

class Main : public eng::Node3D {
 public:
  enum class GS { MENU, PLAY, CARDS, OVER };

  static constexpr double BASE_RADIUS = 0.45;
  static constexpr double BASE_COOLDOWN = 0.36;
  static constexpr int REVIVE_FROM_WAVE = 3;
  static constexpr double SNAP_EVERY = 5.0;
  static constexpr double CARDS_DELAY = 1.7;
  static constexpr double OVER_DELAY = 1.8;
  static constexpr double TRAP_REST = 5.0;
  static constexpr double TRAP_SCALE = 1.6;
  // The highest level each upgrade can be offered up to (fresh has none).
  static int64_t upgrade_limit(const std::string& id);

  explicit Main(const Services& services);
  ~Main() override;

  // Builds the scene and shows the menu. False when the kitchen cannot be built; start_error
  // then says why (the layout file and what is wrong with it).
  bool start();
  std::string start_error;

  // Where the kitchen, the trap model and the interface are read from (the project folder).
  std::string layout_path = "assets/levels/kitchen_layout.json";
  std::string trap_model = "assets/models/trap.glb";
  // Dressing (lights, models, overlay) and the interface's drawing; tests switch them off.
  bool dress = true;
  // The local hour (0-23); the wall clock unless a test sets it.
  std::function<int()> local_hour;
  // Where the slam diagnostics go.
  std::FILE* dbg_out = stdout;
  // Makes the self-check tour when the options ask for one; none until it exists.
  std::function<std::unique_ptr<eng::Node>(Main&)> make_tour;

  // Game flow.
  void to_menu();
  void _on_play();
  void _begin();
  void start_game();
  Mouse* spawn(const std::string& kind, double angle);
  std::vector<Mouse*> alive_mice() const;
  void click(eng::Vec2 screen);
  void set_paused(bool v);
  void _update_hud();
  void _clear_board();
  void _separate();
  void _demo(double dt);

  // Waves.
  void start_wave(int64_t n);
  std::vector<SpawnEntry> make_wave(int64_t n);
  std::string _pick_kind(int64_t n);
  void _wave_cleared();

  // Slams and scoring.
  void _slam(const PickResult& p);
  void _on_impact(eng::Vec3 pos, const std::string& on);
  void _count_kill(Mouse& m);
  void _score_changed();
  void on_nibble(Mouse& m);

  // Upgrades and mousetraps.
  std::vector<UpgradeOption> upgrade_options();
  void _on_upgrade(const std::string& id);
  void add_trap();
  void _update_traps(double dt);

  // Saved run, game over and revive.
  RunSnapshot snapshot() const;
  void save_run();
  void continue_game();
  void _on_eaten_out();
  void _submit(bool final);
  std::string _revive_mode() const;
  void _on_revive_pressed();
  void revive();

  // Sounds through the sound service (silent without one).
  void play(const std::string& name, double vol_db = 0.0, double pitch = 1.0);
  void play_var(const std::string& name, double vol_db = 0.0, double spread = 0.12);

  void update(double dt) override;
  bool unhandled_input(const eng::InputEvent& e) override;
  void notification(eng::Notification what) override;

  bool paused() const;

  Services services;
  GS gs = GS::MENU;
  World* world = nullptr;
  Fx* fx = nullptr;
  eng::Node3D* mice_node = nullptr;
  Slipper* slipper = nullptr;
  Hud* hud = nullptr;
  eng::Rng rng;
  int64_t wave = 0;
  int64_t score = 0;
  int64_t kills = 0;
  std::vector<SpawnEntry> to_spawn;
  double spawn_t = 0;
  double speed_mult = 1.0;
  double cooldown = 0;
  std::optional<PickResult> queued;
  std::optional<PickResult> _slam_pick;
  Counters upgrades{{"big", 0}, {"quick", 0}, {"fresh", 0}, {"trap", 0}, {"shock", 0}};
  std::vector<TrapRecord> traps;
  bool _trap_loaded = false;
  double _nibble_snd_t = 0;
  double _demo_t = 0;
  double _demo_slam_t = 0;
  double _over_t = -1;
  bool wave_running = false;
  Counters stats{{"slams", 0},   {"hits", 0},       {"kills", 0}, {"combo_max", 0},
                 {"helmets", 0}, {"trap_kills", 0}, {"bites", 0}};
  int64_t wave_start_score = 0;
  int64_t wave_start_kills = 0;
  double wave_start_hp = 100.0;
  int64_t revives = 0;
  double run_secs = 0;
  double _snap_t = 0;
  int _miss_streak = 0;
  bool _new_best = false;
  eng::Json _ranks = eng::Json::object();
  // Counts game overs, so a late reply can tell whether it still belongs to this one.
  int _over_count = 0;
  // Profile writes of the saved run (for the tests and the tour's checks).
  int _run_saves = 0;

 private:
  Game& game() const { return *services.game; }
  void add_children();
  void connect_events();
  void spawn_due(double dt);
  void show_cards_or_next(int64_t next_wave);
  void apply_snapshot(const RunSnapshot& r);
  void print_impact(eng::Vec3 pos, const std::string& on, size_t hits) const;
  bool under(const Mouse& m, const std::vector<eng::Vec3>& refs, double reach) const;
  void swing_bar(TrapRecord& trap, double to, double secs);
};

}  // namespace game
