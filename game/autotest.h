#pragma once
// Autotest: the self-check tour. Given --autotest or --tour, Main adds it once the menu shows;
// it plays the game by itself along a fixed script (or one of the diagnostic modes --dbg,
// --dbg2, --dbg3), takes screenshots into "renders/game", checks the game's own state at each
// stage, writes every line "AUTOTEST ..." to standard output and to "autotest.log", and ends
// the program with exit code 0 when every check passed (and every file could be written),
// else 1. A failed check is counted and logged, and the tour goes on.
//
//   main->make_tour = [&host](game::Main& m) { return game::Autotest::make(m, host); };
//
// The tour runs on while the game is paused; its clock (game_time) counts paused frames. It
// reaches the game only through TourAccess and the program only through TourHost, so tests run
// the whole tour headless with stand-ins.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/rng.h"
#include "engine/core/task.h"
#include "game/autotest_access.h"
#include "game/autotest_host.h"

namespace game {

class Autotest;

struct TourSetup {
  std::string out_dir;   // the screenshot folder (absolute)
  std::string log_path;  // the log file, replaced by each run
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // A script of the caller's in place of the one the options choose (tests of the driver).
  std::function<eng::Task(Autotest&)> script;
};

// "renders/game" and "autotest.log" in the working folder (the project folder).
TourSetup project_tour_setup();

class Autotest : public eng::Node {
 public:
  // A shot waits this long in real time for a drawn frame before it fails.
  static constexpr double SHOT_STALL_SECS = 10.0;
  // The automatic player acts at most this often, and aims this far ahead of a mouse.
  static constexpr double AI_PAUSE = 0.05;
  static constexpr double AI_LEAD = 0.08;
  // How much longer than its 7.5 s the first wave may take to reach the cheese.
  static constexpr double EAT_WAIT_SECS = 15.0;

  Autotest(std::unique_ptr<TourAccess> access, TourHost& host, TourSetup setup);
  // The tour of the project folder over Main, as the program makes it.
  static std::unique_ptr<eng::Node> make(Main& main, TourHost& host);

  // The driver's state.
  std::vector<std::string> log_lines;
  std::string out_dir;
  std::string suffix;
  int fails = 0;
  bool ai_on = false;
  double ai_t = 0;
  double ai_target_r = 99.0;
  double game_time = 0;

  // "AUTOTEST " and s, to standard output at once and into the log.
  void L(const std::string& s);
  // "ok   what", or a failure: "FAIL what — expected E, saw S".
  bool check(bool cond, const std::string& what, const std::string& expected = {},
             const std::string& seen = {});
  // Saves the second frame drawn after the call as out_dir/name+suffix.png and logs
  // "shot name+suffix"; goes on once the file is written (or could not be).
  eng::Task shot(std::string name);
  // Returns at the first frame at which the tour clock has run t seconds on.
  eng::Task wait(double t);
  // Logs "DONE fails=N", writes the log file and ends the program after this frame.
  void _finish();

  bool finished() const { return finished_; }
  int exit_code() const { return exit_code_; }
  // Whether a file of the tour (folder, screenshot, log) could not be written.
  bool io_failed() const { return io_failed_; }
  TourAccess& access() const { return *game_; }

  void ready() override;
  void update(double dt) override;

 private:
  // The automatic player: slams the landed mouse nearest the table's centre.
  void play_automatically(double dt);
  void report_io(const std::string& path, const std::string& why);
  bool flag(const char* name) const;

  eng::Task run_script();
  eng::Task dbg3();
  eng::Task dbg2();
  eng::Task dbg();
  eng::Task full_tour();
  // The full tour's stages, in their order.
  eng::Task menu_stage();
  eng::Task shots_only_stage();
  eng::Task first_wave_stage();
  eng::Task cards_stage();
  eng::Task saved_run_stage();
  eng::Task boss_stage();
  eng::Task kinds_stage();
  eng::Task game_over_stage();
  eng::Task pages_stage();

  std::unique_ptr<TourAccess> game_;
  TourHost& host_;
  TourSetup setup_;
  eng::Rng rng_;
  bool out_dir_ok_ = true;
  bool io_failed_ = false;
  bool finished_ = false;
  int exit_code_ = 0;
};

}  // namespace game
