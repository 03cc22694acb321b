// The tour driver's own rules, each with a small script of the test's: its lines, log file and
// exit code, the screenshot names and timing, its clock across a pause, what happens when a file
// cannot be written or the window stops drawing, and the automatic player's choice.
#include <gtest/gtest.h>

#include <fstream>

#include "game/cheese.h"
#include "game/main_probe.h"
#include "game/mouse.h"
#include "game/slipper.h"
#include "tests/game/tour_fixture.h"

namespace {

using game::Autotest;
using tour_test::TourOptions;
using tour_test::TourRig;

// A script that holds the tour open, so the test drives the game itself.
eng::Task hold_open(Autotest& t) {
  // Far longer than any test runs, so the script never ends by itself and the rig is torn down
  // with it still waiting.
  co_await t.wait(1e9);
}

struct Outcome {
  int failures;
  int exit_code;
  std::vector<std::string> lines;
};

class Checks : public testing::TestWithParam<Outcome> {};

TEST_P(Checks, PrefixTheLinesWriteTheLogAndSetTheExitCode) {
  const Outcome& c = GetParam();
  TourOptions o;
  // The coroutine reads n from the lambda object, not from its own frame, so that object must live
  // until the script has ended.
  o.script = [n = c.failures](Autotest& t) -> eng::Task {
    t.check(true, "first");
    // The last two arguments are what was expected and what was seen: they come out as "expected
    // wave 2, saw wave 1 (gs CARDS)". The passing check above has neither, and its line ends at
    // the name.
    for (int i = 0; i < n; ++i) t.check(false, "second", "wave 2", "wave 1 (gs CARDS)");
    // With no co_await in the body, this statement is what makes the lambda a coroutine.
    co_return;
  };
  TourRig rig(o);
  ASSERT_TRUE(rig.run(1));
  EXPECT_EQ(rig.host.quit_code, c.exit_code);
  EXPECT_EQ(rig.out_lines(), c.lines);
  // The log must match standard output line for line.
  EXPECT_EQ(rig.log_file(), c.lines);
  EXPECT_EQ(rig.tour->fails, c.failures);
}

// The escaped bytes are the UTF-8 form of the dash in a failure line. A hex escape swallows any
// hex digits that follow it, so the space after it must stay.
INSTANTIATE_TEST_SUITE_P(
    Driver, Checks,
    testing::Values(Outcome{0, 0, {"AUTOTEST ok   first", "AUTOTEST DONE fails=0"}},
                    Outcome{1,
                            1,
                            {"AUTOTEST ok   first",
                             "AUTOTEST FAIL second \xE2\x80\x94 expected wave 2, saw wave 1 (gs "
                             "CARDS)",
                             "AUTOTEST DONE fails=1"}}));

TEST(Driver, ReplacesAnOlderLogFile) {
  TourOptions o;
  o.prepare = [](const std::string& dir) {
    // Two old lines against the one new line expected: appending, or writing over the start
    // without emptying the file, would leave some of them behind.
    std::ofstream(dir + "/autotest.log") << "AUTOTEST a line\nAUTOTEST of an older run\n";
  };
  o.script = [](Autotest&) -> eng::Task { co_return; };
  TourRig rig(o);
  ASSERT_TRUE(rig.run(1));
  EXPECT_EQ(rig.log_file(), std::vector<std::string>{"AUTOTEST DONE fails=0"});
}

struct Naming {
  std::vector<std::string> args;
  const char* file;
};

class ShotNames : public testing::TestWithParam<Naming> {};

TEST_P(ShotNames, CarryTheSuffixInTheFileAndTheLine) {
  TourOptions o;
  o.args = GetParam().args;
  o.script = [](Autotest& t) -> eng::Task { co_await t.shot("01_menu"); };
  TourRig rig(o);
  ASSERT_TRUE(rig.run(1));
  std::string file = GetParam().file;
  EXPECT_EQ(rig.out_matching("AUTOTEST shot "), std::vector<std::string>{"AUTOTEST shot " + file});
  // Stops the test here if nothing was captured, since the next lines index the first entry.
  ASSERT_EQ(rig.host.captured.size(), 1u);
  EXPECT_EQ(rig.host.captured[0].path, rig.dir + "/renders/game/" + file + ".png");
  EXPECT_TRUE(std::filesystem::exists(rig.host.captured[0].path));
}

INSTANTIATE_TEST_SUITE_P(Driver, ShotNames,
                         testing::Values(Naming{{"--autotest"}, "01_menu"},
                                         Naming{{"--autotest", "--portrait"}, "01_menu_portrait"},
                                         Naming{{"--tour", "--portrait"}, "01_menu_portrait"}));

TEST(Driver, AShotSavesTheSecondFrameDrawnAfterTheCallAndGoesOnOnceSaved) {
  // Declared before the rig, because the script writes to them by reference while the rig runs it.
  uint64_t called_at = 0, resumed_at = 0;
  TourOptions o;
  o.script = [&](Autotest& t) -> eng::Task {
    called_at = t.tree()->frame();
    co_await t.shot("x");
    resumed_at = t.tree()->frame();
  };
  TourRig rig(o);
  ASSERT_TRUE(rig.run(1));
  ASSERT_EQ(rig.host.captured.size(), 1u);
  // With the call made in frame 10, the picture must be of frame 11 and the script must go on in
  // frame 12.
  EXPECT_EQ(rig.host.captured[0].frame, called_at + 1);
  EXPECT_EQ(resumed_at, called_at + 2);
}

TEST(Driver, WaitsRunOnTheTourClockWhilePaused) {
  double waited = -1;
  uint64_t frames = 0;
  TourOptions o;
  o.script = [&](Autotest& t) -> eng::Task {
    co_await eng::wait_frames(1);  // inside a frame, as the script's steps are
    t.tree()->set_paused(true);
    uint64_t from = t.tree()->frame();
    double t0 = t.game_time;
    // The wait is measured on game_time, which has to advance although the tree is paused.
    co_await t.wait(0.3);
    waited = t.game_time - t0;
    frames = t.tree()->frame() - from;
    // The wait must leave the pause as it found it, not lift it to make its clock run.
    EXPECT_TRUE(t.tree()->paused());
    t.tree()->set_paused(false);
  };
  TourRig rig(o);
  ASSERT_TRUE(rig.run(2)) << "a wait on a clock that stops while paused never ends";
  EXPECT_NEAR(waited, 0.3, 1e-6);
  // 0.3 s at 60 frames a second is 18 frames.
  EXPECT_EQ(frames, 18u);
}

TEST(Driver, AWindowThatStopsDrawingFailsTheShotAfterTenSecondsAndTheTourGoesOn) {
  TourOptions o;
  o.script = [](Autotest& t) -> eng::Task {
    co_await t.shot("x");
    t.L("after");
  };
  TourRig rig(o);
  // Set before the first frame, so the shot never sees one drawn.
  rig.host.drawing = false;
  // Twice the shot's limit, which leaves room for the tour to finish after it gives up.
  ASSERT_TRUE(rig.run(20));
  EXPECT_EQ(rig.host.quit_code, 1);
  EXPECT_EQ(
      rig.out_lines(),
      (std::vector<std::string>{
          "AUTOTEST FAIL shot x \xE2\x80\x94 expected a frame drawn within 10 s, saw none drawn",
          "AUTOTEST after", "AUTOTEST DONE fails=1"}));
  // The host's clock stands at about 10 s when the tour is over: the shot waited its full limit,
  // and the steps after it added next to nothing.
  EXPECT_NEAR(rig.host.real, 10.0, 0.1);
}

// The tour runs on when its files cannot be written; one line on standard error says which and
// why, and the exit code is 1 though every check passed.
struct Unwritable {
  const char* name;
  // Puts an obstacle in the test folder before the tour starts; null where writes_fail makes the
  // host refuse the write instead.
  std::function<void(const std::string& dir)> prepare;
  bool writes_fail;
  const char* err_start;  // after the test folder
  // Looked for anywhere in the line, as the system's full wording of an error differs between
  // platforms.
  const char* reason;
};

class Unwritables : public testing::TestWithParam<Unwritable> {};

TEST_P(Unwritables, AreNamedOnStandardErrorAndEndWithCodeOne) {
  const Unwritable& c = GetParam();
  TourOptions o;
  o.prepare = c.prepare;
  o.script = [](Autotest& t) -> eng::Task {
    co_await t.shot("x");
    t.check(true, "went on");
  };
  TourRig rig(o);
  rig.host.fail_writes = c.writes_fail;
  ASSERT_TRUE(rig.run(1));
  EXPECT_EQ(rig.host.quit_code, 1);
  // The shot and the check are logged as usual, and DONE counts failed checks only, so fails=0
  // stands beside exit code 1.
  EXPECT_EQ(rig.out_lines(), (std::vector<std::string>{"AUTOTEST shot x", "AUTOTEST ok   went on",
                                                       "AUTOTEST DONE fails=0"}));
  std::vector<std::string> err = rig.err_lines();
  // One line for each obstacle, however many writes it spoils.
  ASSERT_EQ(err.size(), 1u);
  std::string start = "autotest: cannot write " + rig.dir + c.err_start;
  EXPECT_EQ(err[0].rfind(start, 0), 0u) << err[0];
  EXPECT_NE(err[0].find(c.reason), std::string::npos) << err[0];
}

INSTANTIATE_TEST_SUITE_P(Driver, Unwritables,
                         testing::Values(Unwritable{"AFileNamedRenders",
                                                    [](const std::string& dir) {
                                                      // A plain file with the folder's name, so
                                                      // renders/game cannot be created below it.
                                                      std::ofstream(dir + "/renders") << "x";
                                                    },
                                                    false, "/renders/game: ", "directory"},
                                         Unwritable{"AScreenshotThatCannotBeSaved", nullptr, true,
                                                    "/renders/game/x.png: ", "the disk is full"},
                                         Unwritable{"TheLogFile",
                                                    [](const std::string& dir) {
                                                      // A folder with the log's name cannot be opened as a
                                                      // file for writing.
                                                      std::filesystem::create_directories(
                                                          dir + "/autotest.log");
                                                    },
                                                    false, "/autotest.log: ", "directory"}),
                         [](const testing::TestParamInfo<Unwritable>& i) {
                           // The test framework needs these names to be unique and made of
                           // letters, digits or underscores, so a new case must not have spaces in
                           // its name.
                           return std::string(i.param.name);
                         });

// ---------------------------------------------------------------- the automatic player

struct Placed {
  game::Kind kind;
  eng::Vec3 at;
  bool hopping;
  double speed;
};

struct Choice {
  const char* name;
  std::vector<Placed> mice;
  // The greatest distance from the table's centre at which a mouse may be slammed; 99 sets no
  // limit in practice.
  double target_r;
  bool slipper_busy;
  double cooldown;
  int slammed;  // which mouse is slammed (its lead point); -1 for none
};

class AutomaticPlayer : public testing::TestWithParam<Choice> {};

TEST_P(AutomaticPlayer, SlamsTheLandedMouseNearestTheCentreWhereItWillBe) {
  const Choice& c = GetParam();
  TourOptions o;
  o.script = hold_open;
  TourRig rig(o);
  game::MainProbe probe(*rig.main);
  rig.main->start_game();
  // Empties the wave's queue, so the mice placed below are the only ones to choose from. It must
  // follow start_game(), which sets up the run.
  probe.waves().to_spawn.clear();
  std::vector<game::Mouse*> mice;
  for (const Placed& p : c.mice) {
    game::Mouse* m = probe.waves().spawn(p.kind, 0.0);
    // Set by hand, because the choice depends on whether the mouse has landed.
    m->state = p.hopping ? game::Mouse::S::HOP : game::Mouse::S::RUN;
    m->set_position({p.at.x, game::World::ground_y(p.at.x, p.at.z), p.at.z});
    m->heading = 0.7;
    m->speed = p.speed;
    mice.push_back(m);
  }
  game::Slipper& slipper = *probe.stage().slipper;
  if (c.slipper_busy) slipper.state = game::Slipper::S::UP;
  Autotest& tour = *rig.tour;
  tour.ai_on = true;
  tour.ai_target_r = c.target_r;
  tour.ai_t = 0.01;  // runs out within this frame
  probe.slams().cooldown = c.cooldown;
  // The slam is read from the run's statistics as a difference, so any count already there does
  // not matter.
  int slams_before = int(probe.run().stats[game::Stat::SLAMS]);
  // The tour's own turn of a frame, with the mice where they were put.
  tour.update(TourRig::DT);
  int slams = int(probe.run().stats[game::Stat::SLAMS]) - slams_before;
  if (c.slammed < 0) {
    EXPECT_EQ(slams, 0);
    EXPECT_LE(tour.ai_t, 0.0) << "it looks again at the next frame";
    return;
  }
  ASSERT_EQ(slams, 1);
  // The pause starts again only after a slam; the cases without one leave the timer run out.
  EXPECT_DOUBLE_EQ(tour.ai_t, Autotest::AI_PAUSE);
  game::Mouse* m = mice[size_t(c.slammed)];
  // The update was called directly and the tree not stepped, so the mouse still stands where the
  // choice was made. A mouse at speed 0 gives its own position, and one at speed 3 a point 3 *
  // AI_LEAD ahead of it.
  eng::Vec3 lead = m->position() + m->fwd() * (m->speed * Autotest::AI_LEAD);
  EXPECT_NEAR(slipper._slam_to.x, lead.x, 0.02);
  EXPECT_NEAR(slipper._slam_to.z, lead.z, 0.02);
}

// Distances are taken on the table plane. In Nearest they are about 2.24 and 1.41, so mouse 1 is
// hit. In HoppingSkipped the nearer one, at 1.12, is still in the air and is passed over.
// FirstOfEquals has 2.24 twice and keeps the earlier mouse. A target radius of 1.9 shuts out a
// mouse at 2.24.
INSTANTIATE_TEST_SUITE_P(
    Driver, AutomaticPlayer,
    testing::Values(
        Choice{"Nearest",
               {{game::Kind::GREY, {2, 0, 1}, false, 0}, {game::Kind::GREY, {1, 0, 1}, false, 0}},
               99,
               false,
               0,
               1},
        Choice{"HoppingSkipped",
               {{game::Kind::GREY, {0.5, 0, 1}, true, 0}, {game::Kind::GREY, {2, 0, 1}, false, 0}},
               99,
               false,
               0,
               1},
        Choice{"FirstOfEquals",
               {{game::Kind::GREY, {1, 0, 2}, false, 0}, {game::Kind::GREY, {-1, 0, 2}, false, 0}},
               99,
               false,
               0,
               0},
        Choice{"OutsideTargetRadius", {{game::Kind::GREY, {2, 0, 1}, false, 0}}, 1.9, false, 0, -1},
        Choice{"SlipperBusy", {{game::Kind::GREY, {1, 0, 1}, false, 0}}, 99, true, 0, -1},
        Choice{"CoolingDown", {{game::Kind::GREY, {1, 0, 1}, false, 0}}, 99, false, 0.1, -1},
        Choice{"OnlyHopping", {{game::Kind::GREY, {1, 0, 1}, true, 0}}, 99, false, 0, -1},
        Choice{
            "LeadsAFastMouse", {{game::Kind::RUNNER, {1.5, 0, 2}, false, 3.0}}, 99, false, 0, 0}),
    [](const testing::TestParamInfo<Choice>& i) { return std::string(i.param.name); });

}  // namespace
