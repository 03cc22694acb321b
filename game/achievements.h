#pragma once
// The achievements in the order of the achievements page, and the lifetime counters.
#include <array>
#include <string_view>

namespace game {

inline constexpr std::array<const char*, 31> ACHIEVEMENTS = {
    "first_squash", "double",      "triple",     "mega",       "penta",       "clang",
    "king",         "kings5",      "wave5",      "wave10",     "wave20",      "wave30",
    "wave50",       "untouched",   "boss_clean", "last_crumb", "score10k",    "score50k",
    "score250k",    "mice100",     "mice1000",   "mice10000",  "trapper",     "trap_house",
    "fully_loaded", "second_wind", "whiff",      "china_shop", "cheese_slap", "midnight",
    "top10",
};

// The lifetime counters every profile has; all but "revives" count only in play.
inline constexpr std::array<const char*, 7> TOTAL_KEYS = {
    "kills", "kings", "trap_kills", "helmets", "china", "cheese_slaps", "revives",
};

// True when id is one of ACHIEVEMENTS.
bool is_achievement(std::string_view id);

}  // namespace game
