#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

#include "engine/core/clock.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "game/game.h"
#include "tests/game/game_profile_json.h"
#include "tests/io/temp_dir.h"

namespace {

using eng::Json;
using game::Game;
using game_test::profile_of;

// The profile of a fresh Game with some fields changed.
Json defaults_with(const Json& changes, const char* lang = "en") {
  Game fresh;
  fresh.lang = lang;
  Json p = profile_of(fresh);
  for (auto& [k, v] : changes.items()) p[k] = v;
  return p;
}

const char* FULL_PROFILE =
    "[settings]\n"
    "lang = \"ru\"\n"
    "sound = false\n"
    "music = false\n"
    "cam_motion = false\n"
    "[stats]\n"
    "best_score = 12345\n"
    "best_wave = 17\n"
    "games = 40\n"
    "totals = {\"kills\":900,\"kings\":3,\"trap_kills\":4,\"helmets\":5,\"china\":6,"
    "\"cheese_slaps\":7,\"revives\":8}\n"
    "[net]\n"
    "key = \"k-123\"\n"
    "name = \"Сырный Барон\"\n"
    "pending = [{\"score\":10,\"wave\":2,\"final\":true}]\n"
    "[ach]\n"
    "ids = {\"wave5\":1767225600,\"first_squash\":0}\n"
    "[run]\n"
    "snapshot = {\"wave\":6,\"score\":800,\"cheese\":{\"hp\":61.5,\"bites\":[]}}\n"
    "; end\n";

// A profile file's text made whole with its closing line.
std::string whole(const std::string& body) {
  return body + "; end\n";
}

// Runs body in a child process and returns its exit code (-1 when it did not exit normally).
template <class Body>
int in_child(Body body) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.unix = 1800000000;
    eng::set_clock(&clock_);
  }
  void TearDown() override {
    eng::set_clock(nullptr);
    eng::fail_atomic_writes_at(eng::WriteStep::NONE);
  }

  std::string path() const { return dir_.file("tarvoline/tarvoline.cfg"); }
  void write_profile(const std::string& text) { ASSERT_TRUE(eng::write_file_atomic(path(), text)); }
  std::string file_text() const { return eng::read_file(path()).value_or("(no file)"); }
  std::vector<std::string> profile_dir_entries() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(eng::parent_dir(path()), ec))
      if (e.path().filename() != ".tarvoline.cfg.lock") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The copies the reader kept of damaged files.
  std::vector<std::string> damaged_copies() const {
    std::vector<std::string> out;
    for (const std::string& e : profile_dir_entries())
      if (e.rfind("tarvoline.cfg.damaged-", 0) == 0) out.push_back(e);
    return out;
  }
  void remove_profile_folder() {
    std::error_code ec;
    std::filesystem::remove_all(eng::parent_dir(path()), ec);
  }

  std::unique_ptr<Game> start(std::vector<std::string> args = {},
                              std::string locale = "en_US.UTF-8") {
    auto g = std::make_unique<Game>();
    g->start({std::move(args), std::move(locale), path()});
    return g;
  }
  // What the file holds now, read as a start would but without taking the profile's lock (so
  // while the Game under test still holds it).
  std::unique_ptr<Game> peek() const {
    auto g = std::make_unique<Game>();
    g->lang = "en";
    g->save_path = path();
    g->load_save();
    return g;
  }

  test_io::TempDir dir_;
  eng::FixedClock clock_;
};

