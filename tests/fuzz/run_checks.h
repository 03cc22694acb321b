#pragma once
// The checks of the saved run's fuzz target, shared with the test that replays its seed inputs
// (tests/game/game_fuzz_corpus_test.cpp), so an input the fuzzer once broke stays a test in
// every build. The bytes are the run's JSON as the profile keeps it. Whatever they hold,
// reading must not crash or trip a sanitizer, what is read must lie in the reader's ranges and
// write back to itself, and the game continued from it (headless, a fixed step, clicks on the
// mice, the cheese and the table, cards and revives taken) must keep the run's rules frame by
// frame. Unlock times come from the active clock: set a fixed one.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/input.h"
#include "engine/core/rng.h"
#include "engine/core/scene_tree.h"
#include "engine/gfx/camera.h"
#include "engine/io/json.h"
#include "engine/ui/button.h"
#include "game/cheese.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/main.h"
#include "game/main_probe.h"
#include "game/mouse.h"
#include "game/run_snapshot.h"
#include "game/slipper.h"
#include "game/world.h"
#include "tests/fuzz/fuzz_check.h"

namespace fuzz {

using game::Main;
using game::RunSnapshot;

inline bool finite(double v) {
  return std::isfinite(v);
}
inline bool finite(eng::Vec3 v) {
  return finite(v.x) && finite(v.y) && finite(v.z);
}

inline void check_count(int64_t v, int64_t hi, const char* what) {
  FUZZ_CHECK(v >= 0 && v <= hi, what);
}

// The highest level of a stored upgrade id; any count for an id the game does not know.
inline int64_t limit_of(const std::string& id) {
  auto u = game::find_upgrade(id);
  return u ? game::upgrade_limit(*u) : RunSnapshot::MAX_COUNT;
}

// What the reader yields lies in its documented ranges, numbers finite.
inline void check_ranges(const RunSnapshot& r) {
  FUZZ_CHECK(r.wave >= 1 && r.wave <= RunSnapshot::MAX_WAVE, "wave out of range");
  check_count(r.score, RunSnapshot::MAX_COUNT, "score out of range");
  check_count(r.kills, RunSnapshot::MAX_COUNT, "kills out of range");
  check_count(r.revives, RunSnapshot::MAX_COUNT, "revives out of range");
  FUZZ_CHECK(finite(r.secs) && r.secs >= 0 && r.secs <= RunSnapshot::MAX_SECS, "time out of range");
  FUZZ_CHECK(finite(r.cheese.hp) && r.cheese.hp >= 1, "cheese hit points out of range");
  for (const auto& b : r.cheese.bites) {
    for (double v : b) FUZZ_CHECK(finite(v), "a bite holds a non-finite number");
    FUZZ_CHECK(std::hypot(b[0], b[1], b[2]) <= RunSnapshot::MAX_BITE_AT, "a bite far off");
    FUZZ_CHECK(b[3] >= RunSnapshot::MIN_BITE_R && b[3] <= RunSnapshot::MAX_BITE_R,
               "bite radius out of range");
    FUZZ_CHECK(b[4] >= RunSnapshot::MIN_BITE_R && b[4] <= RunSnapshot::MAX_BITE_R,
               "bite's full radius out of range");
    FUZZ_CHECK(b[5] >= 0, "bite's eaten hit points negative");
  }
  FUZZ_CHECK(r.upgrades.is_object() && r.stats.is_object(), "the maps are no maps");
  // Every upgrade and tally the game reads back, and whatever else the map holds.
  auto levels = [&](const eng::Json& map, const std::string& id, int64_t hi) {
    check_count(RunSnapshot::read_count(map, id, hi), hi, "a level or tally out of range");
  };
  for (const char* id : game::UPGRADES) levels(r.upgrades, id, limit_of(id));
  for (const auto& [id, level] : r.upgrades.items()) levels(r.upgrades, id, limit_of(id));
  for (const char* id : game::STAT_KEYS) levels(r.stats, id, RunSnapshot::MAX_COUNT);
}

// Every member read as a whole number within the widest bounds: the reader's clamps must hold
// for any bounds, not just the ones the game passes today.
inline void check_read_int(const eng::Json& j) {
  if (!j.is_object()) return;
  constexpr int64_t lo = std::numeric_limits<int64_t>::min();
  constexpr int64_t hi = std::numeric_limits<int64_t>::max();
  for (const auto& [key, value] : j.items()) {
    int64_t wide = RunSnapshot::read_int(j, key.c_str(), lo, hi, 7);
    int64_t narrow = RunSnapshot::read_int(j, key.c_str(), -3, 3, 7);
    FUZZ_CHECK(value.is_number() || (wide == 7 && narrow == 7), "a non-number read as one");
    FUZZ_CHECK(narrow == 7 || (narrow >= -3 && narrow <= 3), "read_int left its bounds");
    if (value.is_number_integer()) {
      int64_t exact = value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(hi)
                          ? hi
                          : value.get<int64_t>();
      FUZZ_CHECK(wide == exact, "a whole number read back changed");
    } else if (value.is_number_float()) {
      double v = value.get<double>();
      FUZZ_CHECK(v < 0 ? wide <= 0 : wide >= 0, "a real read back with the wrong sign");
      if (std::fabs(v) < 1e15) FUZZ_CHECK(wide == int64_t(v), "a real read back is not its whole");
    }
  }
}

// Written and read again, a run is the same run, in the file's text and as values.
inline void check_fixed_point(const RunSnapshot& r) {
  eng::Json j = r.to_json();
  FUZZ_CHECK(RunSnapshot::from_json(j).to_json() == j, "a written run reads back different");
  std::string text = eng::dump_json(j);
  auto parsed = eng::parse_json(text);
  FUZZ_CHECK(parsed, "a written run does not parse");
  FUZZ_CHECK(eng::dump_json(RunSnapshot::from_json(*parsed).to_json()) == text,
             "a written run's text reads back different");
}

// The headless game flow (no dressing, no sound, network or ads), the camera framed for a
// 1280x720 window, random draws fixed. Stepped at 30 frames a second, so that the mice reach
// the cheese within the frames one input can afford.
struct RunFlow {
  static constexpr double DT = 1.0 / 30;

