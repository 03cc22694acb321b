#pragma once
// The options the game's command line knows, each with one line of help, and the two requests
// the program answers before it opens a window: the help text and the version.
#include <map>
#include <string>
#include <vector>

#include "engine/io/json.h"

namespace game {

struct OptionHelp {
  const char* name;   // without the leading "--"
  const char* value;  // what follows "=", or "" for an option without a value
  const char* help;   // one line
};

// Every option the game reads, in the order the help lists them.
const std::vector<OptionHelp>& command_line_options();

// The usage line and one line per option, ending in a newline.
std::string help_text();

// What the parsed options ask for before anything starts: "help" (--help or -h, which wins),
// "version" (--version), or "" to run the game.
std::string early_request(const std::map<std::string, eng::Json>& args);

}  // namespace game
