#pragma once
// What a point on the table stands on: the bare table, the cheese's plate, a piece of crockery,
// the cheese's top, or off the table altogether (no slam lands there). The name is for the
// diagnostics' lines only.
#include <array>
#include <cstdint>

namespace game {

enum class Surface : uint8_t { TABLE, PLATE, PROP, CHEESE, OFF };

inline constexpr std::array<const char*, 5> SURFACE_NAMES = {"table", "plate", "prop", "cheese",
                                                             "off"};

static_assert(SURFACE_NAMES.size() == size_t(Surface::OFF) + 1, "one name for each Surface");

constexpr const char* surface_name(Surface s) {
  return SURFACE_NAMES[size_t(s)];
}

}  // namespace game
