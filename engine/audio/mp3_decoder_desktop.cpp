// MP3 through libmpg123, read from the file a chunk at a time, always as 16-bit samples.
// The browser build has no MP3 decoder: there an MP3 file gives no sound.
#include "engine/audio/sound.h"

#ifdef __EMSCRIPTEN__

namespace eng {
std::unique_ptr<Decoder> open_mp3_decoder(const std::string&) {
  return nullptr;
}
}  // namespace eng

#else

#include <mpg123.h>

#include <mutex>

namespace eng {
namespace {

class Mp3Decoder : public Decoder {
 public:
  Mp3Decoder(mpg123_handle* h, int rate, int channels) : h_(h), rate_(rate), channels_(channels) {}
  ~Mp3Decoder() override {
    mpg123_close(h_);
    mpg123_delete(h_);
  }
  int channels() const override { return channels_; }
  int rate() const override { return rate_; }
  size_t read(int16_t* out, size_t frames) override {
    size_t frame_bytes = sizeof(int16_t) * size_t(channels_);
    size_t want = frames * frame_bytes, have = 0;
    while (have < want) {
      size_t done = 0;
      int r = mpg123_read(h_, reinterpret_cast<unsigned char*>(out) + have, want - have, &done);
      have += done;
      if (r == MPG123_NEW_FORMAT) continue;  // the format is pinned: nothing changes for us
      if (r != MPG123_OK || done == 0) break;
    }
    return have / frame_bytes;
  }
  bool rewind() override { return mpg123_seek(h_, 0, SEEK_SET) >= 0; }

 private:
  mpg123_handle* h_;
  int rate_, channels_;
};

}  // namespace

std::unique_ptr<Decoder> open_mp3_decoder(const std::string& path) {
  static std::once_flag init;
  std::call_once(init, [] { mpg123_init(); });
  int error = 0;
  mpg123_handle* h = mpg123_new(nullptr, &error);
  if (!h) return nullptr;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Only 16-bit signed output, at whatever rate and channel count the file has.
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (size_t i = 0; i < rate_count; ++i)
    mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_open(h, path.c_str()) != MPG123_OK ||
      mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
      (channels != 1 && channels != 2)) {
    mpg123_close(h);
    mpg123_delete(h);
    return nullptr;
  }
  return std::make_unique<Mp3Decoder>(h, int(rate), channels);
}

}  // namespace eng

#endif
