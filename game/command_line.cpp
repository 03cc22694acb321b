/*
 * Keeps the option table, lays out the help text from it, and picks out the two requests answered
 * before the game starts. The table also steers parsing: is_boolean_option looks up names in it.
 * early_request takes the map parse_args has already built, not raw arguments.
 */
#include "game/command_line.h"

#include <algorithm>

namespace game {

const std::vector<OptionHelp>& command_line_options() {
  // An empty second field makes parse_args treat the option as a switch, so it changes parsing as
  // well as the help.
  static const std::vector<OptionHelp> options = {
      {"help", "", "print these options and exit"},
      {"version", "", "print the version and exit"},
      {"fullscreen", "", "start on the whole screen (F11 switches at any time)"},
      {"size", "WxH", "the window's size in pixels, e.g. 1280x720"},
      {"portrait", "", "a window taller than wide; with the tour, shots named *_portrait"},
      {"lang", "en|ru", "the language of the texts (kept in the profile)"},
      {"offline", "", "never contact the score service"},
      {"api", "URL", "the score service's address in place of the built-in one"},
      {"autotest", "", "play the scripted tour and self-check on an empty profile, then exit"},
      {"tour", "", "play the scripted tour on the player's own profile"},
      {"net", "", "with --autotest: use the score service all the same"},
      {"shots-only", "", "with the tour: take only the first screenshots"},
      {"dbg", "", "with the tour: list the mice as it goes"},
      {"dbg2", "", "with the tour: check what each screen point hits"},
      {"dbg3", "", "print one line per slam landing; with the tour, its automatic player"},
  };
  return options;
}

std::string help_text() {
  std::string out = "usage: tarvoline [--OPTION[=VALUE]]...\n";
  size_t widest = 0;
  std::vector<std::string> names;
  for (const OptionHelp& o : command_line_options()) {
    std::string n = std::string("--") + o.name;
    if (o.value[0]) n += std::string("=") + o.value;
    widest = std::max(widest, n.size());
    names.push_back(n);
  }
  // The widest name here has 12 characters, so "--size=WxH" with 10 gets 4 spaces and every help
  // line starts in the same column.
  for (size_t i = 0; i < names.size(); ++i)
    out += "  " + names[i] + std::string(widest + 2 - names[i].size(), ' ') +
           command_line_options()[i].help + "\n";
  return out;
}

std::string early_request(const std::map<std::string, eng::Json>& args) {
  // parse_args strips only a leading "--", so -h arrives with its dash.
  if (args.count("help") || args.count("-h")) return "help";
  if (args.count("version")) return "version";
  return {};
}

}  // namespace game
