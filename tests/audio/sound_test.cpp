// Sounds from memory and from files, the decoders behind them, WAV writing and folder listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/data_folder.h"
#include "engine/audio/ogg_writer.h"
#include "engine/audio/sound.h"
#include "engine/audio/wav.h"

namespace fs = std::filesystem;

namespace {

// Writes interleaved samples with the same value in every channel of a frame, so the result holds
// frames * channels entries. The peak is just under half of the 16-bit range.
std::vector<int16_t> sine(size_t frames, double frequency, int rate, int channels) {
  std::vector<int16_t> s;
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s.push_back(int16_t(16000 * std::sin(6.283185307179586 * frequency * i / rate)));
  return s;
}

// Gives each test an empty folder of its own. The process id and test name in the path keep
// parallel runs apart, and SetUp clears what an earlier run with the same id may have left.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tarvoline_sound_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string file(const std::string& name) const { return (dir / name).string(); }
  void write_text(const std::string& name, const std::string& text) const {
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read at once. Zero bytes in the text are written too, which the MP3 data relies on.
    std::ofstream(file(name), std::ios::binary) << text;
  }
  fs::path dir;
};

TEST_F(FolderTest, OggIsDecodedWholeOrStreamedWithItsRateAndChannels) {
  struct Case {
    int rate, channels;
  };
  for (Case c : {Case{22050, 1}, Case{44100, 2}}) {
    SCOPED_TRACE(c.channels);
    const size_t frames = 20000;
    ASSERT_TRUE(eng::write_ogg_vorbis_file(file("t.ogg"), sine(frames, 500, c.rate, c.channels),
                                           c.rate, c.channels));
    auto whole = eng::Sound::decode_file(file("t.ogg"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->format(), eng::Sound::Format::PCM);
    EXPECT_EQ(whole->rate(), c.rate);
    EXPECT_EQ(whole->channels(), c.channels);
    // samples() counts every channel: 20000 stereo frames make 40000 entries.
    EXPECT_EQ(whole->samples().size(), frames * size_t(c.channels));
    // Lossy, but the tone's loudness survives.
    int16_t peak = *std::max_element(whole->samples().begin(), whole->samples().end());
    EXPECT_NEAR(peak, 16000, 1200);

    auto streamed = eng::Sound::open_file(file("t.ogg"));
    ASSERT_TRUE(streamed);
    EXPECT_EQ(streamed->format(), eng::Sound::Format::VORBIS);
    EXPECT_TRUE(streamed->samples().empty());  // nothing held decoded
    EXPECT_FALSE(streamed->loop());
    auto decoder = streamed->open_decoder();
    ASSERT_TRUE(decoder);
    // read takes and returns frames while the buffer holds samples, so the size is multiplied by
    // the channels.
    std::vector<int16_t> chunk(4096 * size_t(c.channels));
    size_t total = 0;
    while (size_t got = decoder->read(chunk.data(), 4096)) total += got;
    EXPECT_EQ(total, frames);
    // Back to the start gives the same stream again.
    ASSERT_TRUE(decoder->rewind());
    // The loop left the decoder at its end, so the rewind has to come first. Asking for 100 frames
    // too many shows that skip returns what it really passed, 20000.
    EXPECT_EQ(decoder->skip(frames + 100), frames);
  }
}

// MPEG-1 Layer III frames of silence, 128 kbit/s, 44.1 kHz, joint stereo: a four-byte header
// and zeroed side information and data, 417 bytes in all, 1152 frames of sound each.
std::string silent_mp3(int frames) {
  // The frame length follows from the format: 144 * 128000 / 44100 is 417.9, cut to 417 without a
  // padding byte. Less the four header bytes, that leaves 413.
  std::string one = std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
  std::string all;
  for (int i = 0; i < frames; ++i) all += one;
  return all;
}

TEST_F(FolderTest, Mp3IsDecodedWholeOrStreamed) {
  write_text("quiet.mp3", silent_mp3(20));
  auto whole = eng::Sound::decode_file(file("quiet.mp3"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rate(), 44100);
  EXPECT_EQ(whole->channels(), 2);
  EXPECT_EQ(whole->samples().size(), 20u * 1152u * 2u);
  auto streamed = eng::Sound::open_file(file("quiet.mp3"));
  ASSERT_TRUE(streamed);
  EXPECT_EQ(streamed->format(), eng::Sound::Format::MP3);
  auto decoder = streamed->open_decoder();
  // 1000 does not divide 1152, so reads have to carry on across the borders of MPEG frames without
  // losing or repeating sound.
  std::vector<int16_t> chunk(1000 * 2);
  size_t total = 0;
  while (size_t got = decoder->read(chunk.data(), 1000)) total += got;
  EXPECT_EQ(total, 20u * 1152u);
  ASSERT_TRUE(decoder->rewind());
  // 20 * 1152 is 23040, well short of the 100000 asked for, so skip stops at the end.
  EXPECT_EQ(decoder->skip(100000), 20u * 1152u);
}

TEST_F(FolderTest, UnusableFilesGiveNoSound) {
  write_text("garbage.ogg", "this is not an ogg stream at all");
  // An MPEG frame header starts with eleven set bits, so zeros contain no frame to find.
  write_text("garbage.mp3", std::string(4000, '\0'));
  ASSERT_TRUE(eng::write_ogg_vorbis_file(file("real.ogg"), sine(1000, 500, 22050, 1), 22050));
  // The bytes are a valid Ogg stream, yet the file is refused under this name: good content does
  // not make up for the extension.
  fs::copy_file(file("real.ogg"), file("real.wav"));
  for (const char* name :
       {"missing.ogg", "missing.mp3", "garbage.ogg", "garbage.mp3", "real.wav", "noextension"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(eng::Sound::open_file(file(name)));
    EXPECT_FALSE(eng::Sound::decode_file(file(name)));
  }
}

TEST_F(FolderTest, AStreamedFileThatGoesAwayGivesNoDecoder) {
  ASSERT_TRUE(eng::write_ogg_vorbis_file(file("gone.ogg"), sine(1000, 500, 22050, 1), 22050));
  auto sound = eng::Sound::open_file(file("gone.ogg"));
  ASSERT_TRUE(sound);
  fs::remove(file("gone.ogg"));
  // open_decoder goes back to the file, so a sound that opened earlier can still give null here
  // and callers have to check.
  EXPECT_FALSE(sound->open_decoder());
}

TEST_F(FolderTest, ListingGivesFileNamesOnly) {
  write_text("b.ogg", "x");
  write_text("a.mp3.packed", "x");
  // A folder with a sound's extension shows that entries are left out by their kind, not by their
  // name. The .packed name above comes back unchanged.
  fs::create_directories(dir / "sub.ogg");
  std::vector<std::string> names = eng::list_data_folder(dir.string());
  // Directory order is unspecified, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.mp3.packed", "b.ogg"}));
  EXPECT_TRUE(eng::list_data_folder(file("no_such_folder")).empty());
}

TEST(PcmSoundTest, RejectsMalformedBuffers) {
  EXPECT_FALSE(eng::Sound::from_pcm16({}, 22050));
  EXPECT_FALSE(eng::Sound::from_pcm16({1, 2, 3}, 22050, 2));  // half a frame
  EXPECT_FALSE(eng::Sound::from_pcm16({1, 2}, 0));
  EXPECT_FALSE(eng::Sound::from_pcm16({1, 2}, 22050, 3));
  auto s = eng::Sound::from_pcm16({1, -2, 3, -4}, 22050, 2);
  ASSERT_TRUE(s);
  auto d = s->open_decoder();
  int16_t out[8] = {};
  // Four samples in two channels are two frames, which makes out[3] the right sample of the
  // second.
  EXPECT_EQ(d->read(out, 8), 2u);
  EXPECT_EQ(out[3], -4);
  EXPECT_EQ(d->read(out, 8), 0u);
}

TEST(WavTest, HeaderDescribesSixteenBitPcmAndSamplesAreLittleEndian) {
  std::vector<uint8_t> w = eng::encode_wav({1, -2, 32000}, 22050, 1);
  ASSERT_EQ(w.size(), 44u + 6u);
  // Building the numbers byte by byte, low byte first, checks the file's order whatever the byte
  // order of the host.
  auto u16 = [&](size_t at) { return unsigned(w[at] | (w[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
  // The RIFF size leaves out its own first eight bytes: 50 - 8 is 42.
  EXPECT_EQ(u32(4), 36u + 6u);
  EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1u);      // PCM
  EXPECT_EQ(u16(22), 1u);      // mono
  EXPECT_EQ(u32(24), 22050u);  // rate
  // 22050 frames of one channel at two bytes each.
  EXPECT_EQ(u32(28), 44100u);  // bytes per second
  EXPECT_EQ(u16(32), 2u);      // bytes per frame
  EXPECT_EQ(u16(34), 16u);     // bits
  EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
  EXPECT_EQ(u32(40), 6u);
  EXPECT_EQ(u16(44), 1u);
  // -2 in two's complement, stored as fe and then ff.
  EXPECT_EQ(u16(46), 0xfffeu);
  EXPECT_EQ(u16(48), 32000u);
}

// A written WAV holds exactly encode_wav's bytes and is readable by everyone, like a shipped sound.
TEST_F(FolderTest, WavFileHoldsTheEncodedBytesAndIsShared) {
  const std::vector<int16_t> samples = {5, -6, 7, -8};
  // The fx folder does not exist yet, so the writer has to make it.
  ASSERT_TRUE(eng::write_wav_file(file("fx/pop.wav"), samples, 22050, 2));
  std::ifstream in(file("fx/pop.wav"), std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, eng::encode_wav(samples, 22050, 2));
  EXPECT_EQ(fs::status(file("fx/pop.wav")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  // pop.wav is a regular file and cannot serve as a folder, so the write has to report false.
  EXPECT_FALSE(eng::write_wav_file(file("fx/pop.wav/under.wav"), samples, 22050));
}

}  // namespace
