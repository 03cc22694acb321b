/*
 * Plays the real game through a scripted tour, checks what it finds, takes screenshots and ends
 * the program with an exit code. Once the node is ready, ready() starts one coroutine that runs a
 * debug script or the stages of the full tour and then _finish(). Meanwhile update() moves
 * game_time on, which is the clock wait() measures, and lets the automatic player slam while ai_on
 * is set. A failed check is counted and the tour goes on. The stages share one game and must run
 * in their order, since each builds on the state the one before left.
 */
#include "game/autotest.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/gfx/camera.h"
#include "engine/io/files.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/cheese.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/hud_style.h"
#include "game/mouse.h"
#include "game/world.h"

namespace game {

namespace {

std::string printf_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats in two passes: the first only measures, the second writes into a string of exactly that
// size. A format error (negative n) gives an empty string.
std::string printf_text(const char* fmt, ...) {
  va_list args, again;
  va_start(args, fmt);
  // The first vsnprintf uses up args, so the second pass needs its own copy, taken before that.
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  // The size includes the terminator that vsnprintf writes; it falls on the string's own closing
  // null, so no text is cut off.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, again);
  va_end(again);
  return out;
}

std::string point_text(eng::Vec3 p) {
  return printf_text("(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
}

std::string screen_text(eng::Vec2 p) {
  return printf_text("(%.2f, %.2f)", p.x, p.y);
}

// A pick result as a map in its keys' order; an empty map for a ray that hits nothing.
std::string pick_text(const std::optional<PickResult>& p) {
  eng::Json j = eng::Json::object();
  if (p) {
    j["pos"] = point_text(p->pos);
    j["on"] = surface_name(p->on);
    j["ground"] = point_text(p->ground);
  }
  return j.dump();
}

// Looks the name up by the enum's value, so the list must stay in the order of GS and gain an
// entry with every new state.
const char* gs_name(GS gs) {
  static const char* const NAMES[] = {"MENU", "PLAY", "CARDS", "OVER"};
  return NAMES[int(gs)];
}

std::string in_quotes(const std::string& s) {
  return "\"" + s + "\"";
}

// The saved run's wave; -1 when there is no run or it has none.
int64_t saved_wave(const eng::Json& run) {
  if (!run.is_object()) return -1;
  auto it = run.find("wave");
  // A wave that is present but not stored as an integer counts as missing too.
  return it != run.end() && it->is_number_integer() ? it->get<int64_t>() : -1;
}

// An empty object means no run, just as a value that is not an object does.
bool has_run(const eng::Json& run) {
  return run.is_object() && !run.empty();
}

std::string run_text(const eng::Json& run) {
  if (!has_run(run)) return "no saved run";
  return printf_text("a saved run at wave %lld", (long long)saved_wave(run));
}

// Whether n or a descendant is a label reading text.
bool shows_label(const eng::Node* n, const std::string& text) {
  // Depth first, stopping at the first match. The text must be equal to the whole label, case
  // included, which is why cards_stage() passes an upper-case title.
  if (auto* l = dynamic_cast<const eng::Label*>(n); l && l->text == text) return true;
  for (size_t i = 0; i < n->child_count(); ++i)
    if (shows_label(n->child(i), text)) return true;
  return false;
}

// A null control counts as hidden, so a check on a control that was never made reports "hidden"
// instead of crashing.
bool shown(const eng::Control* c) {
  return c && c->visible_in_tree();
}

std::string shown_text(const eng::Control* c) {
  return shown(c) ? "shown" : "hidden";
}

}  // namespace

// Both outputs go under the folder the program was started in; if that cannot be read, the paths
// become relative ones from ".".
TourSetup project_tour_setup() {
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) here = ".";
  TourSetup s;
  s.out_dir = (here / "renders" / "game").string();
  s.log_path = (here / "autotest.log").string();
  return s;
}

Autotest::Autotest(std::unique_ptr<TourAccess> access, TourHost& host, TourSetup setup)
    : eng::Node("autotest"), game_(std::move(access)), host_(host), setup_(std::move(setup)) {
  out_dir = setup_.out_dir;
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  // The second test reuses ec. When it is still clear here, the path exists but is something other
  // than a folder, hence the fallback text.
  if (ec || !std::filesystem::is_directory(out_dir, ec)) {
    report_io(out_dir, ec ? ec.message() : "not a folder");
    out_dir_ok_ = false;
  }
  suffix = flag("portrait") ? "_portrait" : "";
  // Keeps update(), and so game_time, running while the game is paused. Without it the wait inside
  // the pause check of saved_run_stage() would never end.
  process_mode = eng::ProcessMode::ALWAYS;
}

// The node owns the TourAccess made here but holds the host by reference only, so the host must
// outlive it.
std::unique_ptr<eng::Node> Autotest::make(Main& main, TourHost& host) {
  return std::make_unique<Autotest>(std::make_unique<TourAccess>(main), host, project_tour_setup());
}

bool Autotest::flag(const char* name) const {
  return game_->game().flag(name);
}

void Autotest::ready() {
  start_task(run_script());
}

// ---------------------------------------------------------------- the driver

void Autotest::L(const std::string& s) {
  std::string line = "AUTOTEST " + s;
  std::fprintf(setup_.out, "%s\n", line.c_str());
  // Flushed line by line, so that the output up to a crash or a hang is not lost. The copy in
  // log_lines becomes the log file in _finish().
  std::fflush(setup_.out);
  log_lines.push_back(std::move(line));
}

// Returns cond and never stops the tour. Callers build all the texts before the call, whether the
// check passes or not, so those expressions must be valid in both cases. A failure reads like:
// FAIL wave 2 started, expected wave 2, saw wave 1 (gs CARDS).
bool Autotest::check(bool cond, const std::string& what, const std::string& expected,
                     const std::string& seen) {
  if (cond) {
    L("ok   " + what);
    return true;
  }
  ++fails;
  std::string line = "FAIL " + what;
  if (!expected.empty()) line += " \xE2\x80\x94 expected " + expected + ", saw " + seen;
  L(line);
  return false;
}

eng::Task Autotest::wait(double t) {
  // Ends on the first frame at or after the due time. The small tolerance in the loop absorbs
  // rounding: ten frames of 0.1 add up to 0.9999999999999999, and wait(1) would otherwise take an
  // eleventh.
  double until = game_time + t;
  while (game_time < until - 1e-9) co_await eng::wait_frames(1);
}

eng::Task Autotest::shot(std::string name) {
  std::string file = name + suffix;
  std::string path = out_dir + "/" + file + ".png";
  struct Outcome {
    bool done = false, ok = false;
    std::string why;
  };
  // Shared with the capture callback, because the loop may give up on a stall and end this
  // coroutine while a capture is still pending; the callback must not write into a frame that is
  // gone.
  auto outcome = std::make_shared<Outcome>();
  const uint64_t at_call = host_.frames_drawn();
  uint64_t drawn = at_call;
  // The stall limit uses real time and starts again with each drawn frame, so a slow renderer
  // passes and only one that stops drawing fails.
  double last_drawn_at = host_.real_seconds();
  bool asked = false;
  while (!outcome->done) {
    co_await eng::wait_frames(1);
    if (host_.frames_drawn() != drawn) {
      drawn = host_.frames_drawn();
      last_drawn_at = host_.real_seconds();
    } else if (host_.real_seconds() - last_drawn_at > SHOT_STALL_SECS) {
      // A stall counts as a failed check, while a file that cannot be written only sets
      // io_failed_. Either way the exit code is 1.
      check(false, "shot " + file, "a frame drawn within 10 s", "none drawn");
      co_return;
    }
    // The frame of the call was the first drawn after it; the one drawn now is the second.
    if (!asked && drawn >= at_call + 1) {
      // The capture is asked for once; the loop then goes on only to wait for its callback, still
      // under the stall limit.
      asked = true;
      host_.capture(path, [outcome](bool ok, const std::string& why) {
        outcome->done = true;
        outcome->ok = ok;
        outcome->why = why;
      });
    }
  }
  L("shot " + file);
  // A folder that could not be made was reported once already.
  if (!outcome->ok && out_dir_ok_) report_io(path, outcome->why);
  if (!outcome->ok) io_failed_ = true;
}

void Autotest::report_io(const std::string& path, const std::string& why) {
  std::fprintf(setup_.err, "autotest: cannot write %s: %s\n", path.c_str(), why.c_str());
  std::fflush(setup_.err);
  // Not added to fails, so a run may log "DONE fails=0" and still exit with 1.
  io_failed_ = true;
}

void Autotest::_finish() {
  // Only the first call counts, so the log is written and the host told to quit once.
  if (finished_) return;
  finished_ = true;
  ai_on = false;
  // Logged before the text is put together, so that the file has this line as well.
  L(printf_text("DONE fails=%d", fails));
  std::string text;
  for (const auto& line : log_lines) text += line + "\n";
  // Cleared so that a leftover error from some earlier call is not given as the reason for this
  // write.
  errno = 0;
  if (!eng::write_file_atomic(setup_.log_path, text, eng::FileAccess::EVERYONE))
    report_io(setup_.log_path, errno ? std::strerror(errno) : "cannot be written");
  // Worked out after the log is written, since a failure there must also make the run fail.
  exit_code_ = fails > 0 || io_failed_ ? 1 : 0;
  host_.quit(exit_code_);
}

void Autotest::update(double dt) {
  game_time += dt;
  play_automatically(dt);
}

void Autotest::play_automatically(double dt) {
  TourAccess& g = *game_;
  // Time outside play or during a pause does not count towards ai_t.
  if (!ai_on || g.gs() != GS::PLAY || g.paused()) return;
  ai_t -= dt;
  if (ai_t > 0) return;
  Mouse* target = nullptr;
  // Also the outer limit of the search: a mouse 99 or more from the centre is not picked. The
  // nearest to the centre wins, as that is where the cheese stands.
  double best = 99;
  for (Mouse* m : g.alive_mice()) {
    if (TourAccess::hopping(*m)) continue;
    eng::Vec3 p = TourAccess::position(*m);
    double d = std::hypot(p.x, p.z);
    if (d < best) {
      best = d;
      target = m;
    }
  }
  // Returning here leaves ai_t at or below zero, so the search is repeated on the next frame. The
  // pause of AI_PAUSE starts only after a click.
  if (!target || best >= ai_target_r || g.slipper_busy() || g.cooldown() > 0) return;
  // click() takes a screen point, so the spot ahead of the mouse is first turned into one through
  // the current camera.
  g.click(g.camera().unproject_position(TourAccess::lead_point(*target, AI_LEAD)));
  ai_t = AI_PAUSE;
}

// ---------------------------------------------------------------- the script

eng::Task Autotest::run_script() {
  // The first match wins: a script given in the setup replaces everything else, then dbg3, dbg2
  // and dbg, and the full tour runs when none is set.
  if (setup_.script)
    co_await setup_.script(*this);
  else if (flag("dbg3"))
    co_await dbg3();
  else if (flag("dbg2"))
    co_await dbg2();
  else if (flag("dbg"))
    co_await dbg();
  else
    co_await full_tour();
  // Every branch comes back here, including a tour cut short by shots-only, so the log and the
  // exit code are always produced.
  _finish();
}

// The automatic player at work for 25 s; main prints each landing.
eng::Task Autotest::dbg3() {
  game_->start_game();
  ai_on = true;
  ai_target_r = 99;
  co_await wait(25);
  L("stats " + game_->stats().dump());
}

// What the camera's pick makes of each mouse's screen point.
eng::Task Autotest::dbg2() {
  TourAccess& g = *game_;
  g.start_game();
  co_await wait(8);
  // There is no co_await inside the loop, so no frame passes and the mouse pointers stay good
  // until it ends.
  for (Mouse* m : g.alive_mice()) {
    eng::Vec3 p = TourAccess::position(*m);
    eng::Vec2 s = g.camera().unproject_position(p);
    L(printf_text("mouse %s st=%d pos=%s screen=%s pick=%s", TourAccess::kind_name(*m).c_str(),
                  TourAccess::state_number(*m), point_text(p).c_str(), screen_text(s).c_str(),
                  pick_text(g.world().pick(s)).c_str()));
  }
}

// The mice and the spawning every half second. The first line is labelled t=0.0 though it is
// taken half a second in, as the lines have always read.
eng::Task Autotest::dbg() {
  TourAccess& g = *game_;
  g.start_game();
  // Eighteen samples half a second apart cover 9 s: the labels run from 0.0 to 8.5 for samples
  // taken at 0.5 to 9.0.
  for (int i = 0; i < 18; ++i) {
    co_await wait(0.5);
    std::string mice;
    for (Mouse* m : g.mice_in_holder()) {
      eng::Vec3 p = TourAccess::position(*m);
      mice += printf_text("[%s st=%d p=(%.2f,%.2f,%.2f)] ", TourAccess::kind_name(*m).c_str(),
                          TourAccess::state_number(*m), p.x, p.y, p.z);
    }
    L(printf_text("t=%.1f gs=%d spawn_t=%.2f left=%d hp=%.1f %s", i * 0.5, int(g.gs()), g.spawn_t(),
                  int(g.to_spawn().size()), g.cheese().hp, mice.c_str()));
  }
}

eng::Task Autotest::full_tour() {
  co_await menu_stage();
  if (flag("shots-only")) {
    co_await shots_only_stage();
    co_return;
  }
  // Changing the order breaks later checks: the cards need wave 1 cleared, the saved run needs the
  // trap and wave 2 from the cards, and the pages come last because they leave the game and switch
  // its language.
  co_await first_wave_stage();
  co_await cards_stage();
  co_await saved_run_stage();
  co_await boss_stage();
  co_await kinds_stage();
  co_await game_over_stage();
  co_await pages_stage();
}

eng::Task Autotest::menu_stage() {
  TourAccess& g = *game_;
  co_await wait(1.2);
  co_await shot("01_menu");
  check(g.gs() == GS::MENU, "title screen shown", "gs MENU", printf_text("gs %s", gs_name(g.gs())));
  co_await wait(2.5);
  check(!g.mice_in_holder().empty(), "attract mode spawns mice", "a mouse in the mice holder",
        "none");
  co_await shot("02_menu_demo");
}

// The cards shown over a running wave, then hidden.
eng::Task Autotest::shots_only_stage() {
  TourAccess& g = *game_;
  g.start_game();
  co_await wait(9);
  co_await shot("03_wave1");
  g.hud().show_cards(g.upgrade_options());
  co_await wait(0.5);
  co_await shot("05_cards");
  g.hud().hide_cards();
}

eng::Task Autotest::first_wave_stage() {
  TourAccess& g = *game_;
  g.start_game();
  check(g.gs() == GS::PLAY && g.wave() == 1, "game started at wave 1", "gs PLAY at wave 1",
        printf_text("gs %s at wave %lld", gs_name(g.gs()), (long long)g.wave()));
  co_await wait(1);
  check(shown(g.hud().top), "HUD visible", "the top bar shown", shown_text(g.hud().top));

  co_await wait(6.5);
  // Mice that came in on the table's long sides may still be on their way: a little longer
  // (bounded, polled like the loops below) rather than a failure of a game that is right.
  const double eat_wait_from = game_time;
  // Waits for both signs of eating, lost health and a bite, but gives up when play ends or
  // EAT_WAIT_SECS have passed; the checks below then report what is lacking.
  while ((g.cheese().hp >= 100 || g.cheese().bites.empty()) && g.gs() == GS::PLAY &&
         game_time - eat_wait_from < EAT_WAIT_SECS)
    co_await wait(0.25);
  double hp = g.cheese().hp;
  check(hp < 100, printf_text("mice ate some cheese (hp %.1f)", hp), "below 100",
        printf_text("%.1f", hp));
  size_t bites = g.cheese().bites.size();
  check(bites > 0, printf_text("bites appear in the cheese (%d)", int(bites)), "above 0", "0");
  co_await shot("03_eating");

  // The close-up: the kitchen would put its camera back every frame.
  g.world().updating = false;
  g.camera().look_at_from({1.9, 1.9, 3.0}, {0, 0.35, 0}, {0, 1, 0});
  co_await wait(0.1);
  co_await shot("04_cheese_closeup");
  g.world().updating = true;

  // Left on for the stages that follow, until kinds_stage() turns it off. It does nothing while
  // the cards or the menu are up.
  ai_on = true;
  ai_target_r = 99;
  double began = game_time;
  bool slam_taken = false;
  // Ends when the wave is cleared, the cheese is lost or 60 s are over. Only the first of these
  // leaves gs at CARDS, which is checked below.
  while (g.gs() == GS::PLAY && game_time - began < 60) {
    co_await wait(0.25);
    if (g.kills() >= 2 && !slam_taken) {
      slam_taken = true;
      co_await shot("05_slam");
    }
  }
  check(g.slams() > 0, printf_text("slipper slams (%lld)", (long long)g.slams()), "above 0", "0");
  check(g.kills() > 0, printf_text("mice squashed (%lld)", (long long)g.kills()), "above 0", "0");
  check(g.score() > 0, printf_text("score counts (%lld)", (long long)g.score()), "above 0", "0");
  check(g.gs() == GS::CARDS, "wave 1 cleared -> upgrade cards", "gs CARDS",
        printf_text("gs %s, %d mice left to come", gs_name(g.gs()), int(g.to_spawn().size())));
  L(printf_text("fps %.1f", host_.fps()));
}

eng::Task Autotest::cards_stage() {
  TourAccess& g = *game_;
  Hud& hud = g.hud();
  co_await wait(2);
  co_await wait(0.8);
  check(shown(hud.cards_root), "upgrade cards shown", "the cards shown",
        printf_text("%s (gs %s)", shown_text(hud.cards_root).c_str(), gs_name(g.gs())));
  co_await shot("06_cards");

  // The card is found by its title in the current language, since the buttons are told apart here
  // only by the text they show.
  std::string title = upper_text(g.game().t("up_trap"));
  eng::Button* trap_card = nullptr;
  for (eng::Button* b : hud.card_buttons()) {
    if (shows_label(b, title)) {
      trap_card = b;
      break;
    }
  }
  if (trap_card) {
    // Sends the button's own signal, so the choice takes the same path as a player's press.
    trap_card->pressed.emit();
  } else {
    // The trap may not be among the cards offered. It is then granted directly, because the
    // saved-run checks rely on one trap, and the cards have to be hidden by hand.
    g.on_upgrade(Upgrade::TRAP);
    hud.hide_cards();
  }
  check(g.trap_count() == 1, "mousetrap placed", "1 trap",
        printf_text("%d traps", int(g.trap_count())));
  check(g.wave() == 2, "wave 2 started", "wave 2",
        printf_text("wave %lld (gs %s)", (long long)g.wave(), gs_name(g.gs())));
  check(g.game().has_ach(Ach::FIRST_SQUASH), "achievement: first squash", "first_squash held",
        "not held");
}

eng::Task Autotest::saved_run_stage() {
  TourAccess& g = *game_;
  Game& game = g.game();
  Hud& hud = g.hud();
  co_await wait(3);
  // Taken before leaving, for the checks after continuing. The score goes back to what it was when
  // the wave began, so points made since are dropped, while the cheese keeps the health it has
  // now.
  const int64_t start_score = g.wave_start_score();
  const double hp = g.cheese().hp;
  // Counting the writes shows that leaving for the menu saved the run; a run already stored at
  // wave 2 would not be proof.
  const int saves = g.run_saves();
  g.to_menu();
  bool saved = g.run_saves() > saves && has_run(game.run) && saved_wave(game.run) == 2;
  check(saved, "run saved on the way to the menu", "a run at wave 2 written on the way",
        printf_text("%s, %d writes on the way", run_text(game.run).c_str(), g.run_saves() - saves));
  std::string cont = game.t("continue");
  check(hud.play_btn->text == cont && shown(hud.new_btn), "menu offers CONTINUE",
        in_quotes(cont) + " and the new-game button",
        in_quotes(hud.play_btn->text) + ", new-game button " + shown_text(hud.new_btn));
  co_await wait(0.8);
  co_await shot("11_menu_continue");

  g.on_play();
  check(g.gs() == GS::PLAY && g.wave() == 2, "continued at wave 2", "gs PLAY at wave 2",
        printf_text("gs %s at wave %lld", gs_name(g.gs()), (long long)g.wave()));
  check(g.score() == start_score, printf_text("score restored (%lld)", (long long)g.score()),
        printf_text("%lld", (long long)start_score), printf_text("%lld", (long long)g.score()));
  check(g.trap_count() == 1 && g.upgrade_level(Upgrade::TRAP) == 1, "upgrades and trap restored",
        "1 trap at level 1",
        printf_text("%d traps at level %lld", int(g.trap_count()),
                    (long long)g.upgrade_level(Upgrade::TRAP)));
  check(std::abs(g.cheese().hp - hp) <= 0.01, printf_text("cheese restored (%.1f)", g.cheese().hp),
        printf_text("%.2f", hp), printf_text("%.2f", g.cheese().hp));

  // The upgrades raised by hand.
  g.set_upgrade_level(Upgrade::BIG, g.upgrade_level(Upgrade::BIG) + 1);
  g.set_slipper_radius(TourAccess::base_radius() * 1.2);
  g.set_upgrade_level(Upgrade::SHOCK, 1);
  g.set_upgrade_level(Upgrade::QUICK, 1);
  const double before = g.cheese().hp;
  g.cheese().repair(10);
  // Leaves 0.1 of slack and stops at full health: from 80 at least 89.9 is wanted, from 95 it is
  // 100.
  double want = std::min(100.0, before + 9.9);
  check(g.cheese().hp >= want, "fresh cheese repair", printf_text("at least %.1f", want),
        printf_text("%.1f", g.cheese().hp));

  g.set_paused(true);
  co_await wait(0.3);
  check(g.paused() && shown(hud.pause_panel), "pause", "paused with the pause panel shown",
        std::string(g.paused() ? "paused" : "running") + ", pause panel " +
            shown_text(hud.pause_panel));
  co_await shot("07_pause");
  g.set_paused(false);
  check(!g.paused(), "resume", "running", "paused");
}

eng::Task Autotest::boss_stage() {
  TourAccess& g = *game_;
  g.clear_to_spawn();
  // Wave 5 should start on an empty table, so the queue is emptied and the mice are freed, with a
  // short wait for them to go.
  for (Mouse* m : g.alive_mice()) m->queue_free();
  co_await wait(0.2);
  g.start_wave(5);
  bool king_coming = false;
  // Looked up straight after start_wave(), before any frame passes in which the king could leave
  // the queue for the table.
  for (const auto& e : g.to_spawn()) king_coming = king_coming || e.kind == Kind::KING;
  check(king_coming, "boss wave has the King Rat", "a king among the mice to come",
        printf_text("%d to come, no king", int(g.to_spawn().size())));

  // Smaller than the 3.2 used below, so the king can be photographed before he is slammed: at 3.0
  // from the centre he counts as shown, but the automatic player leaves him alone until he is
  // under 1.9.
  ai_target_r = 1.9;
  double began = game_time;
  bool king_taken = false;
  while (g.gs() == GS::PLAY && game_time - began < 40) {
    co_await wait(0.25);
    // After the picture the loop only lets the wave play on, until it ends or the 40 s are over.
    if (king_taken) continue;
    // Near the cheese; or sooner, when a mousetrap is about to catch it on its way.
    bool king_shown = false;
    for (Mouse* m : g.alive_mice()) {
      if (TourAccess::kind(*m) != Kind::KING || !TourAccess::running(*m)) continue;
      eng::Vec3 p = TourAccess::position(*m);
      bool near_trap = false;
      for (eng::Vec3 t : g.armed_traps()) near_trap = near_trap || plane_distance(p, t) < 1.0;
      king_shown = king_shown || std::hypot(p.x, p.z) < 3.2 || near_trap;
    }
    if (king_shown) {
      king_taken = true;
      co_await shot("08_king");
    }
  }
  check(king_taken, "King Rat appeared", "a running King Rat within 3.2 of the centre",
        "none seen");
}

eng::Task Autotest::kinds_stage() {
  TourAccess& g = *game_;
  // These checks hit the mice placed here by hand: the automatic player is held, or at a few
  // frames a second (software WebGL) its slam can reach the rat before the first check does.
  ai_on = false;
  // Weak handles: a trap or a slam may kill either, and a dead mouse removes itself.
  eng::Handle<Mouse> helmet = g.spawn(Kind::HELMET, 0.3);
  eng::Handle<Mouse> rat = g.spawn(Kind::RAT, 1.3);
  auto check_hit = [this](eng::Handle<Mouse>& m, const std::string& want, const char* what) {
    // A mouse killed by something else is a failed check, not a skipped one, and the handle must
    // not be followed then.
    if (!m.alive()) return check(false, what, in_quotes(want), "mouse gone");
    std::string got = TourAccess::hit(*m, TourAccess::position(*m));
    return check(got == want, what, in_quotes(want), in_quotes(got));
  };
  co_await wait(0.8);
  check_hit(helmet, "helmet", "hard-hat mouse loses its helmet first");
  co_await wait(0.8);
  // The same mouse is hit twice: the first hit gives "helmet", this one "kill". The rat is hit
  // once and must only be "hurt".
  check_hit(helmet, "kill", "then it can be squashed");
  check_hit(rat, "hurt", "fat rat survives the first hit");
  // These kills may have cleared the wave. The next stage needs mice in play to eat the cheese, so
  // the cards are skipped and wave 6 is started.
  if (g.gs() == GS::CARDS) {
    g.hud().hide_cards();
    g.start_wave(6);
  }
  L(printf_text("trap kills %lld", (long long)g.trap_kills()));
}

eng::Task Autotest::game_over_stage() {
  TourAccess& g = *game_;
  Game& game = g.game();
  Hud& hud = g.hud();
  ai_on = false;
  // Little health and at least eight mice to come let the cheese be eaten within the 60 s below.
  // With 7 in the queue eight more are added, making 15; with 8 or more none are.
  if (g.cheese().hp > 12) g.cheese().hp = 12;
  if (g.to_spawn().size() < 8)
    for (int i = 0; i < 8; ++i) g.add_to_spawn({Kind::GREY, rng_.randf() * eng::TAU, 0.2});
  double began = game_time;
  while (g.gs() != GS::OVER && game_time - began < 60) co_await wait(0.25);
  check(g.gs() == GS::OVER, "cheese eaten -> game over", "gs OVER",
        printf_text("gs %s, hp %.1f", gs_name(g.gs()), g.cheese().hp));

  co_await wait(2.6);
  co_await wait(0.8);
  check(shown(hud.over), "game-over panel", "the panel shown", shown_text(hud.over));
  check(!has_run(game.run), "run cleared when the cheese is eaten", "no saved run",
        run_text(game.run));
  check(g.revive_mode() == "free", "revive offered (no ads here: one free)", in_quotes("free"),
        in_quotes(g.revive_mode()));
  check(hud.revive_btn != nullptr, "revive button", "a revive button", "none");
  co_await shot("09_game_over");

  // Copied before the revive, as the check compares the game after it with these.
  const int64_t wave = g.wave(), score = g.score();
  g.on_revive_pressed();
  co_await wait(0.3);
  check(g.gs() == GS::PLAY && g.wave() == wave && g.score() == score,
        "revived: same wave and score",
        printf_text("gs PLAY at wave %lld with %lld", (long long)wave, (long long)score),
        printf_text("gs %s at wave %lld with %lld", gs_name(g.gs()), (long long)g.wave(),
                    (long long)g.score()));
  check(g.cheese().hp >= 99.9 && !g.cheese().gone, "revived: fresh cheese",
        "at least 99.9, standing",
        printf_text("%.1f, %s", g.cheese().hp, g.cheese().gone ? "gone" : "standing"));
  // The rule for this achievement is one revive in total, so the revive just made is enough.
  check(game.has_ach(Ach::SECOND_WIND), "achievement: second helping", "second_wind held",
        "not held");
  check(has_run(game.run), "revived run is saved again", "a saved run", run_text(game.run));
  co_await wait(1.5);
  co_await shot("09b_revived");

  // Ends the run by sending the cheese's signal directly instead of waiting for the mice to eat a
  // whole one again.
  g.cheese().eaten_out.emit();
  co_await wait(3);
  check(g.gs() == GS::OVER && g.revive_mode().empty(), "second game over: free revive used up",
        "gs OVER with no revive offered",
        printf_text("gs %s, revive %s", gs_name(g.gs()), in_quotes(g.revive_mode()).c_str()));
  // The button must not exist at all this time; a hidden one would fail.
  check(hud.revive_btn == nullptr, "no revive button the second time", "none", "a revive button");
}

eng::Task Autotest::pages_stage() {
  TourAccess& g = *game_;
  Game& game = g.game();
  Hud& hud = g.hud();
  g.to_menu();
  co_await wait(0.3);
  hud.show_achievements();
  co_await wait(0.6);
  co_await shot("12_achievements");
  hud.close_page();
  hud.show_leaders();
  co_await wait(2.5);
  co_await shot("13_leaders");
  hud.close_page();
  eng::Json held = eng::Json::array();
  for (const auto& id : game.ach_ids()) held.push_back(id);
  L("achievements " + held.dump());

  g.to_menu();
  // Any language other than English switches to English, so the picture always shows a different
  // one from the rest of the tour. The texts already on screen change only with refresh_texts().
  game.lang = game.lang == "en" ? "ru" : "en";
  hud.refresh_texts();
  co_await wait(0.6);
  co_await shot("10_menu_lang");
  L("stats " + g.stats().dump());
}

}  // namespace game
