// The generated effects and music: they decode, sound (not silent, never clipped, no clicks at
// the ends, a common loudness), the music has the lengths and the menu/game split the game
// relies on, and the generators write the same bytes every run.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const EFFECTS[] = {"click",   "hover",   "back",   "confirm", "toggle", "error",
                               "victory", "defeat",  "alert",  "unlock",  "soft",   "tick",
                               "plate_0", "plate_1", "wood_0", "wood_1",  "wood_2", "found"};

struct Decoded {
  int channels = 0;
  long rate = 0;
  std::vector<std::vector<float>> samples;  // per channel

  double seconds() const { return samples.empty() ? 0 : double(samples[0].size()) / rate; }
};

std::optional<Decoded> decode(const fs::path& path) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return std::nullopt;
  const vorbis_info* info = ov_info(&vf, -1);
  Decoded d;
  d.channels = info->channels;
  d.rate = info->rate;
  d.samples.resize(d.channels);
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&vf);
      return std::nullopt;
    }
    if (n == 0) break;
    for (int c = 0; c < d.channels; ++c)
      d.samples[c].insert(d.samples[c].end(), pcm[c], pcm[c] + n);
  }
  ov_clear(&vf);
  return d;
}

double peak(const Decoded& d) {
  double p = 0;
  for (const auto& ch : d.samples) {
    for (float x : ch) p = std::max(p, double(std::fabs(x)));
  }
  return p;
}

// The largest RMS over 50 ms windows of the first channel: how loud a short sound seems.
double loudest_window_rms(const Decoded& d) {
  const auto& x = d.samples[0];
  size_t w = std::min<size_t>(x.size(), d.rate / 20);
  double sum = 0, best = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sum += double(x[i]) * x[i];
    if (i >= w) sum -= double(x[i - w]) * x[i - w];
    best = std::max(best, sum);
  }
  return w ? std::sqrt(best / w) : 0.0;
}

// Largest magnitude among the first (or last) `ms` milliseconds of every channel.
double edge_peak(const Decoded& d, double ms, bool at_end) {
  double p = 0;
  for (const auto& ch : d.samples) {
    size_t n = std::min(ch.size(), size_t(d.rate * ms / 1000));
    for (size_t i = 0; i < n; ++i) {
      p = std::max(p, double(std::fabs(at_end ? ch[ch.size() - 1 - i] : ch[i])));
    }
  }
  return p;
}

// Full scale less half a decibel: nothing the game plays may come closer to clipping.
const double PEAK_LIMIT = std::pow(10.0, -0.5 / 20);

// Seconds from the last sample louder than `db` (relative to full scale) to the end.
double quiet_tail(const Decoded& d, double db) {
  double level = std::pow(10.0, db / 20);
  size_t last = 0;
  for (const auto& ch : d.samples)
    for (size_t i = ch.size(); i-- > 0;)
      if (std::fabs(ch[i]) > level) {
        last = std::max(last, i + 1);
        break;
      }
  return d.samples.empty() ? 0.0 : double(d.samples[0].size() - last) / d.rate;
}

// The RMS of the first channel over `ms` milliseconds ending `before_end_ms` before the end.
double rms_before_end(const Decoded& d, double ms, double before_end_ms) {
  const auto& x = d.samples[0];
  size_t n = size_t(d.rate * ms / 1000), skip = size_t(d.rate * before_end_ms / 1000);
  if (x.size() < n + skip) return 0;
  double sum = 0;
  for (size_t i = x.size() - skip - n; i < x.size() - skip; ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / n);
}

fs::path assets() {
  return fs::path(TARVOLINE_PROJECT_DIR) / "assets";
}