TEST_F(Profile, LoadingFilesOfEveryShape) {
  struct Case {
    const char* what;
    std::optional<std::string> text;  // none: no file
    Json want;                        // changes from the defaults
  };
  const Json full = {
      {"lang", "ru"},
      {"sound_on", false},
      {"music_on", false},
      {"cam_motion", false},
      {"best_score", 12345},
      {"best_wave", 17},
      {"games_played", 40},
      {"key", "k-123"},
      {"pname", "Сырный Барон"},
      {"pending", Json::array({{{"score", 10}, {"wave", 2}, {"final", true}}})},
      {"ach", {{"wave5", 1767225600}, {"first_squash", 0}}},
      {"totals",
       {{"kills", 900},
        {"kings", 3},
        {"trap_kills", 4},
        {"helmets", 5},
        {"china", 6},
        {"cheese_slaps", 7},
        {"revives", 8}}},
      {"run", {{"wave", 6}, {"score", 800}, {"cheese", {{"hp", 61.5}, {"bites", Json::array()}}}}},
  };
  std::string full_text = FULL_PROFILE;
  std::string with_junk =
      whole("[extra]\nfoo = 1\n" + full_text.substr(0, full_text.rfind("; end")) +
            "[settings]\nunknown = [1,2]\n");

  const Case cases[] = {
      {"no file", std::nullopt, Json::object()},
      {"empty file", "", Json::object()},
      {"garbage", "\x01\x02 not a profile", Json::object()},
      {"every field", FULL_PROFILE, full},
      {"unknown sections and keys", with_junk, full},
      {"only some keys",
       "[settings]\nmusic = false\n[stats]\nbest_wave = 3\n; end\n",
       {{"music_on", false}, {"best_wave", 3}}},
      {"a value of the wrong type leaves only that field",
       "[settings]\nlang = 5\nsound = \"yes\"\nmusic = false\n"
       "[stats]\nbest_score = \"12\"\nbest_wave = 4\ngames = 2.5\ntotals = [1, 2]\n"
       "[net]\nkey = null\nname = \"Бобр\"\npending = {\"score\":1}\n"
       "[ach]\nids = [\"wave5\"]\n[run]\nsnapshot = [6]\n; end\n",
       {{"music_on", false}, {"best_wave", 4}, {"pname", "Бобр"}}},
      {"a whole-numbered real counts as an integer",
       "[stats]\nbest_score = 120.0\n; end\n",
       {{"best_score", 120}}},
      {"totals are merged into the seven counters",
       "[stats]\ntotals = {\"pies\":3,\"kills\":12,\"kings\":\"x\",\"china\":1.5}\n; end\n",
       {{"totals",
         {{"kills", 12},
          {"kings", 0},
          {"trap_kills", 0},
          {"helmets", 0},
          {"china", 0},
          {"cheese_slaps", 0},
          {"revives", 0},
          {"pies", 3}}}}},
      {"achievements keep their order and a newer game's ids; bad times are dropped",
       "[ach]\nids = {\"whiff\":5,\"no_such\":1,\"king\":\"soon\",\"double\":7}\n; end\n",
       {{"ach", {{"whiff", 5}, {"no_such", 1}, {"double", 7}}}}},
      {"pending keeps only the entries that are maps",
       "[net]\npending = [{\"score\":1}, 7, \"x\", {\"score\":2}]\n; end\n",
       {{"pending", Json::array({{{"score", 1}}, {{"score", 2}}})}}},
  };
  for (const Case& c : cases) {
    remove_profile_folder();
    if (c.text) write_profile(*c.text);
    EXPECT_EQ(profile_of(*start()), defaults_with(c.want)) << c.what;
  }
}

