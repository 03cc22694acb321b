#pragma once
// Crowded mice pushed apart, every frame: each overlapping pair by half the overlap each, the
// whole overlap onto the one that is not eating; eating mice are never moved.
#include <vector>

namespace game {

class Mouse;

// Works on the living mice in spawning order; later pairs see the moved positions. Only x and z
// change: each mouse sets its own height.
void mouse_separate(const std::vector<Mouse*>& alive);

}  // namespace game
