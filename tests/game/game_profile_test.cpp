#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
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
      out.push_back(e.path().filename().string());
    return out;
  }

  std::unique_ptr<Game> start(std::vector<std::string> args = {},
                              std::string locale = "en_US.UTF-8") {
    auto g = std::make_unique<Game>();
    g->start({std::move(args), std::move(locale), path()});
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
  std::string truncated = full_text.substr(0, full_text.size() / 2);
  std::string cut_in_number = full_text.substr(0, full_text.find("12345") + 3);
  std::string with_junk =
      whole("[extra]\nfoo = 1\n" + full_text.substr(0, full_text.rfind("; end")) +
            "[settings]\nunknown = [1,2]\n");

  const Case cases[] = {
      {"no file", std::nullopt, Json::object()},
      {"empty file", "", Json::object()},
      {"garbage", "\x01\x02 not a profile", Json::object()},
      {"cut in half", truncated, Json::object()},
      {"cut inside a number", cut_in_number, Json::object()},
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
    std::error_code ec;
    std::filesystem::remove(path(), ec);
    if (c.text) write_profile(*c.text);
    EXPECT_EQ(profile_of(*start()), defaults_with(c.want)) << c.what;
  }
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
  EXPECT_EQ(start()->lang, "de");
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

  auto again = start();
  EXPECT_EQ(profile_of(*again), profile_of(*g));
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
    EXPECT_EQ(profile_of(*start()), profile_of(*g)) << c.score;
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
  EXPECT_EQ(start()->ach_ids(), (std::vector<std::string>{"double", "king", "whiff"}));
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
  auto g = start({"--autotest=0"});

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
    EXPECT_EQ(start()->best_score, 12345) << int(step);
  }
  eng::fail_atomic_writes_at(eng::WriteStep::NONE);
  EXPECT_TRUE(g->has_ach("trapper"));
  ASSERT_TRUE(g->save());
  EXPECT_EQ(profile_of(*start()), profile_of(*g));
  EXPECT_EQ(start()->best_score, 12350);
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
  EXPECT_EQ(profile_of(*start()), profile_of(*g));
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

}  // namespace
