/*
 * Builds sounds from samples in memory or from files, and hands out the decoders that read them.
 * When a sound is made from a file, one helper checks the file, picks a decoder by extension and
 * logs a failure. open_file() uses that decoder only to learn the rate and channels, while
 * decode_file() reads it to the end and keeps the result as PCM. Later, open_decoder() makes an
 * independent reader per call, from the shared samples or by opening the path again.
 */
#include "engine/audio/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace eng {
namespace {

// The match is exact in case, so a name ending in ".OGG" does not pass for ".ogg".
bool ends_with(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Shares ownership of the samples, so it stays usable after its Sound is gone. pos_ counts frames,
// not samples, and cannot pass the end because read() and skip() clamp to frames_left().
class PcmDecoder : public Decoder {
 public:
  PcmDecoder(std::shared_ptr<const std::vector<int16_t>> samples, int rate, int channels)
      : samples_(std::move(samples)), rate_(rate), channels_(channels) {}
  int channels() const override { return channels_; }
  int rate() const override { return rate_; }
  size_t read(int16_t* out, size_t frames) override {
    size_t n = std::min(frames, frames_left());
    std::copy_n(samples_->data() + pos_ * channels_, n * channels_, out);
    pos_ += n;
    return n;
  }
  size_t skip(size_t frames) override {
    size_t n = std::min(frames, frames_left());
    pos_ += n;
    return n;
  }
  bool rewind() override {
    pos_ = 0;
    return true;
  }

 private:
  size_t frames_left() const { return samples_->size() / channels_ - pos_; }

  std::shared_ptr<const std::vector<int16_t>> samples_;
  int rate_, channels_;
  size_t pos_ = 0;
};

// Names a sound file that cannot be played, once per file for the life of the process (music
// tracks are opened again at every play).
void report_once(const std::string& path, const std::string& what) {
  static std::mutex mutex;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> hold(mutex);
  // insert() tells whether the path is new, so a later failure of the same path stays quiet even
  // when its reason differs.
  if (told.insert(path).second) log_warn("sound", "%s %s", path.c_str(), what.c_str());
}

std::unique_ptr<Decoder> open_by_extension(const std::string& path, Sound::Format& format) {
  // The decoders open the file themselves: only a regular file of sane size reaches them, so a
  // pipe or a device in its place cannot hang or flood the game.
  if (std::string why = check_data_file(path); !why.empty()) {
    report_once(path, "cannot be opened: " + why);
    return nullptr;
  }
  std::unique_ptr<Decoder> d;
  if (ends_with(path, ".ogg")) {
    format = Sound::Format::VORBIS;
    d = open_vorbis_decoder(path);
  } else if (ends_with(path, ".mp3")) {
    format = Sound::Format::MP3;
    d = open_mp3_decoder(path);
  } else {
    report_once(path, "is in no format it can play");
    return nullptr;
  }
  if (!d) report_once(path, "is damaged or no sound it can decode");
  return d;
}

}  // namespace

size_t Decoder::skip(size_t frames) {
  int16_t scratch[2048];
  size_t done = 0;
  while (done < frames) {
    // Skipping here means decoding and throwing away. The halving leaves room for two channels,
    // 1024 frames at a time: 2500 frames go as 1024, 1024 and 452.
    size_t want = std::min(frames - done, sizeof(scratch) / sizeof(scratch[0]) / 2);
    size_t got = read(scratch, want);
    done += got;
    if (got < want) break;
  }
  return done;
}

std::shared_ptr<Sound> Sound::from_pcm16(std::vector<int16_t> samples, int rate, int channels) {
  // The channel count is checked before the remainder is taken, since a count of 0 would divide by
  // zero.
  if (rate <= 0 || (channels != 1 && channels != 2) || samples.empty() ||
      samples.size() % channels != 0)
    return nullptr;
  // The constructor is private, which std::make_shared cannot reach, hence the plain new.
  std::shared_ptr<Sound> s(new Sound());
  s->format_ = Format::PCM;
  s->rate_ = rate;
  s->channels_ = channels;
  s->samples_ = std::make_shared<const std::vector<int16_t>>(std::move(samples));
  return s;
}

std::shared_ptr<Sound> Sound::open_file(const std::string& path) {
  Format format = Format::PCM;
  std::unique_ptr<Decoder> probe = open_by_extension(path, format);
  if (!probe) return nullptr;
  std::shared_ptr<Sound> s(new Sound());
  s->format_ = format;
  s->rate_ = probe->rate();
  s->channels_ = probe->channels();
  s->path_ = path;
  // samples() dereferences this pointer, so a streamed sound gets an empty vector and not null.
  s->samples_ = std::make_shared<const std::vector<int16_t>>();
  return s;
}

std::shared_ptr<Sound> Sound::decode_file(const std::string& path) {
  Format format = Format::PCM;
  std::unique_ptr<Decoder> d = open_by_extension(path, format);
  if (!d) return nullptr;
  std::vector<int16_t> all;
  std::vector<int16_t> chunk(4096 * size_t(d->channels()));
  // read() counts frames, so each turn appends got times channels samples. A file that decodes to
  // nothing comes out as null from from_pcm16().
  while (size_t got = d->read(chunk.data(), 4096))
    all.insert(all.end(), chunk.begin(), chunk.begin() + got * d->channels());
  return from_pcm16(std::move(all), d->rate(), d->channels());
}

std::unique_ptr<Decoder> Sound::open_decoder() const {
  switch (format_) {
    case Format::PCM:
      return std::make_unique<PcmDecoder>(samples_, rate_, channels_);
    case Format::VORBIS:
      return open_vorbis_decoder(path_);
    case Format::MP3:
      return open_mp3_decoder(path_);
  }
  return nullptr;
}

}  // namespace eng
