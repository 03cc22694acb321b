// musicgen: composes and renders the game's music tracks as stereo Ogg Vorbis files.
//   musicgen --out=DIR [--only=NAME]   (NAME without ".ogg"; the build runs one per track)
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/audio/ogg_writer.h"
#include "tools/musicgen/composer.h"
#include "tools/musicgen/mixer.h"
#include "tools/musicgen/tracks.h"

namespace {

constexpr int RATE = 44100;
constexpr double TAIL = 2.5;  // seconds after the last bar for the closing chord to ring out

int usage() {
  std::fprintf(stderr, "usage: musicgen --out=DIR [--only=NAME]\n");
  return 2;
}

bool take(const char* arg, const char* key, std::string& value) {
  size_t n = std::strlen(key);
  if (std::strncmp(arg, key, n) != 0) return false;
  value = arg + n;
  return true;
}

bool write_track(const std::string& dir, const music::Song& song) {
  music::Mixer mixer(RATE, music::song_seconds(song) + TAIL);
  uint32_t seed = song.seed * 7919u;
  for (const music::NoteEvent& e : music::compose(song)) mixer.add(e, seed++);
  music::Stereo mix = mixer.finish(0.14, 0.8, 1.5);
  eng::OggSettings settings;
  settings.rate = RATE;
  settings.quality = 0.3f;
  settings.title = song.name;
  std::string path = dir + "/" + song.name + ".ogg";
  if (!eng::write_ogg_vorbis_file(path, {mix.left, mix.right}, settings)) {
    std::fprintf(stderr, "musicgen: cannot write %s\n", path.c_str());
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
  if (out.empty() || (!only.empty() && !music::find_track(only))) return usage();
  for (const music::Song& song : music::tracks()) {
    if (!only.empty() && song.name != only) continue;
    if (!write_track(out, song)) return 1;
  }
  return 0;
}
