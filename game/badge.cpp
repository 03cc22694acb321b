/*
 * Draws the medal as two filled circles and a star scaled to the control's size, with the colours
 * chosen by the unlocked flag.
 */
#include "game/badge.h"

#include <algorithm>
#include <cmath>

#include "engine/math/vec.h"

namespace game {

Badge::Badge(bool got_, std::string name) : eng::Control(std::move(name)), got(got_) {
  pointer_filter = eng::PointerFilter::IGNORE;
}

std::vector<eng::Vec2> Badge::star(eng::Vec2 centre, double r) {
  std::vector<eng::Vec2> pts;
  pts.reserve(10);
  for (int i = 0; i < 10; ++i) {
    double a = -eng::PI / 2 + i * eng::PI / 5;
    // Points lie 36 degrees apart; even ones are tips and odd ones notches. With r = 100 the
    // distances alternate between 58 and 25.
    double d = (i % 2 == 0 ? STAR_OUTER : STAR_INNER) * r;
    pts.push_back({centre.x + std::cos(a) * d, centre.y + std::sin(a) * d});
  }
  return pts;
}

void Badge::draw(eng::Painter& p) {
  eng::Vec2 c = size * 0.5;
  // The shorter side sets the radius, so the medal stays round in an oblong control.
  double r = std::min(size.x, size.y) * 0.5;
  if (r <= 0) return;
  eng::Color base = base_color();
  p.fill_circle(c, r, base.darkened(RIM_DARKEN));
  p.fill_circle(c, DISC * r, base);
  p.fill_polygon(star(c, r), got ? STAR_GOT : STAR_NOT);
}

}  // namespace game
