#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"

namespace {

using eng::Json;
using game::Game;

TEST(GameOptions, ParsesArgumentsTheWayTheCommandLineMeansThem) {
  struct Case {
    std::vector<std::string> argv;
    std::map<std::string, Json> want;
  };
  const Case cases[] = {
      {{}, {}},
      {{"--autotest"}, {{"autotest", true}}},
      {{"autotest"}, {{"autotest", true}}},  // the dashes are optional
      // Switches: on alone or with a yes; a no, or a value that is no answer, leaves them off.
      {{"--autotest=0"}, {}},
      {{"--autotest=no"}, {}},
      {{"--offline=OFF", "--net=false"}, {}},
      {{"--portrait=maybe", "--fullscreen=0"}, {}},
      {{"--tour=YES", "--dbg=1", "--net=true", "--offline=on"},
       {{"tour", true}, {"dbg", true}, {"net", true}, {"offline", true}}},
      {{"--tour", "--tour=no"}, {}},  // a later one wins, also to switch off
      {{"----x"}, {{"--x", true}}},   // only one leading "--" goes
      {{"-x"}, {{"-x", true}}},
      {{"--lang=ru"}, {{"lang", "ru"}}},
      {{"--lang=ru=en"}, {{"lang", "ru"}}},  // cut at the second "="
      {{"--lang=a=b=c"}, {{"lang", "a"}}},
      {{"--lang="}, {{"lang", ""}}},
      {{"--api=https://x.example/v1?a"}, {{"api", "https://x.example/v1?a"}}},
      {{"--lang=ru", "lang=en"}, {{"lang", "en"}}},  // a later one wins
      {{"--tour", "--tour=1"}, {{"tour", true}}},
      {{"--size=0"}, {{"size", "0"}}},  // an option with a value keeps it as it is
      {{"--shots-only", "--dbg3"}, {{"shots-only", true}, {"dbg3", true}}},
      {{"--=v"}, {{"", "v"}}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (auto& a : c.argv) shown += a + " ";
    EXPECT_EQ(game::parse_args(c.argv), c.want) << shown;
  }
}

TEST(GameOptions, FlagCountsPresenceAndArgTextShowsTheValue) {
  Game g;
  g.args = game::parse_args({"--autotest=0", "--net", "--lang=ru", "--api=0"});
  EXPECT_FALSE(g.flag("autotest"));  // "0" is no
  EXPECT_TRUE(g.flag("net"));
  EXPECT_FALSE(g.flag("tour"));
  EXPECT_TRUE(g.flag("api"));  // not a switch: any value counts
  EXPECT_EQ(g.arg_text("autotest"), "");
  EXPECT_EQ(g.arg_text("net"), "true");
  EXPECT_EQ(g.arg_text("lang"), "ru");
  EXPECT_EQ(g.arg_text("tour"), "");
}

TEST(GameOptions, LanguageFromTheLocale) {
  struct Case {
    const char* locale;
    const char* lang;
  };
  const Case cases[] = {
      {"ru", "ru"},    {"ru_RU.UTF-8", "ru"}, {"uk_UA.UTF-8", "ru"},
      {"be_BY", "ru"}, {"kk_KZ.UTF-8", "ru"}, {"RU_ru", "ru"},
      {"uk-UA", "ru"}, {"ru@latin", "ru"},    {"en_US.UTF-8", "en"},
      {"de_DE", "en"}, {"C", "en"},           {"POSIX", "en"},
      {"", "en"},      {"rus", "en"},         {"kk2", "en"},
      {"pl_PL", "en"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::language_for_locale(c.locale), c.lang) << c.locale;
}

// The locale variables in the order the C library honours them: LC_ALL, then LC_MESSAGES (the
// category of texts), then LANG; an empty one counts as unset.
TEST(GameOptions, LocaleFromTheEnvironment) {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved;
  for (const char* n : names) {
    const char* v = std::getenv(n);
    saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
  }
  struct Case {
    const char *all, *messages, *lang;  // nullptr: unset
    const char* want;
  };
  const Case cases[] = {
      {"uk_UA.UTF-8", "en_GB", "de_DE", "uk_UA.UTF-8"},
      {nullptr, "ru_RU", "en_US", "ru_RU"},
      {"", "", "be_BY", "be_BY"},
      {nullptr, nullptr, "kk_KZ", "kk_KZ"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    const char* values[] = {c.all, c.messages, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i])
        setenv(names[i], values[i], 1);
      else
        unsetenv(names[i]);
    }
    EXPECT_EQ(game::environment_locale(), c.want);
    Game g;
    g.start({{}, "", "/nonexistent-folder/tarvoline.cfg"});
    EXPECT_EQ(g.lang, game::language_for_locale(c.want)) << c.want;
  }
  for (int i = 0; i < 3; ++i) {
    if (saved[i])
      setenv(names[i], saved[i]->c_str(), 1);
    else
      unsetenv(names[i]);
  }
}

}  // namespace
