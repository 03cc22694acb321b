#pragma once
// Crowded mice pushed apart, every frame: each overlapping pair by half the overlap each, the
// whole overlap onto the one that is not eating; eating mice are never moved.
#include <vector>

#include "engine/core/node.h"

namespace game {

class Mouse;

// The living mice among holder's children, in spawning order. Mice queued for removal (a
// revive or a cleared board this frame) are gone for the rules, though they stay children
// until the frame ends.
std::vector<Mouse*> alive_mice(const eng::Node& holder);

// Works on the living mice in spawning order; later pairs see the moved positions. Only x and z
// change: each mouse sets its own height.
void mouse_separate(const std::vector<Mouse*>& alive);

}  // namespace game
