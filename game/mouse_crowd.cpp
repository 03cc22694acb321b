#include "game/mouse_crowd.h"

#include <cmath>

#include "game/mouse.h"

namespace game {

void mouse_separate(const std::vector<Mouse*>& alive) {
  for (size_t i = 0; i < alive.size(); ++i) {
    Mouse* a = alive[i];
    for (size_t j = i + 1; j < alive.size(); ++j) {
      Mouse* b = alive[j];
      eng::Vec3 pa = a->position(), pb = b->position();
      double dx = pb.x - pa.x, dz = pb.z - pa.z;
      double minr = (a->radius + b->radius) * 0.8;
      double l2 = dx * dx + dz * dz;
      if (l2 >= minr * minr) continue;  // the common case, without a square root
      double l = std::sqrt(l2);
      if (l <= 0.0001) continue;
      double f = (minr - l) * 0.5 / l;
      eng::Vec3 push{dx * f, 0, dz * f};
      if (!a->eating()) a->set_position(pa - push * (b->eating() ? 2.0 : 1.0));
      if (!b->eating()) b->set_position(pb + push * (a->eating() ? 2.0 : 1.0));
    }
  }
}

}  // namespace game
