#pragma once
// The five kinds of mouse and what sets them apart: size, speed, toughness, appetite, points.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace game {

enum class Kind : uint8_t { GREY, RUNNER, HELMET, RAT, KING };

struct MouseKind {
  std::string_view id;
  std::string_view model;  // file "assets/models/" + model + ".glb"
  double scale = 1;        // size factor of the model
  double speed = 1;        // units per second before the wave's factor
  int hp = 1;              // hits it takes; a helmet's hit counts as one
  double eat = 1;          // cheese hit points eaten per second
  int score = 0;           // points for a kill
  double rmax = 0.17;      // radius of the bites it makes
  bool zigzag = false;     // weaves while far from its target
  bool helmet = false;     // the first hit only knocks the helmet off
  bool crown = false;
};

// Indexed by Kind.
inline constexpr std::array<MouseKind, 5> KINDS{{
    {"grey", "mouse_grey", 1.7, 1.05, 1, 2.4, 10, 0.19},
    {"runner", "mouse_brown", 1.45, 1.75, 1, 2.0, 15, 0.17, true},
    {"helmet", "mouse_grey", 1.8, 1.0, 2, 2.4, 20, 0.19, false, true},
    {"rat", "rat", 2.3, 0.7, 3, 4.5, 30, 0.25},
    {"king", "king", 3.4, 0.55, 12, 7.0, 250, 0.3, false, false, true},
}};

static_assert(KINDS.size() == size_t(Kind::KING) + 1, "one row for each Kind");

constexpr const MouseKind& kind_of(Kind k) {
  return KINDS[size_t(k)];
}

// The heights at which a mouse of size sc bites into a cheese whose underside is at y0, lowest
// first: small mice take three bites one above the other, rats and kings two bigger ones.
std::vector<double> mouse_levels(double sc, double y0);

}  // namespace game
