// The sound service's costs: the start-up synthesis (part of the ≤ 1 s start-up budget), one
// frame of the service with the whole pool busy, and decoding a streamed track chunk by chunk.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/audio/ogg_writer.h"
#include "engine/audio/sound.h"
#include "game/game.h"
#include "game/sfx.h"

namespace {

void BM_Synthesis(benchmark::State& state) {
  eng::Rng rng;
  for (auto _ : state) benchmark::DoNotOptimize(game::Sfx::synthesise(rng));
}
BENCHMARK(BM_Synthesis)->Unit(benchmark::kMillisecond);

void BM_StartUp(benchmark::State& state) {
  game::Game profile;
  game::Services services{&profile};
  for (auto _ : state) {
    game::Sfx sfx(services, eng::AudioDevice::open_silent(), "/nonexistent");
    benchmark::DoNotOptimize(sfx.streams.size());
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

// A frame at 60 Hz with all 16 effect players busy (on the silent output, which reads its
// sounds through as they play, as the device's mixer would).
void BM_FrameWithFullPool(benchmark::State& state) {
  game::Game profile;
  game::Services services{&profile};
  game::Sfx sfx(services, eng::AudioDevice::open_silent(), "/nonexistent");
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 16; ++i) sfx.play("sad");
    state.ResumeTiming();
    sfx.update(1.0 / 60);
  }
}
BENCHMARK(BM_FrameWithFullPool)->Unit(benchmark::kMicrosecond);

// Decoding one 8192-frame chunk of a stereo 44.1 kHz Ogg track, as the music player does about
// five times a second.
void BM_VorbisChunk(benchmark::State& state) {
  auto path = (std::filesystem::temp_directory_path() /
               ("tarvoline_bench_" + std::to_string(getpid()) + ".ogg"))
                  .string();
  std::vector<int16_t> samples(44100 * 10 * 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] =
        int16_t(8000 * std::sin(0.05 * double(i / 2)) + 3000 * std::sin(0.31 * double(i / 2)));
  eng::write_ogg_vorbis_file(path, samples, 44100, 2);
  auto track = eng::Sound::open_file(path);
  auto decoder = track->open_decoder();
  std::vector<int16_t> chunk(8192 * 2);
  for (auto _ : state) {
    if (decoder->read(chunk.data(), 8192) < 8192) decoder->rewind();
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_VorbisChunk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
