/*
 * Collects the mice that still count, then spreads overlapping ones in a single pass over the
 * pairs.
 */
#include "game/mouse_crowd.h"

#include <cmath>

#include "game/mouse.h"

namespace game {

std::vector<Mouse*> alive_mice(const eng::Node& holder) {
  std::vector<Mouse*> out;
  for (size_t i = 0; i < holder.child_count(); ++i) {
    auto* m = dynamic_cast<Mouse*>(holder.child(i));
    if (m && m->alive() && !m->is_queued_for_removal()) out.push_back(m);
  }
  return out;
}

void mouse_separate(const std::vector<Mouse*>& mice) {
  for (size_t i = 0; i < mice.size(); ++i) {
    for (size_t j = i + 1; j < mice.size(); ++j) {
      Mouse& a = *mice[i];
      Mouse& b = *mice[j];
      eng::Vec3 pa = a.position(), pb = b.position();
      double dx = pb.x - pa.x, dz = pb.z - pa.z;
      double minr = (a.radius + b.radius) * 0.8;
      double l = std::hypot(dx, dz);
      // Mice on the same spot have no direction to part in, and dividing by `l` would blow up.
      if (l >= minr || l <= 0.0001) continue;
      double k = (minr - l) * 0.5 / l;
      double px = dx * k, pz = dz * k;
      if (!a.eating()) {
        // Two radii of 0.29 allow 0.464; at 0.364 apart each moves 0.05, or one moves 0.1 if the
        // other eats.
        double f = b.eating() ? 2.0 : 1.0;
        a.set_position({pa.x - px * f, pa.y, pa.z - pz * f});
      }
      if (!b.eating()) {
        double f = a.eating() ? 2.0 : 1.0;
        b.set_position({pb.x + px * f, pb.y, pb.z + pz * f});
      }
    }
  }
}

}  // namespace game