// One damaged value, line or end costs that key alone: the rest is read, the file as it stood is
// kept aside before anything is written over it, and the next save loses nothing that was read.
TEST_F(Profile, ADamagedFileKeepsEveryKeyThatParses) {
  const std::string full = FULL_PROFILE;
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string t = full;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  std::string deep = "snapshot = ";
  deep.append(70, '[').append(70, ']');
  std::string many_pending = "pending = [";
  for (int i = 1; i <= 15; ++i) {
    if (i > 1) many_pending += ",";
    many_pending += "{\"score\":";
    many_pending += std::to_string(i);
    many_pending += "}";
  }
  many_pending += "]";
  Json last_ten = Json::array();
  for (int i = 6; i <= 15; ++i) last_ten.push_back({{"score", i}});

  struct Case {
    const char* what;
    std::string text;
    Json lost;  // the fields that fall back, with the values they fall back to
    bool kept_aside = true;
  };
  Game fresh;
  const Json defaults = profile_of(fresh);
  const Case cases[] = {
      {"a name that is not UTF-8", replace("\"Сырный Барон\"", "\"\xff\xfe\""), {{"pname", ""}}},
      {"a number out of range", replace("12345", "1e999"), {{"best_score", 0}}},
      {"a whole number past int64", replace("12345", "99999999999999999999"), {{"best_score", 0}}},
      {"nesting too deep",
       replace("snapshot = {\"wave\":6,\"score\":800,\"cheese\":{\"hp\":61.5,\"bites\":[]}}", deep),
       {{"run", Json::object()}}},
      {"a damaged line", replace("games = 40", "games = 4@0"), {{"games_played", 0}}},
      {"a damaged section line takes its keys with it",
       replace("[net]", "[ne t"),
       {{"key", ""}, {"pname", ""}, {"pending", Json::array()}}},
      {"a key before any section", "key_first = 1\n" + full, {}},
      {"no final newline", full.substr(0, full.size() - 1), {}, false},
      {"cut off after a whole line",
       full.substr(0, full.find("[ach]")),
       {{"ach", Json::object()}, {"run", Json::object()}}},
      {"cut inside a number",
       full.substr(0, full.find("12345") + 3),
       {{"best_score", 0},
        {"best_wave", 0},
        {"games_played", 0},
        {"totals", defaults["totals"]},
        {"key", ""},
        {"pname", ""},
        {"pending", Json::array()},
        {"ach", Json::object()},
        {"run", Json::object()}}},
      {"a name of megabytes is cut to the service's limit",
       replace("\"Сырный Барон\"", "\"" + std::string(3 << 20, 'x') + "\""),
       {{"pname", std::string(18, 'x')}}},
      {"too many unsent scores keep the newest",
       replace("pending = [{\"score\":10,\"wave\":2,\"final\":true}]", many_pending),
       {{"pending", last_ten}}},
  };
  Game whole_game;
  whole_game.save_path = dir_.file("full.cfg");
  ASSERT_TRUE(eng::write_file_atomic(whole_game.save_path, full));
  whole_game.load_save();
  const Json everything = profile_of(whole_game);

  for (const Case& c : cases) {
    remove_profile_folder();
    write_profile(c.text);
    Json want = everything;
    for (auto& [k, v] : c.lost.items()) want[k] = v;
    auto g = start();
    EXPECT_EQ(profile_of(*g), want) << c.what;
    std::vector<std::string> aside = damaged_copies();
    ASSERT_EQ(aside.size(), c.kept_aside ? 1u : 0u) << c.what;
    if (c.kept_aside) {
      EXPECT_EQ(eng::read_file(eng::parent_dir(path()) + "/" + aside[0]), c.text) << c.what;
    }
    // The next save writes all that was read, and reads back the same.
    ASSERT_TRUE(g->save()) << c.what;
    EXPECT_EQ(profile_of(*peek()), want) << c.what;
    EXPECT_EQ(damaged_copies().size(), aside.size()) << c.what;
  }
}

// Damaged copies stay few: the oldest go when more are made.
TEST_F(Profile, OnlyTheLastFewDamagedCopiesAreKept) {
  for (int i = 0; i < 6; ++i) {
    write_profile("[stats]\nbest_score = " + std::to_string(i) + "\ngames = oops\n; end\n");
    start();
  }
  std::vector<std::string> aside = damaged_copies();
  ASSERT_EQ(aside.size(), size_t(Game::KEEP_DAMAGED));
  EXPECT_NE(eng::read_file(eng::parent_dir(path()) + "/" + aside.back())->find("best_score = 5"),
            std::string::npos);
}