  game::Game game;  // no profile file: nothing touches the disk; outlives the scene
  eng::SceneTree tree;
  game::Services services;
  Main* main = nullptr;
  bool started = false;

  RunFlow() {
    eng::Rng::fix_seeds(11);
    services.game = &game;
    main = tree.root().add<Main>(services);
    main->dress = false;
    main->local_hour = [] { return 12; };
    started = main->start();
    if (!started) return;
    main->world()->camera->set_viewport_size({1280, 720});
    main->world()->fit_camera();
  }
  ~RunFlow() { eng::Rng::fix_seeds(std::nullopt); }
  RunFlow(const RunFlow&) = delete;
  RunFlow& operator=(const RunFlow&) = delete;

  game::Cheese& cheese() const { return *main->world()->cheese; }
  // The pointer moved onto a point of the scene and clicked there, as the window reports it.
  void click_at(eng::Vec3 p) {
    eng::Vec2 at = main->world()->camera->unproject_position(p);
    tree.deliver_unhandled_input(eng::InputEvent::motion(at));
    tree.deliver_unhandled_input(eng::InputEvent::click(at));
    tree.deliver_unhandled_input(eng::InputEvent::release(at));
  }
  void press(eng::Key k) { tree.deliver_unhandled_input(eng::InputEvent::key_down(k)); }
};

// What the flow remembers between frames.
struct Watch {
  int64_t score = 0;
  int64_t kills = 0;
  int64_t revives = 0;
};

inline Watch watch_of(const RunFlow& f) {
  const game::RunState& run = game::MainProbe(*f.main).run();
  return {run.score, run.kills, run.revives};
}

// The run's rules, checked after every frame.
inline void check_flow(const RunFlow& f, Watch& w) {
  const Main& m = *f.main;
  const game::MainProbe probe(*f.main);
  const game::RunState& run = probe.run();
  const game::Stage& st = probe.stage();
  FUZZ_CHECK(run.score >= 0 && run.kills >= 0 && run.revives >= 0, "a negative count");
  FUZZ_CHECK(run.score >= w.score, "the score went down");
  FUZZ_CHECK(run.kills >= w.kills, "the kill count went down");
  FUZZ_CHECK(run.revives >= w.revives, "the revive count went down");
  w = {run.score, run.kills, run.revives};
  if (st.gs != Main::GS::MENU) FUZZ_CHECK(run.wave >= 1, "a run below wave 1");
  FUZZ_CHECK(finite(run.secs) && run.secs >= 0, "the run's time is off");
  FUZZ_CHECK(finite(probe.slams().cooldown), "the slam cooldown is not finite");

  const game::Cheese& c = f.cheese();
  FUZZ_CHECK(finite(c.hp) && c.hp >= 0 && c.hp <= game::Cheese::MAX_HP,
             "cheese hit points out of range");
  FUZZ_CHECK(c.bites.size() <= size_t(game::Cheese::MAX_BITES), "too many bites");
  for (const auto& b : c.bites) {
    FUZZ_CHECK(finite(b.pos) && finite(b.hp) && b.hp >= 0, "a bite went bad");
    FUZZ_CHECK(b.r >= RunSnapshot::MIN_BITE_R && b.r <= RunSnapshot::MAX_BITE_R &&
                   b.rmax >= RunSnapshot::MIN_BITE_R && b.rmax <= RunSnapshot::MAX_BITE_R,
               "a bite's radius out of range");
  }

  for (size_t i = 0; i < game::UPGRADES.size(); ++i)
    check_count(run.upgrades.values[i], game::upgrade_limit(game::Upgrade(i)),
                "an upgrade past its limit");
  for (int64_t n : run.stats.values) FUZZ_CHECK(n >= 0, "a negative tally");
  if (st.gs != Main::GS::MENU)
    FUZZ_CHECK(int64_t(probe.upgrades().traps.size()) == run.upgrades[game::Upgrade::TRAP],
               "traps and their level differ");
  FUZZ_CHECK(finite(st.slipper->radius) && st.slipper->radius > 0, "the slipper's size is off");
  for (const game::Mouse* mouse : m.alive_mice())
    FUZZ_CHECK(finite(mouse->position()), "a mouse left the number line");
}

// The game continued from a snapshot starts where the snapshot says.
inline void check_continued(const RunFlow& f, const RunSnapshot& r) {
  const game::MainProbe probe(*f.main);
  const game::RunState& run = probe.run();
  const game::Stage& st = probe.stage();
  FUZZ_CHECK(st.gs == Main::GS::PLAY || st.gs == Main::GS::CARDS, "a continued run is not on");
  FUZZ_CHECK(run.score == r.score && run.kills == r.kills && run.revives == r.revives,
             "the counts were not taken over");
  FUZZ_CHECK(run.secs == r.secs, "the run's time was not taken over");
  // Between waves with no card to offer, the next wave starts at once.
  FUZZ_CHECK(run.wave == r.wave || (r.cards && run.wave == r.wave + 1),
             "the wave was not taken over");
  for (size_t i = 0; i < game::UPGRADES.size(); ++i)
    FUZZ_CHECK(run.upgrades.values[i] == RunSnapshot::read_count(r.upgrades, game::UPGRADES[i],
                                                                 limit_of(game::UPGRADES[i])),
               "an upgrade level was not taken over");
  const game::Cheese& c = f.cheese();
  FUZZ_CHECK(c.hp == std::clamp(r.cheese.hp, 1.0, game::Cheese::MAX_HP),
             "the cheese's hit points were not taken over");
  size_t bites = std::min(r.cheese.bites.size(), size_t(game::Cheese::MAX_BITES));
  FUZZ_CHECK(c.bites.size() == bites, "the bites were not taken over");
}

// Plays frames like a player who defends a healthy cheese (a click on a mouse every few frames,
// now and then a slap on the cheese) and gives a nearly eaten one up, so that a low cheese is
// lost within the frames and revived; clicks on the table and off it throughout, and a short
// pause now and then; a card once the cards are up; the revive once it is offered.
inline void play(RunFlow& f, Watch& w, int frames) {
  Main& m = *f.main;
  const game::Stage& st = game::MainProbe(m).stage();
  const game::Cheese& c = f.cheese();
  for (int i = 0; i < frames; ++i) {
    f.tree.step(RunFlow::DT);
    check_flow(f, w);
    if (i % 9 == 0 && c.hp > 20) {
      auto mice = m.alive_mice();
      if (!mice.empty()) f.click_at(mice[size_t(i / 9) % mice.size()]->position());
    }
    if (i % 45 == 20 && c.hp > 20) {
      double a = eng::deg_to_rad((c.th0 + c.th1) / 2);
      f.click_at({c.wheel_c.x + std::cos(a) * c.R * 0.6, c.y0 + c.H,
                  c.wheel_c.y + std::sin(a) * c.R * 0.6});
    }
    if (i % 45 == 35) f.click_at(m.world()->rim_point(0.9 * i, i % 2 ? -0.6 : 3.0));
    if (i % 80 == 70 || (i % 80 == 74 && m.paused())) f.press(eng::Key::ESCAPE);
    if (m.paused()) continue;  // the pause panel covers the cards and the game-over panel
    if (st.gs == Main::GS::CARDS && m.hud()->cards_root->visible) {
      auto cards = m.hud()->card_buttons();
      if (!cards.empty()) cards[size_t(i) % cards.size()]->pressed.emit();
    }
    if (st.gs == Main::GS::OVER && m.hud()->over->visible && m.hud()->revive_btn)
      m.hud()->revive_btn->pressed.emit();
  }
}

// The run the game wrote last reads back to itself and matches the game's state.
inline void check_saved(const RunFlow& f) {
  const game::MainProbe probe(*f.main);
  const game::RunState& run = probe.run();
  const game::Stage& st = probe.stage();
  if (!f.game.run.is_object() || f.game.run.empty()) return;
  RunSnapshot saved = RunSnapshot::from_json(f.game.run);
  check_ranges(saved);
  check_fixed_point(saved);
  if (st.gs == Main::GS::PLAY || st.gs == Main::GS::CARDS) {
    FUZZ_CHECK(saved.wave == std::min(run.wave, RunSnapshot::MAX_WAVE), "the saved wave differs");
    for (size_t i = 0; i < game::UPGRADES.size(); ++i)
      FUZZ_CHECK(RunSnapshot::read_count(saved.upgrades, game::UPGRADES[i],
                                         limit_of(game::UPGRADES[i])) == run.upgrades.values[i],
                 "a saved upgrade level differs");
  }
}

// Frames played after continuing (8 s: the mice come out, eat, a low cheese is lost and
// revived), then a moment after a second continue from what the game saved.
inline constexpr int PLAY_FRAMES = 240;
inline constexpr int AGAIN_FRAMES = 20;

// The whole check of one saved run's bytes.
inline void check_run(std::string_view text) {
  auto parsed = eng::parse_json(text);
  eng::Json j = parsed ? *parsed : eng::Json();
  RunSnapshot r = RunSnapshot::from_json(j);
  check_ranges(r);
  check_fixed_point(r);
  check_read_int(j);
  // The menu's play button continues only a non-empty map; anything else starts afresh.
  if (!j.is_object() || j.empty()) return;

  RunFlow f;
  FUZZ_CHECK(f.started, "the kitchen did not build");
  f.game.run = j;
  game::MainProbe(*f.main).on_play();
  check_continued(f, r);
  Watch w = watch_of(f);
  check_flow(f, w);
  play(f, w, PLAY_FRAMES);
  game::MainProbe(*f.main).saved().save_run();
  check_saved(f);

  // Back to the menu (which saves the run) and on again from what was saved.
  bool on = f.main->state() == Main::GS::PLAY || f.main->state() == Main::GS::CARDS;
  f.main->to_menu();
  check_saved(f);
  if (!on || f.game.run.empty()) return;
  RunSnapshot saved = RunSnapshot::from_json(f.game.run);
  game::MainProbe(*f.main).on_play();
  check_continued(f, saved);
  w = watch_of(f);
  play(f, w, AGAIN_FRAMES);
}

}  // namespace fuzz
