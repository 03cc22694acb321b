/*
 * Checks a submitted run against ceilings computed from its wave, revives and kills, and names the
 * first bound it breaks. plausible() tries the checks on time and revives first, then compares the
 * kills with max_kills() and the score with max_score(), both built on the per-wave formulas. The
 * ceilings are doubles, so a huge wave loses precision instead of overflowing.
 */
#include "server/plausibility.h"

#include <algorithm>

namespace srv {
namespace {

constexpr double MAX_MOUSE_POINTS = 30;  // a rat
constexpr double KING_POINTS = 250;
constexpr double MAX_CHEESE = 135;  // its 100 hit points, with room to spare

// Bounds for one wave n that never fall as n grows, so w waves are at most w times wave w.
double mice_in_wave(double n) {
  return std::min(5 + 3 * n, 70.0) + 4 + n / 5;
}
double points_in_wave(double n) {
  return MAX_MOUSE_POINTS * (std::min(5 + 3 * n, 70.0) + 4) + KING_POINTS * (n / 5);
}

}  // namespace

double max_kills(int64_t wave, int64_t revives) {
  const double w = static_cast<double>(wave);
  return (w + static_cast<double>(revives)) * mice_in_wave(w);
}

// Takes the lower of a ceiling from waves and one from kills. Wave 1, no revives, 1 kill: 410 *
// 12.2 = 5002 and 250 * 12.2 = 3050, so 3050 + 135 = 3185.
double max_score(int64_t wave, int64_t revives, int64_t kills) {
  const double w = static_cast<double>(wave);
  const double attempts = w + static_cast<double>(revives);
  const double by_waves = attempts * points_in_wave(w) * mice_in_wave(w);
  const double by_kills = static_cast<double>(kills) * KING_POINTS * mice_in_wave(w);
  const double bonus = MAX_CHEESE * w * (w + 1) / 2;
  return std::min(by_waves, by_kills) + bonus;
}

bool plausible(const ScoreRequest& e, std::string& detail) {
  if (e.wave > 1 && e.secs < e.wave - 1) {
    detail = "too few seconds for the waves cleared";
    return false;
  }
  if (e.revives > 0 && e.wave < 3) {
    detail = "revives before wave 3";
    return false;
  }
  if (e.revives > e.secs) {
    detail = "too many revives for the time played";
    return false;
  }
  if (static_cast<double>(e.kills) > max_kills(e.wave, e.revives)) {
    detail = "more kills than the waves held mice";
    return false;
  }
  if (static_cast<double>(e.score) > max_score(e.wave, e.revives, e.kills)) {
    detail = "a higher score than the waves and kills allow";
    return false;
  }
  return true;
}

}  // namespace srv