TEST_F(Profile, LanguageComesFromTheLocaleThenTheFileThenTheOption) {
  EXPECT_EQ(start({}, "uk_UA.UTF-8")->lang, "ru");  // no file: the locale
  write_profile(whole("[settings]\nsound = true\n"));
  EXPECT_EQ(start({}, "be_BY")->lang, "ru");  // the file has no language: the locale
  write_profile(whole("[settings]\nlang = \"en\"\n"));
  EXPECT_EQ(start({}, "ru_RU")->lang, "en");             // the file beats the locale
  EXPECT_EQ(start({"--lang=ru"}, "en_US")->lang, "ru");  // the option beats both

  // A language the table does not have shows English, and is kept at the next save.
  auto g = start({"--lang=de=x"});
  EXPECT_EQ(g->lang, "de");
  EXPECT_EQ(g->t("play"), "PLAY");
  ASSERT_TRUE(g->save());
  EXPECT_EQ(peek()->lang, "de");
}

TEST_F(Profile, SaveAndRestartReadBackIdentically) {
  auto g = start();
  g->lang = "ru";
  g->sound_on = false;
  g->cam_motion = false;
  g->best_score = 250001;
  g->best_wave = 31;
  g->games_played = 9;
  g->key = "a\"b\\c";
  g->pname = "Мышелов 🧀";
  g->pending = {
      Json{{"score", 5}, {"wave", 1}, {"kills", 2}, {"revives", 0}, {"secs", 61}, {"final", false}},
      Json{{"score", 7}, {"final", true}}};
  g->ach["midnight"] = 0;
  g->ach["first_squash"] = 1800000000;
  g->add_total(game::Total::KILLS, 41);
  g->totals["pies"] = 2;  // a newer game's counter
  g->run = {{"wave", 12},
            {"score", 4100},
            {"upgrades", {{"big", 2}, {"trap", 1}}},
            {"traps", Json::array({{{"x", -1.25}, {"z", 0.5}}})},
            {"cheese", {{"hp", 0.1}, {"bites", Json::array({Json::array({0.3, 0.02, -0.7})})}}},
            {"note", "строка\nс переводом"}};
  ASSERT_TRUE(g->save());
  std::string first = file_text();

  Json saved = profile_of(*g);
  g.reset();  // the next start takes the profile over
  auto again = start();
  EXPECT_EQ(profile_of(*again), saved);
  EXPECT_EQ(again->ach_ids(), (std::vector<std::string>{"midnight", "first_squash"}));
  ASSERT_TRUE(again->save());
  EXPECT_EQ(file_text(), first);
}

TEST_F(Profile, SaveWritesSectionsAndKeysInTheirOrderFromScratch) {
  write_profile(whole("[old]\nleft = \"over\"\n[settings]\nmystery = 1\n"));
  auto g = start();
  ASSERT_TRUE(g->save());
  auto f = eng::ConfigFile::load(path());
  ASSERT_TRUE(f);
  using Names = std::vector<std::string>;
  EXPECT_EQ(f->sections(), (Names{"settings", "stats", "net", "ach", "run"}));
  EXPECT_EQ(f->keys("settings"), (Names{"lang", "sound", "music", "cam_motion"}));
  EXPECT_EQ(f->keys("stats"), (Names{"best_score", "best_wave", "games", "totals"}));
  EXPECT_EQ(f->keys("net"), (Names{"key", "name", "pending"}));
  EXPECT_EQ(f->keys("ach"), (Names{"ids"}));
  EXPECT_EQ(f->keys("run"), (Names{"snapshot"}));
  EXPECT_EQ(f->get_value("stats", "totals"),
            Json::parse(R"({"kills":0,"kings":0,"trap_kills":0,"helmets":0,"china":0,)"
                        R"("cheese_slaps":0,"revives":0})"));
}

