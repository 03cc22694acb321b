#pragma once
// Ranks on the boards. A board is named by its period: "all", "day:2026-12-30" or
// "week:2026-W53" (periods.h). Each player has one row per board: their best entry on it.
//
// Order (the tie rule): the higher score first; on equal scores whoever reached the score
// first (the earlier at_ms); then the lower player id.
//
// A RankIndex is a cache of the record (storage.h): it is rebuilt from the stored entries at
// start and offered every entry after its commit. Implementations are safe to call from many
// threads.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace srv {

struct RankEntry {
  int64_t player_id = 0;
  int64_t score = 0;
  int64_t wave = 0;
  int64_t at_ms = 0;
};

struct RankedRow {
  int64_t rank = 0;  // 1 is the best
  RankEntry entry;
};

// True when a ranks ahead of b by the tie rule.
inline bool ranks_ahead(const RankEntry& a, const RankEntry& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.at_ms != b.at_ms) return a.at_ms < b.at_ms;
  return a.player_id < b.player_id;
}

class RankIndex {
 public:
  virtual ~RankIndex() = default;

  // Offers an entry to a board: it becomes the player's row when it ranks ahead of the row
  // the player has there (or the player has none).
  virtual void offer(const std::string& board, const RankEntry& entry) = 0;
  // The rank an entry has on a board among the other players' rows (the player's own row is
  // not counted against it), and the number of players on the board.
  virtual RankedRow rank_of_entry(const std::string& board, const RankEntry& entry,
                                  int64_t& total) = 0;
  // The player's row on a board, if any.
  virtual std::optional<RankedRow> row_of(const std::string& board, int64_t player_id) = 0;
  // The best n rows of a board, best first.
  virtual std::vector<RankedRow> top(const std::string& board, int n) = 0;
  virtual int64_t total(const std::string& board) = 0;
  // Forgets every board not named in keep (the day and week that are over).
  virtual void retain(const std::vector<std::string>& keep) = 0;

  // Offers many entries at once (a committed group), each to its board.
  virtual void offer_group(const std::vector<std::pair<std::string, RankEntry>>& offers) {
    for (const auto& [board, entry] : offers) offer(board, entry);
  }
  // Whether the service must fill the index from the stored entries at start. An index kept in
  // this process's memory always must; one shared between processes may already hold them.
  virtual bool needs_rebuild() { return true; }
  // Whether the index can answer now and answered every call this thread made since it last
  // asked. An index in memory always can; a shared one cannot while it is out of reach or
  // being rebuilt, and then the service answers 503 (its calls return empty rows).
  virtual bool ready() { return true; }
};

}  // namespace srv
