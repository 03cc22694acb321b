#pragma once
// The unfinished run as the profile keeps it. The profile file may be hand-edited or written by
// an older build, so reading never fails and always gives a playable run: a missing or
// wrong-typed key takes its default, numbers are clamped before they are converted, and the
// cheese's bites are sanitised.
#include <cstdint>
#include <string>

#include "engine/io/json.h"
#include "game/cheese.h"
#include "game/enum_table.h"
#include "game/upgrade.h"

namespace game {

// The run's tallies: slams, mice hit, kills, the best combo, helmets knocked off, trap kills
// and bites taken from the cheese.
enum class Stat : uint8_t { SLAMS, HITS, KILLS, COMBO_MAX, HELMETS, TRAP_KILLS, BITES };

// Their stored keys, indexed by Stat.
inline constexpr std::array<const char*, 7> STAT_KEYS = {
    "slams", "hits", "kills", "combo_max", "helmets", "trap_kills", "bites",
};
static_assert(STAT_KEYS.size() == size_t(Stat::BITES) + 1, "one key for each Stat");

// The run in play as the rules keep it: the part a saved run holds, and where the current wave
// began (a run saved mid-wave restarts that wave from there).
struct RunState {
  int64_t wave = 0;
  int64_t score = 0;
  int64_t kills = 0;
  int64_t revives = 0;
  double secs = 0;
  EnumTable<Upgrade, UPGRADES.size()> upgrades;  // the level of each
  EnumTable<Stat, STAT_KEYS.size()> stats;
  int64_t wave_start_score = 0;
  int64_t wave_start_kills = 0;
  double wave_start_hp = 100.0;
};

struct RunSnapshot {
  static constexpr int64_t MAX_WAVE = 1000;
  static constexpr int64_t MAX_COUNT = 2147483647;  // score, kills, revives, tallies
  static constexpr double MAX_SECS = 1e7;
  static constexpr double MIN_BITE_R = 0.02, MAX_BITE_R = 0.32;
  // The farthest a bite's centre may lie from the origin, where the cheese sits; one farther
  // off is damage (and its squared distances would overflow), so it is dropped.
  static constexpr double MAX_BITE_AT = 10.0;

  int64_t wave = 1;
  bool cards = false;
  int64_t score = 0;
  int64_t kills = 0;
  CheeseState cheese;
  eng::Json upgrades = eng::Json::object();  // id → level, only the ids the caller asks for
  int64_t revives = 0;
  double secs = 0;
  eng::Json stats = eng::Json::object();

  // The profile's form, keys in this order: wave, cards, score, kills, cheese, upgrades,
  // revives, secs, stats.
  eng::Json to_json() const;
  static RunSnapshot from_json(const eng::Json& j);

  // The snapshot of a run: on the cards, the run as it stands; mid-wave, the run as the wave
  // began (the wave is played again from its start).
  static RunSnapshot capture(const RunState& run, bool cards, const CheeseState& cheese);
  // Puts the saved score, kills, revives, time, tallies and upgrade levels (each within its
  // limit) into run; the wave and the cheese are the caller's.
  void restore(RunState& run) const;

  // A whole number read from j[key], clamped to [lo, hi]; fallback when absent or not a number.
  static int64_t read_int(const eng::Json& j, const char* key, int64_t lo, int64_t hi,
                          int64_t fallback);
  // The level or tally under key in a map read back from the profile, clamped to [0, hi].
  static int64_t read_count(const eng::Json& map, const std::string& key, int64_t hi);
};

}  // namespace game