TEST_F(Profile, FolderComesFromXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
  EXPECT_EQ(game::default_save_path(), path());
  Game g;
  g.start({{}, "C", ""});
  EXPECT_EQ(g.save_path, path());
  EXPECT_TRUE(g.save());
  EXPECT_TRUE(eng::file_exists(path()));
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

TEST_F(Profile, AGameWithoutAFileNeverWrites) {
  Game g;
  EXPECT_FALSE(g.save());
  g.unlock(game::Ach::KING);
  EXPECT_TRUE(g.has_ach("king"));
  EXPECT_TRUE(dir_.entries().empty());
}

TEST_F(Profile, RecordKeepsTheBestAndCountsEveryGame) {
  struct Case {
    int64_t best_score, best_wave, score, wave;
    bool new_record;
    int64_t want_score, want_wave;
  };
  const Case cases[] = {
      {100, 5, 150, 4, true, 150, 5},   // a better score, a lower wave
      {100, 5, 100, 9, false, 100, 9},  // an equal score is no record, the wave still rises
      {100, 5, 99, 5, false, 100, 5},
      {0, 0, 0, 1, false, 0, 1},  // a first game that scored nothing
      {0, 0, 1, 1, true, 1, 1},
  };
  for (const Case& c : cases) {
    auto g = start();
    g->best_score = c.best_score;
    g->best_wave = c.best_wave;
    g->games_played = 3;
    EXPECT_EQ(g->record(c.score, c.wave), c.new_record) << c.score;
    EXPECT_EQ(g->best_score, c.want_score);
    EXPECT_EQ(g->best_wave, c.want_wave);
    EXPECT_EQ(g->games_played, 4);
    // Saved straight away.
    EXPECT_EQ(profile_of(*peek()), profile_of(*g)) << c.score;
  }
}

TEST_F(Profile, UnlockSavesThenRaisesOneEventPerNewId) {
  auto g = start();
  std::vector<std::string> events;
  std::vector<bool> saved_before_event;
  g->achievement.connect([&](std::string id) {
    events.push_back(id);
    saved_before_event.push_back(file_text().find("\"" + id + "\":1800000000") !=
                                 std::string::npos);
  });

  g->unlock(game::Ach::DOUBLE);
  g->unlock(game::Ach::DOUBLE);  // twice in one frame: one event
  g->ach["king"] = 0;            // learned from the score service, held without an event
  g->unlock(game::Ach::KING);
  clock_.unix = 1800000050;
  g->unlock(game::Ach::WHIFF);

  EXPECT_EQ(events, (std::vector<std::string>{"double", "whiff"}));
  EXPECT_EQ(saved_before_event, (std::vector<bool>{true, false}));  // whiff has the new time
  EXPECT_EQ(g->ach_ids(), (std::vector<std::string>{"double", "king", "whiff"}));
  EXPECT_EQ(g->ach["double"], 1800000000);
  EXPECT_EQ(g->ach["whiff"], 1800000050);
  EXPECT_FALSE(g->has_ach("not_an_achievement"));
  EXPECT_EQ(peek()->ach_ids(), (std::vector<std::string>{"double", "king", "whiff"}));
}

TEST_F(Profile, AddTotalCreatesMissingCounters) {
  Game g;
  g.totals.erase("kings");  // as in a profile written before the counter existed
  EXPECT_EQ(g.add_total(game::Total::KILLS), 1);
  EXPECT_EQ(g.add_total(game::Total::KILLS, 9), 10);
  EXPECT_EQ(g.add_total(game::Total::KINGS, 3), 3);
  EXPECT_EQ(g.add_total(game::Total::REVIVES, 0), 0);
  EXPECT_EQ(g.totals.size(), 7u);
  EXPECT_EQ((g.totals.end() - 1)->first, "kings");
}

TEST_F(Profile, AutotestEmptiesTheProfileInMemoryAndNeverWrites) {
  std::string full = FULL_PROFILE;
  write_profile(whole(full.substr(0, full.rfind("; end")) + "[stats]\ntotals = {\"pies\":4}\n"));
  std::string before = file_text();
  auto g = start({"--autotest=yes"});

  Json want = defaults_with({{"lang", "ru"},  // kept from the file
                             {"sound_on", false},
                             {"music_on", false},
                             {"cam_motion", false},
                             {"best_score", 12345},
                             {"best_wave", 17},
                             {"games_played", 40}});
  want["totals"]["pies"] = 0;
  EXPECT_EQ(profile_of(*g), want);

  int events = 0;
  g->achievement.connect([&](std::string) { ++events; });
  g->unlock(game::Ach::FIRST_SQUASH);
  g->add_total(game::Total::KILLS, 5);
  EXPECT_TRUE(g->record(99999, 40));
  EXPECT_FALSE(g->save());
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(g->has_ach("first_squash"));
  EXPECT_EQ(g->totals["kills"], 5);
  EXPECT_EQ(file_text(), before);
  EXPECT_EQ(dir_.entries().size(), 1u);  // the profile's folder only
}

TEST_F(Profile, AutotestWithoutAFileCreatesNone) {
  auto g = start({"autotest"});
  g->unlock(game::Ach::KING);
  g->record(5, 1);
  EXPECT_FALSE(eng::file_exists(path()));
}

// A save that fails at any step keeps the old file whole; the fields stay in memory and the
// next save that works writes them.
TEST_F(Profile, InterruptedSaveKeepsTheOldProfile) {
  write_profile(FULL_PROFILE);
  auto g = start();
  const std::string before = file_text();
  for (eng::WriteStep step : {eng::WriteStep::CREATE, eng::WriteStep::WRITE, eng::WriteStep::SYNC,
                              eng::WriteStep::CLOSE, eng::WriteStep::RENAME}) {
    eng::fail_atomic_writes_at(step);
    g->best_score += 1;
    EXPECT_FALSE(g->save()) << int(step);
    g->unlock(game::Ach::TRAPPER);  // a failed save does not hold back the event
    EXPECT_EQ(file_text(), before) << int(step);
    EXPECT_EQ(profile_dir_entries(), std::vector<std::string>{"tarvoline.cfg"}) << int(step);
    EXPECT_EQ(peek()->best_score, 12345) << int(step);
  }
  eng::fail_atomic_writes_at(eng::WriteStep::NONE);
  EXPECT_TRUE(g->has_ach("trapper"));
  ASSERT_TRUE(g->save());
  EXPECT_EQ(profile_of(*peek()), profile_of(*g));
  EXPECT_EQ(peek()->best_score, 12350);
}

// A hand-edited file may hold counts at the very top of the range: they stay there instead of
// wrapping to negative numbers, and save and read back as they are.
TEST_F(Profile, CountsAtTheTopOfTheRangeStayThere) {
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  write_profile(
      whole("[stats]\ngames = 9223372036854775807\nbest_score = 9223372036854775807\n"
            "totals = {\"kills\":9223372036854775806,\"china\":-9223372036854775808}\n"));
  auto g = start();
  EXPECT_FALSE(g->record(MAX, 3));
  EXPECT_EQ(g->games_played, MAX);
  using game::Total;
  struct Case {
    Total counter;
    int64_t n, want;
  };
  const Case cases[] = {
      {Total::KILLS, 1, MAX},  {Total::KILLS, 1, MAX},  {Total::KILLS, -1, MAX - 1},
      {Total::CHINA, -1, MIN}, {Total::CHINA, MAX, -1}, {Total::REVIVES, MAX, MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(g->add_total(c.counter, c.n), c.want) << game::total_key(c.counter);
  ASSERT_TRUE(g->save());
  EXPECT_EQ(profile_of(*peek()), profile_of(*g));
}

// The real restart: one process plays a little and saves, the next one starts from the file.
// Nothing but the file passes between them.
TEST_F(Profile, AProfileSavedByOneProcessReadsBackInTheNext) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(out[0]);
    auto g = start({"--lang=ru"});  // the option is written at the next save
    g->sound_on = false;
    g->key = "k-77";
    g->pname = "Гроза Мышей";
    g->pending.push_back(Json{{"score", 420}, {"wave", 4}, {"final", true}});
    g->run = {{"wave", 4}, {"score", 420}, {"cheese", {{"hp", 12.75}, {"bites", Json::array()}}}};
    g->add_total(game::Total::KILLS, 12);
    g->add_total(game::Total::CHINA);
    g->unlock(game::Ach::FIRST_SQUASH);
    g->unlock(game::Ach::DOUBLE);
    g->record(420, 4);
    bool saved = g->save();
    std::string profile = saved ? profile_of(*g).dump() : "";
    ssize_t n = write(out[1], profile.data(), profile.size());
    _exit(n == ssize_t(profile.size()) && saved ? 0 : 1);
  }
  close(out[1]);
  std::string written;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) written.append(buf, size_t(n));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto next = start();  // no options, another locale
  Json want = Json::parse(written);
  EXPECT_EQ(profile_of(*next), want);
  EXPECT_EQ(next->lang, "ru");
  EXPECT_EQ(next->ach_ids(), (std::vector<std::string>{"first_squash", "double"}));
  EXPECT_EQ(next->t("play"), "ИГРАТЬ");
}