// The generators are programs in the build folder's root, one level above the tests.
fs::path tool(const std::string& name) {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / name;
}

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int run(const std::string& command) {
  int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh, private scratch folder, removed with the object.
struct Scratch {
  explicit Scratch(const std::string& tag)
      : path(fs::temp_directory_path() / ("tarvoline_" + tag + "_" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

TEST(RecordedEffects, EachDecodesAndIsAFinishedSound) {
  std::vector<double> loudness;
  for (const char* name : EFFECTS) {
    SCOPED_TRACE(name);
    auto d = decode(assets() / "audio" / (std::string(name) + ".ogg"));
    ASSERT_TRUE(d) << "missing or undecodable";
    ASSERT_GE(d->channels, 1);
    EXPECT_GT(d->seconds(), 0.01);
    EXPECT_LT(d->seconds(), 3.0) << "an effect, not a tune";
    EXPECT_GT(peak(*d), 0.2) << "next to silent";
    EXPECT_LT(peak(*d), PEAK_LIMIT) << "within half a decibel of full scale";
    // Faded in and out: no step at either end that would click.
    EXPECT_LT(edge_peak(*d, 0.1, false), 0.05);
    EXPECT_LT(edge_peak(*d, 0.5, true), 0.05);
    loudness.push_back(loudest_window_rms(*d));
  }
  // One common loudness: the game's volume table assumes effects start out alike.
  auto [lo, hi] = std::minmax_element(loudness.begin(), loudness.end());
  EXPECT_LT(20 * std::log10(*hi / *lo), 9.0) << "loudest vs quietest, dB";
}

TEST(MusicTracks, MenuAndGameTracksDecodeWithTheirLengths) {
  int menu = 0, game = 0;
  for (const auto& entry : fs::directory_iterator(assets() / "music")) {
    if (entry.path().extension() != ".ogg") continue;
    std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    (name.rfind("menu", 0) == 0 ? menu : game) += 1;
    auto d = decode(entry.path());
    ASSERT_TRUE(d) << "undecodable";
    EXPECT_EQ(d->channels, 2);
    EXPECT_EQ(d->rate, 44100);
    EXPECT_GE(d->seconds(), 60.0);
    EXPECT_LE(d->seconds(), 120.0);
    EXPECT_LT(peak(*d), PEAK_LIMIT) << "within half a decibel of full scale";
    EXPECT_GT(loudest_window_rms(*d), 0.1) << "too quiet to be music";
    // Tracks follow one another: each ends in its last chord's decay, neither cut off mid-note
    // nor followed by seconds of dead air before the next track.
    EXPECT_LT(edge_peak(*d, 50, true), 0.01);
    EXPECT_LT(quiet_tail(*d, -50), 0.15) << "seconds of silence at the end";
    double last_note = loudest_window_rms(*d);
    EXPECT_LT(rms_before_end(*d, 200, 0), 0.02 * last_note) << "the end is a fade, not a cut";
    EXPECT_GT(rms_before_end(*d, 200, 1500), rms_before_end(*d, 200, 0)) << "the chord decays";
  }
  EXPECT_GE(menu, 2);
  EXPECT_GE(game, 3);
}

struct GeneratorRun {
  const char* tool;
  const char* only;  // one output is enough to show the whole path is reproducible
  const char* file;
};

TEST(Generators, TwoRunsWriteIdenticalBytes) {
  const GeneratorRun runs[] = {
      {"audiogen", "plate_0", "plate_0.ogg"},
      {"musicgen", "menu_morning_toast", "menu_morning_toast.ogg"},
  };
  for (const GeneratorRun& r : runs) {
    SCOPED_TRACE(r.tool);
    fs::path exe = tool(r.tool);
    ASSERT_TRUE(fs::exists(exe)) << exe << " not built";
    Scratch first(std::string(r.tool) + "_a"), second(std::string(r.tool) + "_b");
    for (const Scratch* s : {&first, &second}) {
      ASSERT_EQ(run(exe.string() + " --out=" + s->path.string() + " --only=" + r.only), 0);
    }
    std::string a = read_bytes(first.path / r.file), b = read_bytes(second.path / r.file);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the two runs differ";
    EXPECT_TRUE(decode(first.path / r.file)) << "the output does not decode";
  }
}

TEST(Generators, WrongOptionsPrintUsageAndExitWithTwo) {
  for (const char* name : {"audiogen", "musicgen"}) {
    SCOPED_TRACE(name);
    fs::path exe = tool(name);
    ASSERT_TRUE(fs::exists(exe)) << exe << " not built";
    Scratch out(std::string(name) + "_usage");
    const std::string cases[] = {
        "",                                              // no output folder
        " --bogus",                                      // unknown option
        " --out=" + out.path.string() + " --only=nope",  // unknown sound or track
    };
    for (const std::string& args : cases) EXPECT_EQ(run(exe.string() + args), 2) << args;
    EXPECT_TRUE(fs::is_empty(out.path)) << "a refused run wrote files";
  }
}

}  // namespace
