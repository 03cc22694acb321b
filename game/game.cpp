#include "game/game.h"

#include <cstdlib>
#include <limits>

#include "engine/core/clock.h"
#include "engine/io/user_data.h"
#include "game/text.h"

namespace game {
namespace {

using eng::ConfigFile;
using eng::Json;

// Each read returns the fallback when the key is absent or holds another type.
std::string read_text(const ConfigFile& f, const char* sec, const char* key, std::string fallback) {
  const Json* v = f.find(sec, key);
  return v ? eng::json_text(*v).value_or(fallback) : fallback;
}

bool read_bool(const ConfigFile& f, const char* sec, const char* key, bool fallback) {
  const Json* v = f.find(sec, key);
  return v ? eng::json_bool(*v).value_or(fallback) : fallback;
}

int64_t read_int(const ConfigFile& f, const char* sec, const char* key, int64_t fallback) {
  const Json* v = f.find(sec, key);
  return v ? eng::json_int(*v).value_or(fallback) : fallback;
}

// Copies the integer members of a stored map into counters; other members are skipped.
void merge_counters(const Json* stored, Counters& into) {
  if (!stored || !stored->is_object()) return;
  for (auto& [k, v] : stored->items()) {
    if (auto n = eng::json_int(v)) into[k] = *n;
  }
}

Json counters_json(const Counters& counters) {
  Json out = Json::object();
  for (auto& [k, v] : counters) out[k] = v;
  return out;
}

int64_t saturating_add(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

std::optional<Ach> find_ach(std::string_view id) {
  for (size_t i = 0; i < ACHIEVEMENTS.size(); ++i)
    if (id == ACHIEVEMENTS[i]) return Ach(i);
  return std::nullopt;
}

bool is_achievement(std::string_view id) {
  return find_ach(id).has_value();
}

std::map<std::string, Json> parse_args(const std::vector<std::string>& argv) {
  std::map<std::string, Json> out;
  for (std::string_view rest : argv) {
    if (rest.substr(0, 2) == "--") rest.remove_prefix(2);
    size_t eq = rest.find('=');
    if (eq == std::string_view::npos) {
      out[std::string(rest)] = true;
      continue;
    }
    std::string_view value = rest.substr(eq + 1);
    value = value.substr(0, value.find('='));
    out[std::string(rest.substr(0, eq))] = std::string(value);
  }
  return out;
}

std::string language_for_locale(const std::string& locale) {
  std::string code = lower(locale.substr(0, locale.find_first_of("_-.@")));
  return (code == "ru" || code == "uk" || code == "be" || code == "kk") ? "ru" : "en";
}

std::string environment_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && v[0]) return v;
  }
  return {};
}

std::string default_save_path() {
  std::string dir = eng::user_data_dir(SAVE_FOLDER);
  return dir.empty() ? std::string() : dir + "/" + SAVE_FILE;
}

Counters Game::default_totals() {
  Counters c;
  for (const char* k : TOTAL_KEYS) c[k] = 0;
  return c;
}

void Game::start(const GameStart& setup) {
  args = parse_args(setup.args);
  lang = language_for_locale(setup.locale.empty() ? environment_locale() : setup.locale);
  save_path = setup.save_path.empty() ? default_save_path() : setup.save_path;
  load_save();
  if (flag("lang")) lang = arg_text("lang");
  if (flag("autotest")) {
    // The tour plays on an empty profile and never writes it.
    sound_on = false;
    music_on = false;
    run = Json::object();
    ach.clear();
    for (auto& [k, v] : totals) v = 0;
    key.clear();
    pname.clear();
    pending.clear();
  }
}

bool Game::flag(const std::string& name) const {
  return args.count(name) > 0;
}

std::string Game::arg_text(const std::string& name) const {
  auto it = args.find(name);
  if (it == args.end()) return {};
  if (it->second.is_string()) return it->second.get<std::string>();
  return eng::dump_json(it->second);
}

std::string Game::t(const std::string& text_key) const {
  return text_for(text_key, lang);
}

void Game::load_save() {
  if (save_path.empty()) return;
  if (auto file = ConfigFile::load(save_path)) read_profile(*file);
}

void Game::read_profile(const ConfigFile& f) {
  lang = read_text(f, "settings", "lang", lang);
  sound_on = read_bool(f, "settings", "sound", true);
  music_on = read_bool(f, "settings", "music", true);
  cam_motion = read_bool(f, "settings", "cam_motion", true);
  best_score = read_int(f, "stats", "best_score", 0);
  best_wave = read_int(f, "stats", "best_wave", 0);
  games_played = read_int(f, "stats", "games", 0);
  key = read_text(f, "net", "key", "");
  pname = read_text(f, "net", "name", "");

  pending.clear();
  if (const Json* p = f.find("net", "pending"); p && p->is_array())
    for (auto& entry : *p)
      if (entry.is_object()) pending.push_back(entry);

  ach.clear();
  merge_counters(f.find("ach", "ids"), ach);

  // Stored counters are merged: the seven always exist, extra ones are kept.
  totals = default_totals();
  merge_counters(f.find("stats", "totals"), totals);

  const Json* snapshot = f.find("run", "snapshot");
  run = snapshot && snapshot->is_object() ? *snapshot : Json::object();
}

bool Game::save() {
  if (flag("autotest") || save_path.empty()) return false;
  return profile_file().save(save_path);
}

ConfigFile Game::profile_file() const {
  // Built from scratch in this order; nothing of the old file is carried over.
  ConfigFile f;
  f.set_value("settings", "lang", lang);
  f.set_value("settings", "sound", sound_on);
  f.set_value("settings", "music", music_on);
  f.set_value("stats", "best_score", best_score);
  f.set_value("stats", "best_wave", best_wave);
  f.set_value("stats", "games", games_played);
  f.set_value("settings", "cam_motion", cam_motion);
  f.set_value("stats", "totals", counters_json(totals));
  f.set_value("net", "key", key);
  f.set_value("net", "name", pname);
  f.set_value("net", "pending", Json(pending));
  f.set_value("ach", "ids", counters_json(ach));
  f.set_value("run", "snapshot", run.is_object() ? run : Json::object());
  return f;
}

bool Game::record(int64_t score, int64_t wave) {
  games_played = saturating_add(games_played, 1);
  bool new_best = score > best_score;
  if (new_best) best_score = score;
  if (wave > best_wave) best_wave = wave;
  save();
  return new_best;
}

std::string Game::version() const {
#ifdef TARVOLINE_VERSION
  std::string v = TARVOLINE_VERSION;
  if (!v.empty()) return v;
#endif
  return "1.0";
}

bool Game::has_ach(const std::string& id) const {
  return ach.find(id) != ach.end();
}

bool Game::has_ach(Ach a) const {
  return has_ach(ach_id(a));
}

void Game::unlock(Ach a) {
  std::string id = ach_id(a);
  if (has_ach(id)) return;
  ach[id] = eng::clock().unix_time();
  save();
  achievement.emit(id);
}

void Game::reached(Counter c, int64_t value) {
  for (const AchRule& rule : ACH_RULES)
    if (rule.counter == c && value >= rule.at) unlock(rule.ach);
}

std::vector<std::string> Game::ach_ids() const {
  std::vector<std::string> ids;
  for (auto& [id, when] : ach) ids.push_back(id);
  return ids;
}

int64_t Game::add_total(Total t, int64_t n) {
  int64_t& counter = totals[total_key(t)];
  counter = saturating_add(counter, n);
  reached(counter_of(t), counter);
  return counter;
}

}  // namespace game
