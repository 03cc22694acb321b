#pragma once
// The achievements in the order of the achievements page, the lifetime counters, and the rule
// of each counted achievement. Inside the game an achievement is an Ach and a counter a Total;
// the ids are the text the profile stores and the score service sends, converted here only.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

enum class Ach : uint8_t {
  FIRST_SQUASH,
  DOUBLE,
  TRIPLE,
  MEGA,
  PENTA,
  CLANG,
  KING,
  KINGS5,
  WAVE5,
  WAVE10,
  WAVE20,
  WAVE30,
  WAVE50,
  UNTOUCHED,
  BOSS_CLEAN,
  LAST_CRUMB,
  SCORE10K,
  SCORE50K,
  SCORE250K,
  MICE100,
  MICE1000,
  MICE10000,
  TRAPPER,
  TRAP_HOUSE,
  FULLY_LOADED,
  SECOND_WIND,
  WHIFF,
  CHINA_SHOP,
  CHEESE_SLAP,
  MIDNIGHT,
  TOP10,
};

// The stored ids, indexed by Ach.
inline constexpr std::array<const char*, 31> ACHIEVEMENTS = {
    "first_squash", "double",      "triple",     "mega",       "penta",       "clang",
    "king",         "kings5",      "wave5",      "wave10",     "wave20",      "wave30",
    "wave50",       "untouched",   "boss_clean", "last_crumb", "score10k",    "score50k",
    "score250k",    "mice100",     "mice1000",   "mice10000",  "trapper",     "trap_house",
    "fully_loaded", "second_wind", "whiff",      "china_shop", "cheese_slap", "midnight",
    "top10",
};
static_assert(ACHIEVEMENTS.size() == size_t(Ach::TOP10) + 1, "one id for each Ach");

// The lifetime counters every profile has; all but REVIVES count only in play.
enum class Total : uint8_t { KILLS, KINGS, TRAP_KILLS, HELMETS, CHINA, CHEESE_SLAPS, REVIVES };

// Their stored keys, indexed by Total.
inline constexpr std::array<const char*, 7> TOTAL_KEYS = {
    "kills", "kings", "trap_kills", "helmets", "china", "cheese_slaps", "revives",
};
static_assert(TOTAL_KEYS.size() == size_t(Total::REVIVES) + 1, "one key for each Total");

// What a counted achievement counts: a lifetime total (the same order as Total), or a figure of
// the run in play.
enum class Counter : uint8_t {
  KILLS,
  KINGS,
  TRAP_KILLS,
  HELMETS,
  CHINA,
  CHEESE_SLAPS,
  REVIVES,
  WAVE,         // the wave just begun
  SCORE,        // the run's score
  COMBO,        // mice killed by one slam
  MISS_STREAK,  // slams in a row that touched no mouse
  TRAPS,        // mousetraps on the table
  BIG_LEVEL,    // the bigger slipper's level
  QUICK_LEVEL,  // the quicker slipper's level
};

constexpr Counter counter_of(Total t) {
  return Counter(uint8_t(t));
}

// An achievement earned once a counter reaches a threshold.
struct AchRule {
  Ach ach;
  Counter counter;
  int64_t at;
};

// Every counted achievement's rule; those of one counter by rising threshold, so that they
// unlock in this order. The rest (untouched, boss_clean, last_crumb, midnight, top10) are
// earned by an event, not a count.
inline constexpr AchRule ACH_RULES[] = {
    {Ach::FIRST_SQUASH, Counter::KILLS, 1},
    {Ach::MICE100, Counter::KILLS, 100},
    {Ach::MICE1000, Counter::KILLS, 1000},
    {Ach::MICE10000, Counter::KILLS, 10000},
    {Ach::KING, Counter::KINGS, 1},
    {Ach::KINGS5, Counter::KINGS, 5},
    {Ach::TRAPPER, Counter::TRAP_KILLS, 10},
    {Ach::CLANG, Counter::HELMETS, 1},
    {Ach::CHINA_SHOP, Counter::CHINA, 25},
    {Ach::CHEESE_SLAP, Counter::CHEESE_SLAPS, 25},
    {Ach::SECOND_WIND, Counter::REVIVES, 1},
    {Ach::WAVE5, Counter::WAVE, 5},
    {Ach::WAVE10, Counter::WAVE, 10},
    {Ach::WAVE20, Counter::WAVE, 20},
    {Ach::WAVE30, Counter::WAVE, 30},
    {Ach::WAVE50, Counter::WAVE, 50},
    {Ach::SCORE10K, Counter::SCORE, 10000},
    {Ach::SCORE50K, Counter::SCORE, 50000},
    {Ach::SCORE250K, Counter::SCORE, 250000},
    {Ach::DOUBLE, Counter::COMBO, 2},
    {Ach::TRIPLE, Counter::COMBO, 3},
    {Ach::MEGA, Counter::COMBO, 4},
    {Ach::PENTA, Counter::COMBO, 5},
    {Ach::WHIFF, Counter::MISS_STREAK, 10},
    {Ach::TRAP_HOUSE, Counter::TRAPS, 5},
    {Ach::FULLY_LOADED, Counter::BIG_LEVEL, 4},
    {Ach::FULLY_LOADED, Counter::QUICK_LEVEL, 4},
};

constexpr const char* ach_id(Ach a) {
  return ACHIEVEMENTS[size_t(a)];
}
constexpr const char* total_key(Total t) {
  return TOTAL_KEYS[size_t(t)];
}
// The enums and their tables are two lists kept in step; a slip shows here.
static_assert(std::string_view(ach_id(Ach::BOSS_CLEAN)) == "boss_clean" &&
              std::string_view(ach_id(Ach::TOP10)) == "top10");
static_assert(std::string_view(total_key(Total::CHINA)) == "china" &&
              std::string_view(total_key(Total::REVIVES)) == "revives");

// The achievement of a stored id; none for an id this game does not know.
std::optional<Ach> find_ach(std::string_view id);
// True when id is one of ACHIEVEMENTS.
bool is_achievement(std::string_view id);

}  // namespace game
