// The Ogg Vorbis encoder: reproducible bytes, the title comment, what it refuses, and the files
// it writes.
#include "engine/audio/ogg_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives one planar channel of a sine at half of full scale. Dividing by the rate keeps the pitch
// independent of it: 441 Hz at 44100 would take 100 frames a cycle.
std::vector<float> tone(size_t frames, double frequency, int rate) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i)
    x[i] = 0.5f * float(std::sin(6.283185307179586 * frequency * i / rate));
  return x;
}

struct Opened {
  int channels = 0;
  long rate = 0;
  long frames = 0;
  std::string title;
};

// Reads an encoded stream back through libvorbisfile; false when it does not decode.
bool open_encoded(const std::vector<uint8_t>& bytes, Opened& out) {
  // mkstemp overwrites the X's in place, so the name has to be a writable array. Afterwards it
  // holds the real path that ov_fopen and unlink need.
  char name[] = "/tmp/tarvoline_ogg_XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return false;
  bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  close(fd);
  OggVorbis_File vf;
  // The && keeps a short write from being opened at all. vf is set up only on success, which is
  // why ov_clear, which also closes the file, stays inside the if.
  bool ok = written && ov_fopen(name, &vf) == 0;
  if (ok) {
    out.channels = ov_info(&vf, -1)->channels;
    out.rate = ov_info(&vf, -1)->rate;
    // Counts frames, not samples: 10000 frames of stereo give 10000, not 20000.
    out.frames = long(ov_pcm_total(&vf, -1));
    // The query points into memory owned by vf, so the text is copied before ov_clear frees it.
    // Without the tag it returns null and the title stays empty.
    if (const char* t = vorbis_comment_query(ov_comment(&vf, -1), "TITLE", 0)) out.title = t;
    ov_clear(&vf);
  }
  unlink(name);
  return ok;
}

TEST(OggWriter, PlanarStereoDecodesWithItsTitleAndRepeatsByteForByte) {
  eng::OggSettings s;
  s.rate = 44100;
  s.quality = 0.3f;
  s.title = "crumb waltz";
  std::vector<std::vector<float>> stereo = {tone(10000, 440, s.rate), tone(10000, 660, s.rate)};
  std::vector<uint8_t> a = eng::encode_ogg_vorbis(stereo, s);
  ASSERT_FALSE(a.empty());
  // Nothing that varies between calls, such as a random stream serial number, may enter the
  // output.
  EXPECT_EQ(a, eng::encode_ogg_vorbis(stereo, s));
  Opened o;
  ASSERT_TRUE(open_encoded(a, o));
  EXPECT_EQ(o.channels, 2);
  EXPECT_EQ(o.rate, 44100);
  // Vorbis codes whole blocks, so an exact count depends on the stream's end position trimming the
  // last one.
  EXPECT_EQ(o.frames, 10000);
  EXPECT_EQ(o.title, "crumb waltz");

  s.title.clear();
  Opened untitled;
  ASSERT_TRUE(open_encoded(eng::encode_ogg_vorbis(stereo, s), untitled));
  EXPECT_EQ(untitled.title, "");
}

// The 16-bit form is the float one fed with samples / 32768, frame by frame.
TEST(OggWriter, InterleavedSixteenBitMatchesThePlanarForm) {
  const int rate = 22050;
  std::vector<int16_t> interleaved;
  std::vector<std::vector<float>> planar(2);
  for (int i = 0; i < 5000; ++i) {
    // The planar values are made from these already truncated integers, not from the sine itself,
    // so both forms start from equal samples. Dividing by 32768 is exact in a float: 12000 becomes
    // 0.3662109375.
    int16_t l = int16_t(12000 * std::sin(0.05 * i)), r = int16_t(-9000 * std::sin(0.02 * i));
    interleaved.insert(interleaved.end(), {l, r});
    planar[0].push_back(l / 32768.0f);
    planar[1].push_back(r / 32768.0f);
  }
  eng::OggSettings s;
  s.rate = rate;
  s.quality = 0.4f;
  std::vector<uint8_t> bytes = eng::encode_ogg_vorbis(interleaved, rate, 2, 0.4f);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes, eng::encode_ogg_vorbis(planar, s));
}

TEST(OggWriter, RefusesWhatItCannotEncode) {
  eng::OggSettings good;
  std::vector<float> x = tone(100, 440, good.rate);
  eng::OggSettings no_rate = good;
  no_rate.rate = 0;
  EXPECT_TRUE(eng::encode_ogg_vorbis({}, good).empty()) << "no channels";
  EXPECT_TRUE(eng::encode_ogg_vorbis({x, tone(99, 440, good.rate)}, good).empty()) << "ragged";
  EXPECT_TRUE(eng::encode_ogg_vorbis({x}, no_rate).empty());
  EXPECT_TRUE(eng::encode_ogg_vorbis({1, 2, 3}, 22050, 2).empty()) << "half a frame";
  // Three samples are one whole frame here, so it is the channel count alone that is refused.
  EXPECT_TRUE(eng::encode_ogg_vorbis({1, 2, 3}, 22050, 3).empty()) << "three channels";
  EXPECT_TRUE(eng::encode_ogg_vorbis({1, 2}, 0, 1).empty());
  EXPECT_FALSE(eng::write_ogg_vorbis_file("/tmp/never.ogg", {x}, no_rate));
}

// Generated sounds land whole, readable by everyone, with the folders they need made, and no
// temporary file is left for a listing to find.
TEST(OggWriter, WrittenFileIsWholeSharedAndAlone) {
  fs::path dir = fs::temp_directory_path() / ("tarvoline_oggw_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::path path = dir / "music" / "tune.ogg";
  // Fixing the mask keeps the folder check independent of the environment: under 077 others would
  // lose access to a new folder.
  mode_t old_mask = umask(022);  // the folder's mode goes through the mask; the file's does not
  eng::OggSettings s;
  s.title = "tune";
  std::vector<std::vector<float>> mono = {tone(3000, 300, s.rate)};
  ASSERT_TRUE(eng::write_ogg_vorbis_file(path.string(), mono, s));
  ASSERT_TRUE(eng::write_ogg_vorbis_file(path.string(), mono, s));  // over the old one

  umask(old_mask);

  std::vector<uint8_t> expected = eng::encode_ogg_vorbis(mono, s);
  // Comparing with a second encoding works only because equal input gives equal bytes.
  EXPECT_EQ(fs::file_size(path), expected.size());
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(stat(path.parent_path().c_str(), &st), 0);
  // Others need both bits on a folder: read to list it and execute to reach the files inside.
  EXPECT_EQ(st.st_mode & 0005, 0005u) << "others cannot list the folder";
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(path.parent_path()))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"tune.ogg"});
  fs::remove_all(dir);
}

}  // namespace
