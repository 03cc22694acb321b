#pragma once
// Ranks in this process's memory: per board an order-statistic tree of the players' rows (the
// rank of any row, and the rows at any rank, in O(log n)) beside a map from player to row.
// One lock per index; lookups share it, offers take it alone.
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

#include "server/ranks.h"

namespace srv {

class MemoryRanks final : public RankIndex {
 public:
  MemoryRanks();
  ~MemoryRanks() override;

  void offer(const std::string& board, const RankEntry& entry) override;
  RankedRow rank_of_entry(const std::string& board, const RankEntry& entry,
                          int64_t& total) override;
  std::optional<RankedRow> row_of(const std::string& board, int64_t player_id) override;
  std::vector<RankedRow> top(const std::string& board, int n) override;
  int64_t total(const std::string& board) override;
  void retain(const std::vector<std::string>& keep) override;

 private:
  struct Board;
  std::shared_mutex mutex_;
  std::map<std::string, std::unique_ptr<Board>> boards_;
};

}  // namespace srv
