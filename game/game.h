#pragma once
// Game: the first of the global services. It holds the command-line options, the player's
// profile and its file, the achievements registry with its event, the lifetime counters and
// records, and the text lookup. Other objects read its fields directly; those that change a
// profile field call save() afterwards.
//
// A default-constructed Game holds the defaults and has no file: nothing is read or written
// until start() is called. Tests make one directly.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/io/config_file.h"
#include "engine/io/file_lock.h"
#include "engine/io/json.h"
#include "game/achievements.h"

namespace game {

// The profile file's name, in the per-user data folder's "tarvoline" folder.
inline constexpr const char* SAVE_FILE = "tarvoline.cfg";
inline constexpr const char* SAVE_FOLDER = "tarvoline";

// Counters in insertion order (stored ones first, then counters added later).
using Counters = nlohmann::ordered_map<std::string, int64_t>;

// What the application hands to Game::start.
struct GameStart {
  std::vector<std::string> args;  // the user arguments, without the program name
  std::string locale;             // e.g. "ru_RU.UTF-8"; empty: read LC_ALL, LC_MESSAGES, LANG
  std::string save_path;          // empty: default_save_path()
};

class Game {
 public:
  // Options: name → value text, or true for an option given without a value.
  std::map<std::string, eng::Json> args;

  // Profile.
  std::string lang = "en";  // "ru" shows Russian texts; every other value English
  bool sound_on = true;     // sound effects
  bool music_on = true;     // music
  bool cam_motion = true;   // the camera sways gently outside the menu
  int64_t best_score = 0;
  int64_t best_wave = 0;
  int64_t games_played = 0;
  std::string key;                 // player key from the score service; "" until greeted
  std::string pname;               // player name as the score service last reported it
  std::vector<eng::Json> pending;  // unsent score entries (maps), oldest first
  // Achievement id → Unix time of its unlock (0: from the server). Ids this game does not know
  // (a newer version's) are kept and written back, never shown.
  Counters ach;
  Counters totals = default_totals();   // lifetime counters
  eng::Json run = eng::Json::object();  // the saved unfinished run; empty when there is none

  // Where save() writes and load_save() reads; empty means nowhere. A profile that is a link
  // is resolved once at start(), so saves go to the link's target.
  std::string save_path;

  // Another copy of the game holds the profile (start() found its lock taken): this one plays
  // with what it read but never writes the file.
  bool read_only = false;
  // The text key of why the last save failed ("save_err_full", ...); "" while saves succeed.
  std::string save_error;

  // Raised once for each new unlock, after the profile has been saved.
  eng::Signal<std::string> achievement;
  // Raised with the reason's text key when a save fails for a reason not reported before, so the
  // player is told once; each such failure is also one line on standard error.
  eng::Signal<std::string> save_failed;

  // Start-up: parse the options, take the language from the locale, take the profile's lock
  // (or go read-only when another copy holds it), read the profile, apply the "lang" option, and
  // under "autotest" empty the profile in memory.
  void start(const GameStart& setup);

  // True when the option was given, whatever its value (even "0").
  bool flag(const std::string& name) const;
  // The option's value as text: "true" for one given without a value, "" for one not given.
  std::string arg_text(const std::string& name) const;

  // The text for a key in the current language; the key itself when the table lacks it.
  std::string t(const std::string& key) const;

  // Reads the profile file into the fields, line by line: every key that parses is kept, and a
  // damaged line, a value of the wrong type or one past its bound falls back for that key alone
  // (texts too long are cut). Whenever anything was dropped or cut, the file as it stood is kept
  // aside (tarvoline.cfg.damaged-<time>, the last few) before anything can be written over it,
  // and one line on standard error says so.
  void load_save();
  // Rewrites the whole profile file atomically. Does nothing under "autotest", in a read-only
  // copy or without a save_path. Returns whether the file was written; a failure sets save_error
  // and is reported once per distinct reason (save_failed, standard error). The old file stays.
  bool save();
  // "Progress cannot be saved: <reason>" in the current language; "" while saves work.
  std::string save_problem_text() const;

  // The two halves of load_save and save without the disk, for the loader's fuzz target:
  // read_profile takes the fields from a parsed file (what it dropped or cut goes into *notes,
  // one phrase each), profile_file builds the file save writes.
  void read_profile(const eng::ConfigFile& file, std::vector<std::string>* notes = nullptr);
  eng::ConfigFile profile_file() const;

  // Bounds on what the profile reader keeps.
  static constexpr size_t MAX_PROFILE_BYTES = size_t(16) << 20;
  static constexpr size_t MAX_PENDING = 10;
  static constexpr size_t MAX_KEY_BYTES = 256;
  static constexpr size_t MAX_LANG_BYTES = 16;
  static constexpr size_t MAX_COUNTERS = 64;  // lifetime counters, the seven included
  static constexpr size_t MAX_ENTRY_BYTES = 1024;
  static constexpr size_t MAX_RUN_BYTES = size_t(256) << 10;
  static constexpr int KEEP_DAMAGED = 3;

  // Counts a game over and keeps the records; true when the score beats the best strictly.
  // Counts stop at the largest int64_t rather than wrap (a hand-edited file may start there).
  bool record(int64_t score, int64_t wave);

  // The application's version string ("1.0" when none is configured).
  std::string version() const;

  // Whether the profile holds the stored id (one this game may not know) or the achievement.
  bool has_ach(const std::string& id) const;
  bool has_ach(Ach a) const;
  // Stores a new achievement with the current Unix time, saves, then raises `achievement` with
  // its id. One already held is ignored.
  void unlock(Ach a);
  // A counter's new value: unlocks every achievement whose rule (ACH_RULES) it reaches.
  void reached(Counter c, int64_t value);
  // The ids held, in the order they were stored.
  std::vector<std::string> ach_ids() const;

  // Adds n to a lifetime counter (created at 0 when missing), applies the achievements' rules
  // to it and returns the new value, held within int64_t instead of wrapping.
  int64_t add_total(Total t, int64_t n = 1);

  // The seven lifetime counters, each 0.
  static Counters default_totals();
  // The lock file beside a profile (".tarvoline.cfg.lock"): hidden, never taken for a profile.
  static std::string lock_file(const std::string& profile);

 private:
  void open_profile();
  void keep_damaged(const std::string& what);
  void report_save_failure(int err, const std::string& why);

  // Held for the life of the process by the copy that owns the profile.
  std::shared_ptr<eng::FileLock> lock_;
  std::string reported_error_;  // the last failure told to the player
  std::string save_refused_;    // why every save is refused (a broken link); "" normally
};

// True for the options that are switches: those command_line_options() lists without a value. A
// switch is on when given alone or with 1/true/yes/on (any case).
bool is_boolean_option(std::string_view name);

// Option parsing: "--name=value" or "name=value" or "--name"; one leading "--" is dropped,
// the value ends at a second "=", later names replace earlier ones. A switch given any other
// value (0, no, off, false, or anything else) is left off, with a line on standard error.
std::map<std::string, eng::Json> parse_args(const std::vector<std::string>& argv);

// "ru" for a locale whose language is Russian, Ukrainian, Belarusian or Kazakh, else "en".
std::string language_for_locale(const std::string& locale);

// The locale the environment asks for (LC_ALL, LC_MESSAGES, LANG, in that order), or "".
std::string environment_locale();

// $XDG_DATA_HOME/tarvoline/tarvoline.cfg, or ~/.local/share/tarvoline/tarvoline.cfg; "" when
// neither can be found.
std::string default_save_path();

}  // namespace game
