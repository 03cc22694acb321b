#pragma once
// Upgrade offers between waves, and a run's wave plan.
#include <cstdint>
#include <string>

#include "engine/io/json.h"

namespace game {

// One offered upgrade card: the id and the level held before this pick.
struct UpgradeOption {
  std::string id;
  int level = 0;
  bool operator==(const UpgradeOption&) const = default;
};

// The highest level each upgrade can be offered up to (fresh has none).
int64_t upgrade_limit(const std::string& id);

// One scheduled mouse of a wave: its kind, where around the table it comes in, and the delay
// after it before the next may come out.
struct SpawnEntry {
  std::string kind;
  double angle = 0;
  double gap = 0;
};

}  // namespace game
