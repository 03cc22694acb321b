// Players on the silent output and on OpenAL's loopback mixer: levels, muting, pitch, the end
// of a sound, and streaming a file longer than the player's buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_device.h"
#include "engine/audio/ogg_writer.h"
#include "engine/audio/player.h"
#include "engine/audio/sound.h"

namespace {

constexpr int RATE = 22050;

std::vector<int16_t> sine(double seconds, double frequency, double amplitude, int rate = RATE,
                          int channels = 1) {
  std::vector<int16_t> s;
  size_t n = size_t(seconds * rate);
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c)
      s.push_back(int16_t(amplitude * 32767 * std::sin(6.283185307179586 * frequency * i / rate)));
  return s;
}

double rms(const std::vector<float>& v, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(v[i]) * v[i];
  return std::sqrt(sum / double(to - from));
}

// Renders `frames` frames of the loopback mix, then lets the player notice what happened.
std::vector<float> render(eng::AudioDevice& device, eng::Player& player, size_t frames) {
  std::vector<float> out(frames * size_t(device.loopback_channels()));
  // A player keeps a few chunks queued: render in slices and feed it in between, as frames do.
  const size_t slice = 1024;
  for (size_t done = 0; done < frames; done += slice) {
    size_t n = std::min(slice, frames - done);
    device.render(out.data() + done * device.loopback_channels(), n);
    player.update(0);
  }
  return out;
}

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = eng::AudioDevice::open_loopback(RATE, 1);
    if (!device) GTEST_SKIP() << "no OpenAL loopback support";
  }
  std::shared_ptr<eng::AudioDevice> device;
};

