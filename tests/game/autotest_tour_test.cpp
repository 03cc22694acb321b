// The whole self-check tour, headless and fast-forward, for a few seeds; its short runs; and the
// game faults it must catch.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "game/cheese.h"
#include "game/hud.h"
#include "game/main_probe.h"
#include "game/mouse.h"
#include "tests/game/tour_fixture.h"

namespace {

using tour_test::TourOptions;
using tour_test::TourRig;

// Runs the self-check tour from start to end and judges it by what it leaves behind: exit code,
// output lines, log file, captured pictures and profile. The helpers here read those results from
// a finished rig, so run() has to come first. Full and short runs must pass, while the fault cases
// swap in a TourAccess that misbehaves, or empty the mice holder, and must fail with a given line.
std::vector<std::string> shot_names(TourRig& rig) {
  std::vector<std::string> out;
  // 14 is the length of "AUTOTEST shot ", so only the picture's name is left.
  for (const auto& l : rig.out_matching("AUTOTEST shot ")) out.push_back(l.substr(14));
  return out;
}

// Standard output's tour lines, the slam diagnostics left out: what the log file must hold.
std::vector<std::string> logged_lines(TourRig& rig) {
  std::vector<std::string> out;
  for (const auto& l : rig.out_lines())
    if (l.rfind("AUTOTEST ", 0) == 0 && l.rfind("AUTOTEST impact ", 0) != 0) out.push_back(l);
  return out;
}

// Call it after run() has returned true. It also holds the log to standard output, so a line
// written to only one of them fails a tour whose checks all passed.
void expect_passed(TourRig& rig) {
  EXPECT_EQ(rig.host.quit_code, 0);
  EXPECT_EQ(rig.out_matching("FAIL"), std::vector<std::string>{});
  // Guards the back() below, which is undefined on an empty log. In a helper this assertion leaves
  // only the helper, and the calling test goes on.
  ASSERT_FALSE(rig.log_file().empty());
  EXPECT_EQ(rig.log_file().back(), "AUTOTEST DONE fails=0");
  EXPECT_EQ(rig.log_file(), logged_lines(rig));
  EXPECT_EQ(rig.err_lines(), std::vector<std::string>{});
}

class WholeTour : public testing::TestWithParam<uint64_t> {};

TEST_P(WholeTour, PassesEveryCheckAndTakesEveryShotOnce) {
  // A picture of an earlier tour must not stand in for this one's.
  TourOptions o;
  o.seed = GetParam();
  o.prepare = [](const std::string& dir) {
    // The folder has to exist first, as opening a stream does not create it.
    std::filesystem::create_directories(dir + "/renders/game");
    std::ofstream(dir + "/renders/game/05_slam.png") << "an old picture";
  };
  TourRig rig(o);
  ASSERT_TRUE(rig.run()) << "the tour never ended";
  expect_passed(rig);
  // In the order the tour takes them, which is not that of their numbers: 11 comes between 06 and
  // 07, and 10 is last.
  const std::vector<std::string> shots = {
      "01_menu",     "02_menu_demo",     "03_eating",  "04_cheese_closeup", "05_slam",
      "06_cards",    "11_menu_continue", "07_pause",   "08_king",           "09_game_over",
      "09b_revived", "12_achievements",  "13_leaders", "10_menu_lang"};
  EXPECT_EQ(shot_names(rig), shots);
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(rig.host.captured.size(), shots.size());
  for (size_t i = 0; i < shots.size(); ++i)
    EXPECT_EQ(rig.host.captured[i].path, rig.dir + "/renders/game/" + shots[i] + ".png");
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  // The file planted before the run is plain text and cannot be read as a PNG, so a successful
  // read proves it was replaced.
  EXPECT_TRUE(eng::read_png(rig.dir + "/renders/game/05_slam.png", w, h, px))
      << "the old file was left in place of the new shot";
  // Under --autotest the profile file is never written.
  EXPECT_FALSE(std::filesystem::exists(rig.dir + "/profile.cfg"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeTour, testing::Values(1, 2, 3));

// The flip of the language at the end is the tour's, not the player's: it is not saved.
TEST(WholeTour, UnderTourWritesTheProfileButNotTheLanguageFlip) {
  TourOptions o;
  o.args = {"--tour", "--offline"};
  TourRig rig(o);
  ASSERT_TRUE(rig.run());
  expect_passed(rig);
  game::Game reread;
  // The path must be set before load_save(), so that the tour's own profile is read.
  reread.save_path = rig.dir + "/profile.cfg";
  reread.load_save();
  // The profile is read back by a fresh Game, so these values come from the file and not from the
  // tour's memory. The run must be empty, as no unfinished game may stay behind to be continued.
  EXPECT_EQ(reread.games_played, 2);
  EXPECT_GT(reread.best_score, 0);
  EXPECT_TRUE(reread.run.empty());
  EXPECT_EQ(reread.lang, "en");
}

struct ShortRun {
  const char* option;
  // Exact counts: adding a check or a shot to one of these modes means changing its row below.
  size_t checks, shots;
  const char* first_line;  // "" for none expected
};

class ShortRuns : public testing::TestWithParam<ShortRun> {};

TEST_P(ShortRuns, LogWhatTheirModeLogsAndEnd) {
  const ShortRun& c = GetParam();
  TourOptions o;
  o.args = {"--autotest", c.option};
  TourRig rig(o);
  ASSERT_TRUE(rig.run(120));
  expect_passed(rig);
  std::vector<std::string> log = rig.log_file();
  size_t checks = std::count_if(log.begin(), log.end(), [](const std::string& l) {
    // The three spaces are part of the prefix, which pads "ok" to line up with "FAIL".
    return l.rfind("AUTOTEST ok   ", 0) == 0;
  });
  EXPECT_EQ(checks, c.checks);
  EXPECT_EQ(shot_names(rig).size(), c.shots);
  if (*c.first_line) {
    // The DONE line is in every log, so more than one line is needed for the mode to have logged
    // something itself.
    ASSERT_GT(log.size(), 1u);
    EXPECT_EQ(log[0].rfind(c.first_line, 0), 0u) << log[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ShortRuns,
                         testing::Values(ShortRun{"--shots-only", 2, 4, "AUTOTEST shot 01_menu"},
                                         ShortRun{"--dbg", 0, 0, "AUTOTEST t=0.0 gs=1 "},
                                         ShortRun{"--dbg2", 0, 0, ""},
                                         ShortRun{"--dbg3", 0, 0, "AUTOTEST stats {"}));

TEST(ShortRuns, DbgLogsEighteenLinesAndDbg3KillsWithImpactsOnStandardOutputOnly) {
  {
    // The inner block ends the first rig before the second tour is built.
    TourOptions o;
    o.args = {"--autotest", "--dbg"};
    TourRig rig(o);
    ASSERT_TRUE(rig.run(60));
    // One line each half second from 0.0 makes the eighteenth fall at 17 * 0.5 = 8.5, the time
    // looked for next.
    EXPECT_EQ(rig.out_matching("AUTOTEST t=").size(), 18u);
    EXPECT_EQ(rig.out_matching("AUTOTEST t=8.5 ").size(), 1u);
  }
  TourOptions o;
  o.args = {"--autotest", "--dbg3"};
  TourRig rig(o);
  ASSERT_TRUE(rig.run(60));
  EXPECT_FALSE(rig.out_matching("AUTOTEST impact (").empty());
  std::vector<std::string> stats = rig.out_matching("AUTOTEST stats ");
  ASSERT_EQ(stats.size(), 1u);
  // 15 is the length of "AUTOTEST stats ". With exceptions turned off, bad text gives a value that
  // is not an object, which the next line reports together with the text.
  eng::Json j = eng::Json::parse(stats[0].substr(15), nullptr, false);
  ASSERT_TRUE(j.is_object()) << stats[0];
  EXPECT_GT(j.value("kills", 0), 0) << stats[0];
  // If the keys were sorted, "kills" would come before "slams".
  EXPECT_EQ(j.begin().key(), "slams");  // the statistics' own order
}

// ---------------------------------------------------------------- faults it must catch

// Going to the menu leaves the run as it was last saved.
class MenuWithoutSaving : public game::TourAccess {
 public:
  using TourAccess::TourAccess;
  void to_menu() override {
    // The state is changed before the real call, which then finds the game already in the menu and
    // writes no run. The other way round, the run would have been saved by then.
    game::MainProbe(main()).stage().gs = game::GS::MENU;
    TourAccess::to_menu();
  }
};

// The free revive is given but never counted.
class ReviveNeverUsedUp : public game::TourAccess {
 public:
  using TourAccess::TourAccess;
  void on_revive_pressed() override {
    // The real press comes first, so the revive is given and counted, and then the count is wiped.
    // The second game over therefore offers it again.
    TourAccess::on_revive_pressed();
    game::MainProbe(main()).run().revives = 0;
  }
};

// The hard-hat mouse the tour brings in is caught at once (a trap or a slam may do that): it is
// gone, not a freed pointer, when its checks come.
class HardHatCaughtAtOnce : public game::TourAccess {
 public:
  using TourAccess::TourAccess;
  game::Mouse* spawn(game::Kind kind, double angle) override {
    // The real spawn still runs and its pointer is returned, so the tour goes on as if its mouse
    // were alive; other kinds are left alone.
    game::Mouse* m = TourAccess::spawn(kind, angle);
    if (kind == game::Kind::HELMET) m->trap_kill();
    return m;
  }
};

struct Fault {
  const char* name;
  // Builds the faulty access around the rig's Main; null where the fault is made from outside,
  // through attract_off.
  std::function<std::unique_ptr<game::TourAccess>(game::Main&)> access;
  bool attract_off;
  const char* fail_line;
};

class Faults : public testing::TestWithParam<Fault> {};

TEST_P(Faults, EndTheTourWithExitCodeOneAndSayWhatWasSeen) {
  const Fault& f = GetParam();
  TourOptions o;
  o.access = f.access;
  TourRig rig(o);
  if (f.attract_off) {
    // Empties the holder on each frame spent in the menu, so mice may be spawned there but are not
    // left to be found. Outside the menu the game plays on untouched.
    rig.each_frame = [&rig] {
      if (rig.main->state() != game::GS::MENU) return;
      eng::Node3D* holder = game::MainProbe(*rig.main).stage().mice_node;
      while (holder->child_count() > 0) holder->detach_child(holder->child(0));
    };
  }
  ASSERT_TRUE(rig.run());
  EXPECT_EQ(rig.host.quit_code, 1);
  // The whole line is matched, and once only: the tour must name the fault, say what it saw, and
  // not repeat itself.
  EXPECT_EQ(rig.out_matching(f.fail_line).size(), 1u) << "no line: " << f.fail_line;
  ASSERT_FALSE(rig.log_file().empty());
  // No exact count is asked for, since one fault may trip later checks too.
  EXPECT_NE(rig.log_file().back(), "AUTOTEST DONE fails=0");
  EXPECT_EQ(rig.log_file(), logged_lines(rig));
}

INSTANTIATE_TEST_SUITE_P(
    Game, Faults,
    testing::Values(
        Fault{"AttractModeOff", nullptr, true,
              "AUTOTEST FAIL attract mode spawns mice \xE2\x80\x94 expected a mouse in the mice "
              "holder, saw none"},
        Fault{"MenuWithoutSaving",
              [](game::Main& m) { return std::make_unique<MenuWithoutSaving>(m); }, false,
              "AUTOTEST FAIL run saved on the way to the menu \xE2\x80\x94 expected a run at wave "
              "2 written on the way, saw a saved run at wave 2, 0 writes on the way"},
        Fault{"ReviveNeverUsedUp",
              [](game::Main& m) { return std::make_unique<ReviveNeverUsedUp>(m); }, false,
              "AUTOTEST FAIL second game over: free revive used up \xE2\x80\x94 expected gs OVER "
              "with no revive offered, saw gs OVER, revive \"free\""},
        Fault{"HardHatMouseGoneBeforeItsCheck",
              [](game::Main& m) { return std::make_unique<HardHatCaughtAtOnce>(m); }, false,
              "AUTOTEST FAIL hard-hat mouse loses its helmet first \xE2\x80\x94 expected "
              "\"helmet\", saw mouse gone"}),
    [](const testing::TestParamInfo<Fault>& i) { return std::string(i.param.name); });

}  // namespace
