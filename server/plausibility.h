#pragma once
// Generous upper bounds on what a run can have reached, derived from the game's rules, so that
// an entry no run could produce is refused ("implausible") while every run the rules allow is
// accepted:
// - a wave n holds at most min(5 + 3n, 70) + 4 mice (a pack may overrun the count by four)
//   plus n / 5 King Rats; every kill is worth at most 30 points, a King 250;
// - a slam multiplies its points by its kills, and it can kill at most the mice of one wave;
// - a cleared wave adds the cheese's whole hit points (at most 100) times its number;
// - a revive replays the lost wave and is offered from wave 3 on;
// - before a wave's first mouse comes out 1.7 s pass in play, so a run that cleared w - 1 waves
//   has played at least w - 1 seconds, and a revive costs more than a second too.
#include <string>

#include "server/requests.h"

namespace srv {

// True when the entry is within the bounds; else false with the bound it broke in detail.
bool plausible(const ScoreRequest& e, std::string& detail);

// The bounds for a run at wave w with r revives (for tests and tools).
double max_kills(int64_t wave, int64_t revives);
double max_score(int64_t wave, int64_t revives, int64_t kills);

}  // namespace srv
