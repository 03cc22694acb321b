// The options the program answers before it opens a window, and its help text.
#include <gtest/gtest.h>

#include <sstream>

#include "game/command_line.h"
#include "game/game.h"

namespace game {
namespace {

TEST(CommandLine, HelpAndVersionAreAnsweredBeforeAnythingStarts) {
  struct Case {
    std::vector<std::string> args;
    const char* want;
  };
  const Case cases[] = {
      {{"--help"}, "help"},
      {{"-h"}, "help"},
      {{"help"}, "help"},
      {{"--version"}, "version"},
      {{"--version", "--help"}, "help"},  // the help says more
      {{"--lang=ru", "--fullscreen"}, ""},
      {{}, ""},
      {{"--helpful"}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(early_request(parse_args(c.args)), c.want) << ::testing::PrintToString(c.args);
}

// The help text and the option table are walked in step: line i after the usage line must describe
// options[i], so the order counts as well as the wording.
TEST(CommandLine, HelpGivesEveryOptionOneLine) {
  std::istringstream text(help_text());
  std::string line;
  std::getline(text, line);
  EXPECT_EQ(line.rfind("usage: tarvoline", 0), 0u) << line;
  const auto& options = command_line_options();
  size_t i = 0, column = 0;
  for (; std::getline(text, line); ++i) {
    // Stops the test at a surplus line, since the lines below index options with i.
    ASSERT_LT(i, options.size()) << line;
    std::string name = std::string("  --") + options[i].name;
    EXPECT_EQ(line.rfind(name, 0), 0u) << line;
    size_t help_at = line.find(options[i].help);
    ASSERT_NE(help_at, std::string::npos) << line;
    if (i == 0) column = help_at;
    EXPECT_EQ(help_at, column) << "the help lines up: " << line;
    EXPECT_LE(line.size(), 100u) << line;
  }
  // A help text with too few lines just ends the loop early, so the count is checked here.
  EXPECT_EQ(i, options.size());
  // An option dropped from the table and the help together would pass the loop above, so these
  // names are looked up outright.
  for (const char* must :
       {"help", "version", "fullscreen", "size", "lang", "offline", "autotest"}) {
    bool found = false;
    for (const auto& o : options) found = found || std::string(o.name) == must;
    EXPECT_TRUE(found) << must;
  }
}

}  // namespace
}  // namespace game
