// audiogen: designs the game's recorded effects and writes them as Ogg Vorbis files.
//   audiogen --out=DIR [--only=NAME]
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/audio/ogg_writer.h"
#include "tools/audiogen/effects.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: audiogen --out=DIR [--only=NAME]\n");
  return 2;
}

bool take(const char* arg, const char* key, std::string& value) {
  size_t n = std::strlen(key);
  if (std::strncmp(arg, key, n) != 0) return false;
  value = arg + n;
  return true;
}

bool write_effect(const std::string& dir, const std::string& name) {
  dsp::Buffer b = effects::render(name);
  eng::OggSettings settings;
  settings.rate = effects::RATE;
  settings.quality = 0.5f;
  settings.title = name;
  std::string path = dir + "/" + name + ".ogg";
  if (!eng::write_ogg_vorbis_file(path, {b}, settings)) {
    std::fprintf(stderr, "audiogen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, only;
  for (int i = 1; i < argc; ++i) {
    if (!take(argv[i], "--out=", out) && !take(argv[i], "--only=", only)) return usage();
  }
  if (out.empty()) return usage();
  bool known = only.empty();
  for (const std::string& name : effects::names()) known = known || name == only;
  if (!known) return usage();

  for (const std::string& name : effects::names()) {
    if (!only.empty() && name != only) continue;
    if (!write_effect(out, name)) return 1;
  }
  return 0;
}
