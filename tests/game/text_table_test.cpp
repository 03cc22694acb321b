/*
 * Checks the game's text table, the lookup that picks a language, the filling of placeholders and
 * the credits line. A text goes from its row through Game::t, which chooses the column by the
 * game's lang, and then through fill, which puts the arguments in. Because a missing key comes
 * back as the key itself, a forgotten row would show on screen rather than fail, so the tests ask
 * find_text directly whether rows exist. The credits test also reads the engine's CMake file from
 * the project folder, so it needs the source tree when it runs.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "game/game.h"
#include "game/text.h"

namespace {

using game::fill;
using game::TEXT;

// The placeholders of a text in order ("%d", "%s"; "%%" is no placeholder).
std::vector<std::string> placeholders(const std::string& s) {
  std::vector<std::string> out;
  // Written as i + 1 < size so that an empty text does not wrap below zero and a lone percent sign
  // at the end is passed over.
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (s[i + 1] == 'd' || s[i + 1] == 's') out.push_back(s.substr(i, 2));
    // Skips the character after the percent sign too, so "%%d" is an escaped percent followed by a
    // letter d, not a "%d".
    ++i;
  }
  return out;
}

TEST(TextTable, EveryRowHasBothLanguagesWithTheSamePlaceholders) {
  std::set<std::string> keys;
  for (const game::TextRow& row : TEXT) {
    // insert reports false in second when the key is already in the set, which is how a repeated
    // row shows up.
    EXPECT_TRUE(keys.insert(row.key).second) << "twice: " << row.key;
    EXPECT_STRNE(row.en, "") << row.key;
    EXPECT_STRNE(row.ru, "") << row.key;
    // Order counts as well as number: callers pass one argument list for both languages, so "%d
    // %s" against "%s %d" must fail.
    EXPECT_EQ(placeholders(row.en), placeholders(row.ru)) << row.key;
    // placeholders() leaves "%%" out, so it is compared apart. Only fill turns it into one sign,
    // so a row with it in one language alone would look wrong in the other whether filled or not.
    EXPECT_EQ(std::string(row.en).find("%%") == std::string::npos,
              std::string(row.ru).find("%%") == std::string::npos)
        << row.key;
  }
}

TEST(TextTable, EveryKeyCallersBuildExists) {
  std::vector<std::string> built = {
      "play",      "continue",    "on",       "off",    "motion_on", "motion_off",
      "today",     "week",        "all_time", "double", "triple",    "mega",
      "revive_ad", "revive_free", "credits",  "lang",   "title"};
  // The ids come from the game's own list, so a new achievement fails here until it has both its
  // ach_ and its achd_ row.
  for (const char* id : game::ACHIEVEMENTS) {
    built.push_back(std::string("ach_") + id);
    built.push_back(std::string("achd_") + id);
  }
  for (const char* up : {"big", "quick", "fresh", "trap", "shock"}) {
    built.push_back(std::string("up_") + up);
    built.push_back(std::string("up_") + up + "_d");
  }
  for (const std::string& key : built) EXPECT_NE(game::find_text(key), nullptr) << key;
}

TEST(TextTable, LookupFollowsTheLanguageAndFallsBackToTheKey) {
  struct Case {
    const char* lang;
    const char* key;
    const char* want;
  };
  const Case cases[] = {
      {"en", "title", "TARVOLINE"},
      {"ru", "title", "ТАРВОЛИНА"},
      {"en", "lang", "Русский"},  // the button names the other language
      {"ru", "lang", "English"},
      {"de", "play", "PLAY"},  // every language but "ru" is English
      {"", "play", "PLAY"},
      {"RU", "play", "PLAY"},
      {"ru_RU", "play", "PLAY"},
      {"en", "ach_no_such_thing", "ach_no_such_thing"},
      {"ru", "ach_no_such_thing", "ach_no_such_thing"},
      {"ru", "", ""},
  };
  // One game serves all the cases: lang is read at each lookup, so changing it takes effect at the
  // next t().
  game::Game g;
  for (const Case& c : cases) {
    g.lang = c.lang;
    EXPECT_EQ(g.t(c.key), c.want) << c.lang << " " << c.key;
  }
}

TEST(TextTable, RowsShownFilled) {
  struct Case {
    std::string got, want;
  };
  // The first game keeps its default language, which therefore has to give the English column.
  game::Game en, ru;
  ru.lang = "ru";
  const Case cases[] = {
      {fill(en.t("of_players"), {"12.5"}), "12.5% of players"},
      {fill(ru.t("of_players"), {"3"}), "у 3% игроков"},
      {fill(en.t("ach_count"), {3, 31}), "3 of 31"},
      {fill(ru.t("ach_count"), {3, 31}), "3 из 31"},
      {fill(en.t("best"), {1200, 7}), "Best: 1200  ·  wave 7"},
      {fill(ru.t("best"), {1200, 7}), "Рекорд: 1200  ·  волна 7"},
      {fill(ru.t("sound"), {ru.t("on")}), "Звук: вкл"},
      {fill(en.t("rank_line"), {4, 120}), "Today #4 · all time #120"},
      // Shown unfilled: the single percent sign stays.
      {fill(en.t("up_big_d"), {}), "The slipper hits a 20% wider area"},
      {fill(ru.t("achd_last_crumb"), {}), ru.t("achd_last_crumb")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(TextFill, NeverFailsOnWrongArguments) {
  struct Case {
    std::string got, want;
  };
  // A fraction is cut, not rounded (2.9 gives 2); an unsigned number above the signed 64-bit range
  // stops at its largest value; a null text fills in as nothing.
  const Case cases[] = {
      {fill("wave %d · %d points", {3, 450}), "wave 3 · 450 points"},
      {fill("%s and %s", {"cats", std::string("dogs")}), "cats and dogs"},
      {fill("%d%%", {-5}), "-5%"},
      {fill("%d", {9000000000LL}), "9000000000"},
      {fill("%d", {2.9}), "2"},
      {fill("%d of %d", {size_t(3), 18446744073709551615ULL}), "3 of 9223372036854775807"},
      {fill("%s", {2.5}), "2.5"},
      {fill("%s", {7}), "7"},
      {fill("%d", {"text"}), "text"},             // a text where a number belongs
      {fill("%d and %d", {1}), "1 and %d"},       // too few arguments
      {fill("%d", {1, 2, 3}), "1"},               // too many
      {fill("%n %x %5d %", {1}), "%n %x %5d %"},  // anything else stays literal
      {fill("100%", {}), "100%"},
      {fill("%s", {static_cast<const char*>(nullptr)}), ""},
      {fill("", {1}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// The credits name the libraries the engine links, no more and no fewer: a library added to or
// dropped from engine/CMakeLists.txt without the credits following fails here.
TEST(TextTable, CreditsNameTheLibrariesTheEngineLinks) {
  // link_name is searched for as plain text, so it may be a prefix, as with "nlohmann_json::", or
  // the variable holding a header-only library's folder.
  struct Library {
    const char* link_name;  // as engine/CMakeLists.txt links it
    const char* credited;   // as the credits name it
  };
  const Library libraries[] = {
      {"PkgConfig::GLFW", "GLFW"},
      {"PkgConfig::EPOXY", "libepoxy"},
      {"TINYGLTF_INCLUDE_DIR", "tinygltf"},
      {"STB_INCLUDE_DIR", "stb"},
      {"PkgConfig::OPENAL", "OpenAL Soft"},
      {"PkgConfig::VORBIS", "libvorbis"},
      {"PkgConfig::MPG123", "libmpg123"},
      {"PkgConfig::CURL", "libcurl"},
      {"nlohmann_json::", "nlohmann/json"},
      {"PkgConfig::SQLITE", "SQLite"},
      {"HTTPLIB_INCLUDE_DIR", "cpp-httplib"},
  };
  auto cmake = eng::read_file(std::string(TARVOLINE_PROJECT_DIR) + "/engine/CMakeLists.txt");
  ASSERT_TRUE(cmake);

  // Every package the engine links has a row above.
  for (size_t at = cmake->find("PkgConfig::"); at != std::string::npos;
       at = cmake->find("PkgConfig::", at + 1)) {
    // The name ends at a space, a line end or a closing bracket: "PkgConfig::GLFW)" yields
    // "PkgConfig::GLFW". If none follows, substr takes the rest of the file.
    size_t end = cmake->find_first_of(" \n)", at);
    std::string linked = cmake->substr(at, end - at);
    bool known = false;
    for (const Library& lib : libraries) known = known || linked == lib.link_name;
    EXPECT_TRUE(known) << linked << " is linked but has no credits name here";
  }

  const game::TextRow* row = game::find_text("credits");
  ASSERT_NE(row, nullptr);
  for (const char* text : {row->en, row->ru}) {
    std::string s = text;
    for (const Library& lib : libraries) {
      bool linked = cmake->find(lib.link_name) != std::string::npos;
      bool named = s.find(lib.credited) != std::string::npos;
      // Compares the two answers, so a linked library left out and a credited one no longer linked
      // both fail.
      EXPECT_EQ(named, linked) << lib.credited << " in: " << s;
    }
    // Engine and models · sound effects · music.
    size_t first = s.find(" · ");
    ASSERT_NE(first, std::string::npos);
    size_t second = s.find(" · ", first + 1);
    ASSERT_NE(second, std::string::npos);
    // Exactly two separators make three parts, so the list of libraries inside the first part must
    // be divided by something else.
    EXPECT_EQ(s.find(" · ", second + 1), std::string::npos);
  }
  EXPECT_NE(std::string(row->en).find("public domain"), std::string::npos);
  EXPECT_NE(std::string(row->ru).find("общественное достояние"), std::string::npos);
}

}  // namespace
