// musicgen: composes and renders the game's music tracks as stereo Ogg Vorbis files.
//   musicgen --out=DIR [--only=NAME]   (NAME without ".ogg"; the build runs one per track)
#include <cstdio>
#include <optional>
#include <string>

#include "engine/audio/ogg_writer.h"
#include "tools/common/tool_args.h"
#include "tools/musicgen/composer.h"
#include "tools/musicgen/mixer.h"
#include "tools/musicgen/tracks.h"

namespace {

constexpr int RATE = 44100;
constexpr double TAIL = 2.5;  // seconds after the last bar for the closing chord to ring out
// The track then ends where that chord has died away below this level.
constexpr double SILENCE_DB = -50, END_FADE = 0.04;

bool write_track(const std::string& dir, const music::Song& song) {
  music::Mixer mixer(RATE, music::song_seconds(song) + TAIL);
  uint32_t seed = song.seed * 7919u;
  for (const music::NoteEvent& e : music::compose(song)) mixer.add(e, seed++);
  music::Stereo mix = mixer.finish(0.14, 0.8, 1.5);
  music::trim_silent_tail(mix, RATE, SILENCE_DB, END_FADE);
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
  std::optional<tools::OutArgs> args = tools::parse_out_args(argc, argv);
  if (!args || (!args->only.empty() && !music::find_track(args->only)))
    return tools::usage("musicgen");
  for (const music::Song& song : music::tracks()) {
    if (!args->only.empty() && song.name != args->only) continue;
    if (!write_track(args->out, song)) return 1;
  }
  return 0;
}
