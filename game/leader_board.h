#pragma once
// What the leaderboard and achievements pages show of the score service's replies. Service data
// is untrusted: numbers count only when they are integral JSON numbers in range, entries that
// are not maps are skipped, texts lose control and direction-override characters, and a board
// holds at most MAX_LEADER_ROWS rows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.h"

namespace game {

inline constexpr size_t MAX_LEADER_ROWS = 200;
// Longest name or country kept from the service, in characters; the label cuts it at its width.
inline constexpr size_t MAX_SERVICE_TEXT = 64;

struct LeaderRow {
  std::optional<int64_t> rank;  // 1 = best; absent: no rank shown
  std::string name;
  std::optional<int64_t> score;  // absent: no score shown
  int64_t wave = 0;              // 0: no wave shown
  std::string country;           // empty: no country shown
  bool me = false;               // the player's own row
};

struct LeaderBoard {
  std::vector<LeaderRow> rows;  // in the order to show
  std::optional<LeaderRow> me;  // the player's row, only when no entry of rows is the player's
  int64_t total = 0;            // players on the board; 0 when unknown
};

// Reads a "/top" reply.
LeaderBoard read_leader_board(const eng::Json& data);
LeaderRow read_leader_row(const eng::Json& row);

// An integral JSON number that fits int64_t; a real (even 12.0) or anything else is empty.
std::optional<int64_t> json_integral(const eng::Json& value);

// A service text made safe to show on one line: control and bidirectional formatting characters
// dropped, line breaks turned into spaces, cut to max_chars characters.
std::string clean_service_text(std::string_view text, size_t max_chars = MAX_SERVICE_TEXT);

// n with its digits in groups of three, joined by single spaces ("250 000", "-1 000").
std::string _fmt(int64_t n);

// A share of players for "%s%% of players": one decimal between 0 and 10 exclusive, else the
// nearest whole number (halves away from zero); clamped to 100. Empty for a negative share (no
// statistics) or one that is not a number.
std::string share_text(double percent);

}  // namespace game
