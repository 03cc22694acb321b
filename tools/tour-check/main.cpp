// tour-check: what the tour's CI runs check afterwards.
//
//   tour-check shots WxH FILE...   each file is a PNG of that size, not one flat colour
//   tour-check profile PATH LANG   the profile parses, holds no unfinished run, two games, a
//                                  best score above 0, and the language LANG
//
// Prints one line per problem and exits 1 when there is any, 0 when none; 2 for a wrong
// command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/gfx/png.h"
#include "engine/io/config_file.h"
#include "game/game.h"

namespace {

const char* const USAGE = "usage: tour-check shots WxH FILE... | tour-check profile PATH LANG\n";

bool one_colour(const std::vector<uint8_t>& rgba) {
  for (size_t i = 4; i + 3 < rgba.size(); i += 4)
    if (std::memcmp(&rgba[i], &rgba[0], 3) != 0) return false;
  return true;
}

int check_shots(const std::string& size, const std::vector<std::string>& files) {
  int want_w = 0, want_h = 0;
  if (!eng::parse_size(size, want_w, want_h)) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  int problems = 0;
  for (const auto& f : files) {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const char* problem = nullptr;
    if (!eng::read_png(f, w, h, px))
      problem = "missing or not a PNG";
    else if (w != want_w || h != want_h)
      problem = "not the window's size";
    else if (one_colour(px))
      problem = "one flat colour";
    if (!problem) continue;
    ++problems;
    std::printf("tour-check: %s: %s (%dx%d)\n", f.c_str(), problem, w, h);
  }
  return problems ? 1 : 0;
}

int check_profile(const std::string& path, const std::string& lang) {
  if (!eng::ConfigFile::load(path)) {
    std::printf("tour-check: %s: missing or does not parse\n", path.c_str());
    return 1;
  }
  game::Game g;
  g.save_path = path;
  g.load_save();
  int problems = 0;
  auto expect = [&](bool ok, const char* what) {
    if (ok) return;
    ++problems;
    std::printf("tour-check: %s: %s\n", path.c_str(), what);
  };
  expect(!g.run.is_object() || g.run.empty(), "holds an unfinished run");
  expect(g.games_played == 2, "does not count two games");
  expect(g.best_score > 0, "has no best score");
  expect(g.lang == lang, "its language changed");
  return problems ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "shots")
    return check_shots(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  if (args.size() == 3 && args[0] == "profile") return check_profile(args[1], args[2]);
  std::fputs(USAGE, stderr);
  return 2;
}
