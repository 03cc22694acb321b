#include "game/game.h"

#include <sys/stat.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/user_data.h"
#include "game/command_line.h"
#include "game/hud_dialog.h"
#include "game/text.h"

namespace game {
namespace {

using eng::ConfigFile;
using eng::Json;

// Each read returns the fallback when the key is absent or holds another type; a value that is
// there but cannot be used is named in *notes.
struct ProfileReader {
  const ConfigFile& f;
  std::vector<std::string>* notes;

  void note(const std::string& what) const {
    if (notes) notes->push_back(what);
  }
  const Json* find(const char* sec, const char* key) const { return f.find(sec, key); }

  template <class T, class Read>
  T read(const char* sec, const char* key, T fallback, Read read_value) const {
    const Json* v = find(sec, key);
    if (!v) return fallback;
    auto got = read_value(*v);
    if (!got) note(std::string(sec) + "/" + key + " has a value of the wrong kind");
    return got ? T(*got) : fallback;
  }
  std::string text(const char* sec, const char* key, std::string fallback, size_t max_bytes) const {
    std::string out = read(sec, key, fallback, eng::json_text);
    if (out.size() <= max_bytes) return out;
    note(std::string(sec) + "/" + key + " is too long");
    return fallback;
  }
  bool boolean(const char* sec, const char* key, bool fallback) const {
    return read(sec, key, fallback, eng::json_bool);
  }
  int64_t integer(const char* sec, const char* key, int64_t fallback) const {
    return read(sec, key, fallback, eng::json_int);
  }
};

// Cuts a UTF-8 text to at most max_chars code points; true when it was longer.
bool cut_to_chars(std::string& s, size_t max_chars) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((uint8_t(s[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (++chars > max_chars) {
      s.resize(i);
      return true;
    }
  }
  return false;
}

// Copies the integer members of a stored map into counters; other members are skipped, and no
// more than max_count counters are kept.
void merge_counters(const Json* stored, Counters& into, size_t max_count, const ProfileReader& rd,
                    const char* what) {
  if (!stored) return;
  if (!stored->is_object()) return rd.note(std::string(what) + " is not a map");
  size_t dropped = 0;
  for (auto& [k, v] : stored->items()) {
    auto n = eng::json_int(v);
    bool fits = k.size() <= 64 && (into.count(k) || into.size() < max_count);
    if (n && fits)
      into[k] = *n;
    else
      ++dropped;
  }
  if (dropped) rd.note(std::to_string(dropped) + " entries of " + what + " were dropped");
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

bool is_boolean_option(std::string_view name) {
  for (const OptionHelp& o : command_line_options())
    if (name == o.name) return o.value[0] == '\0';
  return false;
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
    std::string name(rest.substr(0, eq));
    std::string_view value = rest.substr(eq + 1);
    value = value.substr(0, value.find('='));
    if (!is_boolean_option(name)) {
      out[name] = std::string(value);
      continue;
    }
    // A switch is on when given alone or as 1/true/yes/on; any other value leaves it off.
    std::string v = lower(std::string(value));
    if (v == "1" || v == "true" || v == "yes" || v == "on") {
      out[name] = true;
    } else {
      out.erase(name);
      eng::log_warn("options", "--%s=%s: a switch takes no value or 1/true/yes/on; it stays off",
                    name.c_str(), std::string(value).c_str());
    }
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

std::string Game::lock_file(const std::string& profile) {
  size_t slash = profile.find_last_of('/');
  std::string name = slash == std::string::npos ? profile : profile.substr(slash + 1);
  return eng::parent_dir(profile) + "/." + name + ".lock";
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
  open_profile();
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

void Game::open_profile() {
  // The tour never writes the profile, so it takes no lock a player's copy could want.
  if (save_path.empty() || flag("autotest")) return;
  struct stat st {};
  if (::lstat(save_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Saves replace the file by renaming, which would put a plain file in the link's place:
    // they go to its target instead, found once here.
    char target[PATH_MAX];
    if (realpath(save_path.c_str(), target)) {
      save_path = target;
    } else {
      // Writing would replace the link with a plain file; saves refuse instead.
      save_refused_ = "the profile is a link that leads nowhere";
      return;
    }
  }
  bool held_elsewhere = false;
  std::string why;
  lock_ = std::make_shared<eng::FileLock>();
  if (!lock_->acquire(lock_file(save_path), &held_elsewhere, &why)) {
    if (held_elsewhere) {
      read_only = true;
      eng::log_warn("profile",
                    "another copy of the game is using %s; this one plays without saving",
                    save_path.c_str());
    }
    // A folder where no lock can be made is one where no save can be made either: the first
    // save says so.
    return;
  }
  // Only the holder of the lock writes the profile, so temporary files left now are a dead
  // process's.
  if (int stale = eng::remove_stale_temp_files(save_path))
    eng::log_warn("profile", "removed %d unfinished save%s beside %s", stale, stale == 1 ? "" : "s",
                  save_path.c_str());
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
  bool cut = false;
  std::string why;
  auto text = eng::read_file_prefix(save_path, MAX_PROFILE_BYTES, &cut, &why);
  if (!text) {
    // A missing profile is a first start; anything else is worth a word.
    struct stat st {};
    if (::lstat(save_path.c_str(), &st) != 0) return;
    if (S_ISREG(st.st_mode))
      keep_damaged("it cannot be read: " + why);
    else
      eng::log_warn("profile", "cannot read the profile %s: %s", save_path.c_str(), why.c_str());
    return;
  }
  eng::ConfigDamage damage;
  ConfigFile file = ConfigFile::from_text_lenient(*text, &damage);
  std::vector<std::string> notes;
  if (cut) notes.push_back("it is larger than " + std::to_string(MAX_PROFILE_BYTES) + " bytes");
  if (!damage.bad_lines.empty()) {
    std::string lines;
    for (size_t i = 0; i < damage.bad_lines.size() && i < 8; ++i)
      lines += (i ? ", " : "") + std::to_string(damage.bad_lines[i]);
    if (damage.bad_lines.size() > 8) lines += ", ...";
    notes.push_back("unreadable lines " + lines);
  }
  if (damage.cut_off && !text->empty()) notes.push_back("its end is missing");
  read_profile(file, &notes);
  if (notes.empty()) return;
  std::string what;
  for (const std::string& n : notes) what += (what.empty() ? "" : "; ") + n;
  keep_damaged(what);
}

void Game::keep_damaged(const std::string& what) {
  // A copy that never writes the file cannot lose it.
  if (read_only || flag("autotest")) {
    eng::log_warn("profile", "%s is damaged (%s)", save_path.c_str(), what.c_str());
    return;
  }
  std::string aside = eng::keep_copy_aside(save_path, "damaged", KEEP_DAMAGED);
  eng::log_warn("profile", "%s is damaged (%s); %s%s", save_path.c_str(), what.c_str(),
                aside.empty() ? "no copy could be kept" : "it is kept as ", aside.c_str());
}

void Game::read_profile(const ConfigFile& f, std::vector<std::string>* notes) {
  ProfileReader rd{f, notes};
  lang = rd.text("settings", "lang", lang, MAX_LANG_BYTES);
  sound_on = rd.boolean("settings", "sound", true);
  music_on = rd.boolean("settings", "music", true);
  cam_motion = rd.boolean("settings", "cam_motion", true);
  best_score = rd.integer("stats", "best_score", 0);
  best_wave = rd.integer("stats", "best_wave", 0);
  games_played = rd.integer("stats", "games", 0);
  key = rd.text("net", "key", "", MAX_KEY_BYTES);
  pname = rd.text("net", "name", "", std::numeric_limits<size_t>::max());
  if (cut_to_chars(pname, NAME_MAX_CHARS))
    rd.note("net/name was cut to " + std::to_string(NAME_MAX_CHARS) + " characters");

  pending.clear();
  if (const Json* p = f.find("net", "pending"); p && p->is_array()) {
    size_t dropped = 0;
    for (auto& entry : *p) {
      if (entry.is_object() && eng::dump_json(entry).size() <= MAX_ENTRY_BYTES)
        pending.push_back(entry);
      else
        ++dropped;
    }
    // The newest entries are the ones kept when there are too many.
    if (pending.size() > MAX_PENDING) {
      dropped += pending.size() - MAX_PENDING;
      pending.erase(pending.begin(), pending.end() - MAX_PENDING);
    }
    if (dropped) rd.note(std::to_string(dropped) + " entries of net/pending were dropped");
  }

  ach.clear();
  // Ids this game does not know are kept too (a newer build's, or the score service's).
  merge_counters(f.find("ach", "ids"), ach, MAX_COUNTERS, rd, "ach/ids");

  // Stored counters are merged: the seven always exist, extra ones are kept.
  totals = default_totals();
  merge_counters(f.find("stats", "totals"), totals, MAX_COUNTERS, rd, "stats/totals");

  run = Json::object();
  if (const Json* snapshot = f.find("run", "snapshot")) {
    if (!snapshot->is_object())
      rd.note("run/snapshot is not a map");
    else if (eng::dump_json(*snapshot).size() > MAX_RUN_BYTES)
      rd.note("run/snapshot is too large");
    else
      run = *snapshot;
  }
}

bool Game::save() {
  if (flag("autotest") || read_only || save_path.empty()) return false;
  if (!save_refused_.empty()) {
    report_save_failure(ELOOP, save_refused_);
    return false;
  }
  std::string why;
  if (profile_file().save(save_path, &why)) {
    save_error.clear();
    reported_error_.clear();  // a later failure is news again
    return true;
  }
  report_save_failure(errno, why);
  return false;
}

void Game::report_save_failure(int err, const std::string& why) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      save_error = "save_err_full";
      break;
    case EROFS:
    case EACCES:
    case EPERM:
      save_error = "save_err_readonly";
      break;
    case ENOTDIR:
    case EISDIR:
    case EEXIST:
      save_error = "save_err_in_the_way";
      break;
    case ELOOP:
      save_error = "save_err_link";
      break;
    default:
      save_error = "save_err_other";
  }
  std::string told = save_error + ":" + why;
  if (told == reported_error_) return;
  reported_error_ = told;
  eng::log_error("profile", "progress cannot be saved to %s: %s", save_path.c_str(), why.c_str());
  save_failed.emit(save_error);
}

std::string Game::save_problem_text() const {
  if (save_error.empty()) return {};
  return fill(t("save_failed"), {t(save_error)});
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
