#pragma once
// The command line the asset generators share: TOOL --out=DIR [--only=NAME].
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace tools {

struct OutArgs {
  std::string out;   // the folder the files go to
  std::string only;  // the one file to make, without extension; every file when empty
};

// Takes arg's value when it starts with key ("--out=").
inline bool take_option(const char* arg, const char* key, std::string& value) {
  size_t n = std::strlen(key);
  if (std::strncmp(arg, key, n) != 0) return false;
  value = arg + n;
  return true;
}

// Empty when an option is unknown or no output folder is given.
inline std::optional<OutArgs> parse_out_args(int argc, char** argv) {
  OutArgs args;
  for (int i = 1; i < argc; ++i) {
    if (!take_option(argv[i], "--out=", args.out) && !take_option(argv[i], "--only=", args.only))
      return std::nullopt;
  }
  if (args.out.empty()) return std::nullopt;
  return args;
}

// Prints the usage line and gives the exit status for a wrong command line.
inline int usage(const char* tool) {
  std::fprintf(stderr, "usage: %s --out=DIR [--only=NAME]\n", tool);
  return 2;
}

}  // namespace tools