TEST_F(LoopbackTest, VolumeInDecibelsScalesTheSignal) {
  auto tone = eng::Sound::from_pcm16(sine(1.0, 441, 0.5), RATE);
  eng::Player player(device);
  std::vector<double> levels;
  for (double db : {0.0, -6.0, -20.0}) {
    player.set_volume_db(db);
    player.play(tone);
    std::vector<float> out = render(*device, player, 8192);
    levels.push_back(rms(out, 2048, 8192));
  }
  // A sine of amplitude 0.5 has an RMS of 0.354; on a mono output a mono sound is not panned.
  EXPECT_NEAR(levels[0], 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_NEAR(levels[1] / levels[0], 0.501, 0.02);
  EXPECT_NEAR(levels[2] / levels[0], 0.1, 0.01);
}

TEST_F(LoopbackTest, MutingSilencesWithoutStoppingAndUnmutingResumes) {
  auto tone = eng::Sound::from_pcm16(sine(2.0, 441, 0.5), RATE);
  eng::Player player(device);
  player.play(tone);
  double before = rms(render(*device, player, 4096), 1024, 4096);
  device->set_muted(true);
  double muted = rms(render(*device, player, 8192), 2048, 8192);
  EXPECT_TRUE(player.playing());
  device->set_muted(false);
  double after = rms(render(*device, player, 4096), 1024, 4096);
  EXPECT_GT(before, 0.2);
  EXPECT_LT(muted, 1e-3);
  EXPECT_NEAR(after, before, 0.02);
  // The muted stretch went by: the 2 s tone ends on time, not 0.37 s late.
  render(*device, player, size_t(RATE * 2.0) - 16384 + 2048);
  EXPECT_FALSE(player.playing());
}

TEST_F(LoopbackTest, EndIsRaisedFromUpdateOnceAndPitchChangesSpeed) {
  // 0.5 s of sound at pitch 2 lasts 0.25 s.
  auto tone = eng::Sound::from_pcm16(sine(0.5, 441, 0.5), RATE);
  eng::Player player(device);
  int ends = 0;
  player.finished.connect([&] { ++ends; });
  player.set_pitch_scale(2.0);
  player.play(tone);
  render(*device, player, size_t(RATE * 0.22));
  EXPECT_TRUE(player.playing());
  EXPECT_EQ(ends, 0);
  // Rendering alone does not raise the event: only update does.
  std::vector<float> scratch(RATE);
  device->render(scratch.data(), size_t(RATE * 0.1));
  EXPECT_EQ(ends, 0);
  player.update(0);
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(ends, 1);
  player.update(0);
  EXPECT_EQ(ends, 1);
}

TEST_F(LoopbackTest, StopAndReplaceRaiseNoEnd) {
  auto tone = eng::Sound::from_pcm16(sine(0.2, 441, 0.5), RATE);
  eng::Player player(device);
  int ends = 0;
  player.finished.connect([&] { ++ends; });
  player.play(tone);
  player.play(tone);  // starts over
  render(*device, player, 2048);
  player.stop();
  EXPECT_FALSE(player.playing());
  EXPECT_LT(rms(render(*device, player, 4096), 1024, 4096), 1e-4);
  EXPECT_EQ(ends, 0);
}

TEST_F(LoopbackTest, AFrameOfASecondFindsTheTrackStillQueued) {
  // A 44.1 kHz track and one update a second, as a browser drawing in software may manage:
  // the queue outlasts the frame, so there is no gap in the sound.
  auto track = eng::Sound::from_pcm16(sine(6.0, 441, 0.5, 44100), 44100);
  eng::Player player(device);
  player.play(track);
  std::vector<float> out(RATE);
  for (int frame = 0; frame < 4; ++frame) {
    device->render(out.data(), out.size());
    player.update(1.0);
    // The last tenth of each second still sounds.
    EXPECT_GT(rms(out, size_t(RATE * 0.9), out.size()), 0.3) << "frame " << frame;
  }
  EXPECT_TRUE(player.playing());
}

TEST_F(LoopbackTest, StreamsAFileLongerThanItsBuffersToTheEnd) {
  auto path = std::filesystem::temp_directory_path() /
              ("tarvoline_stream_" + std::to_string(getpid()) + ".ogg");
  // 3 s of stereo at 44.1 kHz: many chunks more than the player queues at once.
  ASSERT_TRUE(eng::write_ogg_vorbis_file(path.string(), sine(3.0, 441, 0.5, 44100, 2), 44100, 2));
  auto track = eng::Sound::open_file(path.string());
  ASSERT_TRUE(track);
  eng::Player player(device);
  int ends = 0;
  player.finished.connect([&] { ++ends; });
  player.play(track);
  std::vector<float> out = render(*device, player, size_t(RATE * 2.9));
  EXPECT_TRUE(player.playing());
  // The tone is there all along, also after the first buffers have played.
  EXPECT_GT(rms(out, size_t(RATE * 2.5), size_t(RATE * 2.9)), 0.1);
  render(*device, player, size_t(RATE * 0.2));
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(ends, 1);
  std::filesystem::remove(path);
}

TEST(SilentOutputTest, PlayersAdvanceOnFrameTimeAndEnd) {
  auto device = eng::AudioDevice::open_silent();
  ASSERT_TRUE(device->silent());
  auto tone = eng::Sound::from_pcm16(sine(0.5, 441, 0.5), RATE);
  eng::Player player(device);
  int ends = 0;
  player.finished.connect([&] { ++ends; });
  player.set_pitch_scale(2.0);
  player.play(tone);
  for (int i = 0; i < 14; ++i) player.update(1.0 / 60);  // 0.233 s
  EXPECT_TRUE(player.playing());
  for (int i = 0; i < 2; ++i) player.update(1.0 / 60);  // 0.267 s
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(ends, 1);
  device->set_muted(true);
  EXPECT_TRUE(device->muted());
}

TEST(SilentOutputTest, ALoopingSoundNeverEnds) {
  auto device = eng::AudioDevice::open_silent();
  auto tone = eng::Sound::from_pcm16(sine(0.1, 441, 0.5), RATE);
  tone->set_loop(true);
  eng::Player player(device);
  player.play(tone);
  for (int i = 0; i < 60; ++i) player.update(1.0 / 60);
  EXPECT_TRUE(player.playing());
}

TEST(SilentOutputTest, NothingToPlayLeavesThePlayerStopped) {
  eng::Player player(eng::AudioDevice::open_silent());
  player.play(nullptr);
  EXPECT_FALSE(player.playing());
  player.set_pitch_scale(-1);
  EXPECT_GT(player.pitch_scale(), 0);
}

TEST(DecibelTest, GainOfCommonLevels) {
  EXPECT_DOUBLE_EQ(eng::db_to_gain(0), 1.0);
  EXPECT_NEAR(eng::db_to_gain(-6), 0.501, 0.001);
  EXPECT_NEAR(eng::db_to_gain(-20), 0.1, 1e-9);
}

}  // namespace
