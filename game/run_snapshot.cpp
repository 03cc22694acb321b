/*
 * Converts a live run to a snapshot and its JSON, and back again. Saving goes through capture()
 * and then to_json(), loading through from_json() and then restore(). The checks are split between
 * the two loading steps: from_json() limits the plain fields and the cheese but copies the upgrade
 * and stat maps as they are, and restore() limits their values one key at a time.
 */
#include "game/run_snapshot.h"

#include <algorithm>
#include <cmath>

#include "game/upgrade.h"

namespace game {

namespace {

// Compared as a double before converting: converting an out-of-range double is undefined, and
// double(hi) may round up past hi (2^63 for the largest int64_t), so the ends are returned as
// they are rather than converted back.
int64_t clamp_to_int(double v, int64_t lo, int64_t hi) {
  // NaN needs its own test because it compares false with everything and would reach the
  // conversion. A fraction is cut off, so 7.9 becomes 7.
  if (std::isnan(v) || v <= double(lo)) return lo;
  if (v >= double(hi)) return hi;
  return std::clamp(int64_t(v), lo, hi);
}

CheeseState read_cheese(const eng::Json& j) {
  CheeseState raw = CheeseState::from_json(j);
  CheeseState s;
  if (std::isfinite(raw.hp)) s.hp = std::max(raw.hp, 1.0);
  for (auto b : raw.bites) {
    // Tested before the clamps, since std::clamp passes NaN through. A bad bite is dropped alone
    // and the others are kept.
    if (!std::all_of(b.begin(), b.end(), [](double v) { return std::isfinite(v); })) continue;
    if (std::hypot(b[0], b[1], b[2]) > RunSnapshot::MAX_BITE_AT) continue;
    // A radius out of range is corrected, not dropped: 0.5 becomes 0.32.
    b[3] = std::clamp(b[3], RunSnapshot::MIN_BITE_R, RunSnapshot::MAX_BITE_R);
    b[4] = std::clamp(b[4], RunSnapshot::MIN_BITE_R, RunSnapshot::MAX_BITE_R);
    b[5] = std::max(b[5], 0.0);
    s.bites.push_back(b);
  }
  return s;
}

}  // namespace

int64_t RunSnapshot::read_int(const eng::Json& j, const char* key, int64_t lo, int64_t hi,
                              int64_t fallback) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  // Must come before the integer test, which is also true for unsigned values: reading 2^64 - 1 as
  // int64_t would give -1 and clamp to lo instead of hi. The cast of hi below requires it not to
  // be negative.
  if (it->is_number_unsigned()) {
    uint64_t v = it->get<uint64_t>();
    return v >= uint64_t(hi) ? hi : std::max(int64_t(v), lo);
  }
  if (it->is_number_integer()) return std::clamp(it->get<int64_t>(), lo, hi);
  return clamp_to_int(it->get<double>(), lo, hi);
}

int64_t RunSnapshot::read_count(const eng::Json& map, const std::string& key, int64_t hi) {
  return read_int(map, key.c_str(), 0, hi, 0);
}

eng::Json RunSnapshot::to_json() const {
  eng::Json j = eng::Json::object();
  j["wave"] = wave;
  j["cards"] = cards;
  j["score"] = score;
  j["kills"] = kills;
  j["cheese"] = cheese.to_json();
  j["upgrades"] = upgrades;
  j["revives"] = revives;
  j["secs"] = secs;
  j["stats"] = stats;
  return j;
}

RunSnapshot RunSnapshot::from_json(const eng::Json& j) {
  RunSnapshot r;
  if (!j.is_object()) return r;
  r.wave = read_int(j, "wave", 1, MAX_WAVE, 1);
  auto cards = j.find("cards");
  r.cards = cards != j.end() && cards->is_boolean() && cards->get<bool>();
  r.score = read_int(j, "score", 0, MAX_COUNT, 0);
  r.kills = read_int(j, "kills", 0, MAX_COUNT, 0);
  auto cheese = j.find("cheese");
  if (cheese != j.end() && cheese->is_object()) r.cheese = read_cheese(*cheese);
  auto upgrades = j.find("upgrades");
  if (upgrades != j.end() && upgrades->is_object()) r.upgrades = *upgrades;
  r.revives = read_int(j, "revives", 0, MAX_COUNT, 0);
  auto secs = j.find("secs");
  if (secs != j.end() && secs->is_number()) {
    double v = secs->get<double>();
    r.secs = std::isfinite(v) ? std::clamp(v, 0.0, MAX_SECS) : 0.0;
  }
  auto stats = j.find("stats");
  if (stats != j.end() && stats->is_object()) r.stats = *stats;
  return r;
}

RunSnapshot RunSnapshot::capture(const RunState& run, bool cards, const CheeseState& cheese) {
  RunSnapshot r;
  r.wave = run.wave;
  r.cards = cards;
  // If the wave began at 500 points and the run now has 620, a mid-wave save keeps 500, so
  // replaying the wave does not count its points twice. On the cards it keeps 620.
  r.score = cards ? run.score : run.wave_start_score;
  r.kills = cards ? run.kills : run.wave_start_kills;
  r.cheese = cheese;
  // Stored by name rather than position, so reordering the table leaves saved runs readable.
  for (size_t i = 0; i < UPGRADES.size(); ++i) r.upgrades[UPGRADES[i]] = run.upgrades.values[i];
  r.revives = run.revives;
  r.secs = run.secs;
  for (size_t i = 0; i < STAT_KEYS.size(); ++i) r.stats[STAT_KEYS[i]] = run.stats.values[i];
  return r;
}

void RunSnapshot::restore(RunState& run) const {
  run.score = score;
  run.kills = kills;
  run.revives = revives;
  run.secs = secs;
  // Walks the known keys only: an unknown key in the profile is ignored and a missing one sets its
  // tally to 0.
  for (size_t i = 0; i < STAT_KEYS.size(); ++i)
    run.stats.values[i] = read_count(stats, STAT_KEYS[i], MAX_COUNT);
  for (size_t i = 0; i < UPGRADES.size(); ++i)
    run.upgrades.values[i] = read_count(upgrades, UPGRADES[i], upgrade_limit(Upgrade(i)));
}

}  // namespace game
