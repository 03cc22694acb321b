#pragma once
// The checks of the profile loader's fuzz target, shared with the test that replays its seed
// inputs (tests/game/game_fuzz_corpus_test.cpp), so an input the fuzzer once broke stays a
// test in every build. Whatever the bytes, reading must not crash, leak or trip a sanitizer,
// the game's operations on what was read must hold up, and what the game then saves must read
// back to exactly the same file. Unlock times come from the active clock: set a fixed one.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/io/config_file.h"
#include "game/achievements.h"
#include "game/game.h"
#include "game/text.h"
#include "tests/fuzz/fuzz_check.h"

namespace fuzz {

// A parsed file writes a text that parses again to the same text.
inline void check_file_round_trip(const eng::ConfigFile& file) {
  std::string text = file.to_text();
  auto again = eng::ConfigFile::from_text(text);
  FUZZ_CHECK(again, "a written file does not read back");
  FUZZ_CHECK(again->to_text() == text, "a written file reads back different");
}

// What the game does with a profile once it is loaded.
inline void play_with(game::Game& g) {
  int events = 0;
  g.achievement.connect([&](std::string) { ++events; });
  bool had = g.has_ach("first_squash");
  g.unlock(game::Ach::FIRST_SQUASH);
  g.unlock(game::Ach::FIRST_SQUASH);
  FUZZ_CHECK(events == (had ? 0 : 1), "one event per new unlock");
  FUZZ_CHECK(g.has_ach("first_squash"), "an unlock is held");

  int64_t games = g.games_played;
  g.record(g.best_score, g.best_wave);
  FUZZ_CHECK(g.games_played >= games, "the game count went down");
  g.add_total(game::Total::KILLS);
  g.add_total(game::Total::REVIVES, std::numeric_limits<int64_t>::max());
  g.add_total(game::Total::CHINA, std::numeric_limits<int64_t>::min());

  for (const char* key : {"best", "continue_wave", "of_players", "credits", "no_such_key"})
    game::fill(g.t(key), {g.best_score, g.best_wave, g.pname});
  // Ids this game does not know (a newer version's) are kept and written back.
  game::Game back;
  back.read_profile(g.profile_file());
  FUZZ_CHECK(back.ach_ids() == g.ach_ids(), "an achievement id was lost on the way to the file");
  for (const char* k : game::TOTAL_KEYS) FUZZ_CHECK(g.totals.count(k) == 1, "a counter is missing");
}

// The whole check of one profile file's bytes.
inline void check_profile(std::string_view text) {
  auto file = eng::ConfigFile::from_text(text);
  if (file) check_file_round_trip(*file);

  // No save_path: nothing touches the disk.
  game::Game g;
  if (file) g.read_profile(*file);
  play_with(g);

  std::string saved = g.profile_file().to_text();
  auto reread = eng::ConfigFile::from_text(saved);
  FUZZ_CHECK(reread, "a saved profile does not read back");
  game::Game restarted;
  restarted.read_profile(*reread);
  FUZZ_CHECK(restarted.profile_file().to_text() == saved, "a saved profile reads back different");
}

}  // namespace fuzz
