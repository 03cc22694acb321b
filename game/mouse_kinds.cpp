/*
 * Picks bite heights by size band, measured up from the cheese's underside.
 */
#include "game/mouse_kinds.h"

namespace game {

std::vector<double> mouse_levels(double sc, double y0) {
  if (sc < 2.0) return {y0 + 0.16, y0 + 0.42, y0 + 0.68};
  if (sc < 3.0) return {y0 + 0.22, y0 + 0.58};
  return {y0 + 0.3, y0 + 0.62};
}

}  // namespace game
