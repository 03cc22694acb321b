#pragma once
// Every profile field of a Game as one JSON value, for comparing whole profiles at once.
#include "engine/io/json.h"
#include "game/game.h"

namespace game_test {

inline eng::Json profile_of(const game::Game& g) {
  eng::Json totals = eng::Json::object(), ach = eng::Json::object();
  for (auto& [k, v] : g.totals) totals[k] = v;
  for (auto& [k, v] : g.ach) ach[k] = v;
  return {{"lang", g.lang},
          {"sound_on", g.sound_on},
          {"music_on", g.music_on},
          {"cam_motion", g.cam_motion},
          {"best_score", g.best_score},
          {"best_wave", g.best_wave},
          {"games_played", g.games_played},
          {"key", g.key},
          {"pname", g.pname},
          {"pending", eng::Json(g.pending)},
          {"ach", ach},
          {"totals", totals},
          {"run", g.run}};
}

}  // namespace game_test
