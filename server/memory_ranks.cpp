/*
 * Keeps each board as a sorted tree for ranks and a map for finding a player's row. offer changes
 * both under the exclusive lock, so readers holding the shared lock see them agree.
 */
#include "server/memory_ranks.h"

#include <algorithm>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <mutex>
#include <unordered_map>

namespace srv {
namespace {

struct Ahead {
  // The tree takes two rows as equal when neither is ahead and keeps just one, so ranks_ahead must
  // order different players' rows strictly.
  bool operator()(const RankEntry& a, const RankEntry& b) const { return ranks_ahead(a, b); }
};

using OrderTree = __gnu_pbds::tree<RankEntry, __gnu_pbds::null_type, Ahead, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;

}  // namespace

struct MemoryRanks::Board {
  OrderTree order;
  std::unordered_map<int64_t, RankEntry> rows;
};

MemoryRanks::MemoryRanks() = default;
MemoryRanks::~MemoryRanks() = default;

void MemoryRanks::offer(const std::string& board, const RankEntry& entry) {
  std::unique_lock lock(mutex_);
  auto& b = boards_[board];
  if (!b) b = std::make_unique<Board>();
  auto [it, fresh] = b->rows.try_emplace(entry.player_id, entry);
  if (!fresh) {
    // Only a better entry replaces the row, so offering the same one twice changes nothing.
    if (!ranks_ahead(entry, it->second)) return;
    // The old row is the tree's key and must be erased before it is overwritten.
    b->order.erase(it->second);
    it->second = entry;
  }
  b->order.insert(entry);
}

RankedRow MemoryRanks::rank_of_entry(const std::string& board, const RankEntry& entry,
                                     int64_t& total) {
  std::shared_lock lock(mutex_);
  auto it = boards_.find(board);
  if (it == boards_.end()) {
    total = 0;
    return {1, entry};
  }
  const Board& b = *it->second;
  total = static_cast<int64_t>(b.rows.size());
  int64_t ahead = static_cast<int64_t>(b.order.order_of_key(entry));
  // The player's own row does not stand in front of their entry.
  auto own = b.rows.find(entry.player_id);
  // If four rows are ahead and one is the player's own, three count and the rank is 4.
  if (own != b.rows.end() && ranks_ahead(own->second, entry)) ahead -= 1;
  return {ahead + 1, entry};
}

std::optional<RankedRow> MemoryRanks::row_of(const std::string& board, int64_t player_id) {
  std::shared_lock lock(mutex_);
  auto it = boards_.find(board);
  if (it == boards_.end()) return std::nullopt;
  auto row = it->second->rows.find(player_id);
  if (row == it->second->rows.end()) return std::nullopt;
  return RankedRow{static_cast<int64_t>(it->second->order.order_of_key(row->second)) + 1,
                   row->second};
}

std::vector<RankedRow> MemoryRanks::top(const std::string& board, int n) {
  std::vector<RankedRow> out;
  std::shared_lock lock(mutex_);
  auto it = boards_.find(board);
  if (it == boards_.end()) return out;
  // Ranks run from 1 without ties; an n of zero or less gives an empty list.
  int64_t rank = 1;
  for (auto e = it->second->order.begin(); e != it->second->order.end() && rank <= n; ++e)
    out.push_back({rank++, *e});
  return out;
}

int64_t MemoryRanks::total(const std::string& board) {
  std::shared_lock lock(mutex_);
  auto it = boards_.find(board);
  return it == boards_.end() ? 0 : static_cast<int64_t>(it->second->rows.size());
}

// Drops every board not named in keep, so an empty list clears them all.
void MemoryRanks::retain(const std::vector<std::string>& keep) {
  std::unique_lock lock(mutex_);
  for (auto it = boards_.begin(); it != boards_.end();) {
    if (std::find(keep.begin(), keep.end(), it->first) == keep.end())
      it = boards_.erase(it);
    else
      ++it;
  }
}

}  // namespace srv