// Two copies on one profile: the first holds it for its whole life; the second, a real process of
// its own, reads it and plays but writes nothing and says so; once the first is gone, the next
// copy owns the profile again.
TEST_F(Profile, ASecondCopyPlaysReadOnlyWhileTheFirstHoldsTheProfile) {
  auto first = start();
  first->best_score = 500;
  first->unlock(game::Ach::KING);
  ASSERT_TRUE(first->save());
  const std::string saved = file_text();

  int second = in_child([&] {
    auto g = start();
    if (!g->read_only || g->best_score != 500 || !g->has_ach("king")) return 1;
    g->unlock(game::Ach::DOUBLE);  // plays on: the event still comes, the file is not touched
    g->record(900, 3);
    if (g->save() || !g->has_ach("double") || g->best_score != 900) return 2;
    return 0;
  });
  EXPECT_EQ(second, 0);
  EXPECT_EQ(file_text(), saved);
  EXPECT_FALSE(first->read_only);
  EXPECT_TRUE(first->save());

  first.reset();
  int next = in_child([&] {
    auto g = start();
    if (g->read_only) return 1;
    g->best_score = 700;
    return g->save() ? 0 : 2;
  });
  EXPECT_EQ(next, 0);
  EXPECT_EQ(peek()->best_score, 700);
}

