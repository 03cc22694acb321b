// Writes every synthesised effect of the sound service as DIR/NAME.wav (16-bit mono at the
// synthesis rate), made exactly as the game makes them at start-up.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/audio/wav.h"
#include "engine/core/rng.h"
#include "game/sfx.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: sfx-render DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "sfx-render: cannot make the folder %s\n", dir.c_str());
    return 1;
  }
  eng::Rng rng;
  size_t total = 0;
  for (const game::SynthEffect& e : game::Sfx::synthesise(rng)) {
    std::string path = dir + "/" + e.name + ".wav";
    if (!eng::write_wav_file(path, e.samples, game::Sfx::RATE)) {
      std::fprintf(stderr, "sfx-render: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu samples\n", path.c_str(), e.samples.size());
    total += e.samples.size();
  }
  std::printf("%zu samples in all\n", total);
  return 0;
}
