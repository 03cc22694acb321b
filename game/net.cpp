#include "game/net.h"

namespace game {

eng::Json ScoreEntry::to_json() const {
  eng::Json j = eng::Json::object();
  j["score"] = score;
  j["wave"] = wave;
  j["kills"] = kills;
  j["revives"] = revives;
  j["secs"] = secs;
  j["final"] = final;
  return j;
}

double Net::ach_percent(const std::string& id) const {
  const eng::Json* players = eng::json_member(ach_stats, "players");
  int64_t n = players ? eng::json_int(*players).value_or(0) : 0;
  if (n <= 0) return -1;
  int64_t held = 0;
  if (const eng::Json* counts = eng::json_member(ach_stats, "counts"))
    if (const eng::Json* c = eng::json_member(*counts, id)) held = eng::json_int(*c).value_or(0);
  return 100.0 * double(held) / double(n);
}

}  // namespace game
