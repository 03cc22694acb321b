#pragma once
// Upgrade offers between waves, and a run's wave plan.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/json.h"
#include "game/mouse_kinds.h"

namespace game {

// The upgrades: a bigger slipper, a quicker one, a repaired cheese, a mousetrap, a shockwave.
enum class Upgrade : uint8_t { BIG, QUICK, FRESH, TRAP, SHOCK };

// Their stored ids (the saved run's keys, and the stem of their texts' keys), indexed by Upgrade.
inline constexpr std::array<const char*, 5> UPGRADES = {"big", "quick", "fresh", "trap", "shock"};
static_assert(UPGRADES.size() == size_t(Upgrade::SHOCK) + 1, "one id for each Upgrade");

constexpr const char* upgrade_id(Upgrade u) {
  return UPGRADES[size_t(u)];
}
// The upgrade of a stored id; none for an id this game does not know.
std::optional<Upgrade> find_upgrade(std::string_view id);

// One offered upgrade card: the upgrade and the level held before this pick.
struct UpgradeOption {
  Upgrade id = Upgrade::BIG;
  int level = 0;
  bool operator==(const UpgradeOption&) const = default;
};

// The highest level each upgrade can be offered up to (fresh has none).
int64_t upgrade_limit(Upgrade u);

// One scheduled mouse of a wave: its kind, where around the table it comes in, and the delay
// after it before the next may come out.
struct SpawnEntry {
  Kind kind = Kind::GREY;
  double angle = 0;
  double gap = 0;
};

}  // namespace game
