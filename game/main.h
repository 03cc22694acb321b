#pragma once
// Main: the game flow. It builds the kitchen, the effects layer, the mice holder, the slipper
// and the interface, runs the state machine (menu with its attract mode, play, cards, game
// over), turns input into aiming, slams and pausing, and wires the rules, each a unit of its
// own that keeps its state: the waves and spawning (Waves), the slams and scoring (Slams), the
// upgrades and mousetraps (Upgrades), and the saved run, game over and revive (SavedRun). They
// act on one Stage; the interface is reached only through HudPort.
//
//   auto* main = tree.root().add<game::Main>(services);
//   if (!main->start()) { fprintf(stderr, "%s\n", main->start_error.c_str()); return 1; }
//
// Everything else inside is private; the self-check tour and the tests look in through
// MainProbe (main_probe.h).
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node3d.h"
#include "game/saved_run.h"
#include "game/services.h"
#include "game/slams.h"
#include "game/stage.h"
#include "game/upgrades.h"
#include "game/waves.h"

namespace game {

class Game;
class Hud;
class Mouse;

class Main : public eng::Node3D {
 public:
  using GS = game::GS;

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

  // The flow as the player drives it.
  void to_menu();
  void start_game();
  void click(eng::Vec2 screen);
  void set_paused(bool v);
  bool paused() const;

  GS state() const { return stage_.gs; }
  // The interface layer (an application adds it as a layer); none before start().
  Hud* hud() const { return hud_; }
  World* world() const { return stage_.world; }
  std::vector<Mouse*> alive_mice() const { return stage_.alive_mice(); }

  void update(double dt) override;
  bool unhandled_input(const eng::InputEvent& e) override;
  void notification(eng::Notification what) override;

 private:
  friend class MainProbe;

  Game& game() const { return stage_.game(); }
  void add_children();
  void connect_events();
  void on_play();
  void begin();
  void continue_game();
  void clear_board();
  void demo(double dt);

  Stage stage_;
  Waves waves_{stage_};
  Slams slams_{stage_};
  Upgrades upgrades_{stage_};
  SavedRun saved_{stage_};
  Hud* hud_ = nullptr;
  double demo_t_ = 0;
  double demo_slam_t_ = 0;
};

}  // namespace game