// Every failed save leaves the old file whole; each distinct reason is told once (the event and
// one line on standard error), and a failure after saves worked again is news again.
TEST_F(Profile, AFailedSaveIsToldOncePerReason) {
  write_profile(FULL_PROFILE);
  auto g = start();
  std::vector<std::string> told;
  g->save_failed.connect([&](std::string why) { told.push_back(why); });
  struct Step {
    eng::WriteStep fail_at;
    const char* error;  // what save_error holds afterwards
  };
  const Step steps[] = {
      {eng::WriteStep::WRITE, "save_err_full"},      {eng::WriteStep::WRITE, "save_err_full"},
      {eng::WriteStep::CREATE, "save_err_readonly"}, {eng::WriteStep::SYNC, "save_err_other"},
      {eng::WriteStep::SYNC_DIR, "save_err_other"},  {eng::WriteStep::NONE, ""},
      {eng::WriteStep::WRITE, "save_err_full"},
  };
  ::testing::internal::CaptureStderr();
  int64_t on_disk = 12345;
  for (const Step& st : steps) {
    eng::fail_atomic_writes_at(st.fail_at);
    g->best_score += 1;
    bool ok = g->save();
    EXPECT_EQ(ok, st.fail_at == eng::WriteStep::NONE);
    EXPECT_EQ(g->save_error, st.error);
    // A folder that cannot be flushed fails the save after the rename.
    if (ok || st.fail_at == eng::WriteStep::SYNC_DIR) on_disk = g->best_score;
    EXPECT_EQ(peek()->best_score, on_disk) << int(st.fail_at);
  }
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, (std::vector<std::string>{"save_err_full", "save_err_readonly", "save_err_other",
                                            "save_err_full"}));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;
  g->lang = "en";
  g->save_error = "save_err_full";
  EXPECT_EQ(g->save_problem_text(), "Progress cannot be saved: the disk is full");
  g->lang = "ru";
  EXPECT_EQ(g->save_problem_text(), "Прогресс не сохраняется: диск заполнен");
}

