/*
 * Computes eased progress from one base curve per Trans: ease settles the end points, then mirrors
 * or halves ease_in to get the other forms.
 */
#include "engine/math/easing.h"

#include <cmath>

#include "engine/math/vec.h"

namespace eng {
namespace {

// The "in" form of each curve; out and in-out are built from it.
double ease_in(Trans trans, double t) {
  switch (trans) {
    case Trans::LINEAR:
      return t;
    case Trans::SINE:
      return 1.0 - std::cos(t * PI / 2.0);
    case Trans::QUAD:
      return t * t;
    case Trans::CUBIC:
      return t * t * t;
    // Starts by going below 0: at t = 0.5 it gives 0.25 * (1.35079 - 1.70158), about -0.088.
    case Trans::BACK: {
      constexpr double s = 1.70158;  // about 10 % overshoot
      return t * t * ((s + 1.0) * t - s);
    }
    case Trans::ELASTIC: {
      if (t <= 0.0) return 0.0;
      if (t >= 1.0) return 1.0;
      constexpr double period = 0.3;
      // A quarter period of shift makes the sine -1 at u = 0, so the curve ends on 1.
      constexpr double s = period / 4.0;
      double u = t - 1.0;
      return -std::pow(2.0, 10.0 * u) * std::sin((u - s) * TAU / period);
    }
  }
  return t;
}

}  // namespace

double ease(Trans trans, Ease e, double t) {
  if (t <= 0.0) return 0.0;
  if (t >= 1.0) return 1.0;
  switch (e) {
    case Ease::IN:
      return ease_in(trans, t);
    case Ease::OUT:
      // The "in" curve turned half round: QUAD at 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
      return 1.0 - ease_in(trans, 1.0 - t);
    case Ease::IN_OUT:
      // Two half-size copies meet at 0.5: QUAD gives 0.125 at 0.25 and 0.875 at 0.75.
      return t < 0.5 ? ease_in(trans, 2.0 * t) / 2.0 : 1.0 - ease_in(trans, 2.0 - 2.0 * t) / 2.0;
  }
  return t;
}

}  // namespace eng