// Real file systems: a file standing where the folder should be, a full disk and a read-only one
// (a small tmpfs in a mount namespace of its own, where the system allows one).
TEST_F(Profile, SavesOnAFullOrReadOnlyDiskFailAndKeepTheOldFile) {
  {
    ASSERT_TRUE(eng::write_file_atomic(dir_.file("tarvoline"), "a file, not a folder"));
    auto g = start();
    EXPECT_FALSE(g->save());
    EXPECT_EQ(g->save_error, "save_err_in_the_way");
    EXPECT_EQ(eng::read_file(dir_.file("tarvoline")), "a file, not a folder");
    std::filesystem::remove(dir_.file("tarvoline"));
  }
  int rc = in_child([&] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
      return 77;
    std::string folder = eng::parent_dir(path());
    if (!eng::make_dirs(folder) || mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
      return 77;
    if (!eng::write_file_atomic(path(), FULL_PROFILE)) return 1;
    auto g = start();
    const std::string before = file_text();
    // Fill what is left of the disk, then ask for a save that needs more room.
    std::string filler(4096, 'f');
    for (int i = 0; eng::write_file_atomic(folder + "/filler" + std::to_string(i), filler); ++i) {
    }
    g->run = {{"wave", 3}, {"pad", std::string(32 << 10, 'p')}};
    if (g->save() || g->save_error != "save_err_full" || file_text() != before) return 2;
    if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 3;
    g->run = eng::Json::object();
    if (g->save() || g->save_error != "save_err_readonly" || file_text() != before) return 4;
    umount2(folder.c_str(), MNT_DETACH);
    return 0;
  });
  if (rc == 77) GTEST_SKIP() << "no mount namespace here; the fault seam covers these";
  EXPECT_EQ(rc, 0);
}

// A save that died half-way leaves its temporary file; the next copy that owns the profile
// removes ours and nothing else.
TEST_F(Profile, StaleTemporaryFilesGoAtStartUp) {
  write_profile(FULL_PROFILE);
  std::string folder = eng::parent_dir(path());
  for (const char* name : {".tarvoline.tmpA1b2C3", ".tarvoline.tmpzzzzzz", ".tarvoline.tmpish",
                           "tarvoline.tmpA1b2C3", ".other.tmpA1b2C3"})
    ASSERT_TRUE(eng::write_file_atomic(folder + "/" + name, "half a save"));
  auto g = start();
  EXPECT_EQ(profile_dir_entries(),
            (std::vector<std::string>{".other.tmpA1b2C3", ".tarvoline.tmpish", "tarvoline.cfg",
                                      "tarvoline.tmpA1b2C3"}));
}

// A profile that is a link is written through to its target; a link that leads nowhere is never
// replaced by a plain file.
TEST_F(Profile, ALinkedProfileIsWrittenThroughToItsTarget) {
  ASSERT_TRUE(eng::make_dirs(eng::parent_dir(path())));
  std::string target = dir_.file("elsewhere/real.cfg");
  ASSERT_TRUE(eng::write_file_atomic(target, FULL_PROFILE));
  ASSERT_EQ(symlink(target.c_str(), path().c_str()), 0);
  {
    auto g = start();
    EXPECT_EQ(g->best_score, 12345);
    g->best_score = 54321;
    ASSERT_TRUE(g->save());
  }
  struct stat st {};
  ASSERT_EQ(lstat(path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(peek()->best_score, 54321);

  std::filesystem::remove(target);
  auto g = start();
  EXPECT_FALSE(g->save());
  EXPECT_EQ(g->save_error, "save_err_link");
  ASSERT_EQ(lstat(path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
