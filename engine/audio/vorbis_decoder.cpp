// Ogg Vorbis through stb_vorbis, read from the file a chunk at a time.
#include <algorithm>

#include "engine/audio/sound.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace eng {
namespace {

// Owns the stb_vorbis handle it is given and closes it when destroyed. The handle must not be
// null, as the constructor queries it at once.
class VorbisDecoder : public Decoder {
 public:
  explicit VorbisDecoder(stb_vorbis* v) : v_(v) {
    stb_vorbis_info info = stb_vorbis_get_info(v);
    rate_ = int(info.sample_rate);
    // More than two channels are mixed down to stereo.
    channels_ = std::min(info.channels, 2);
  }
  ~VorbisDecoder() override { stb_vorbis_close(v_); }
  int channels() const override { return channels_; }
  int rate() const override { return rate_; }
  size_t read(int16_t* out, size_t frames) override {
    size_t done = 0;
    while (done < frames) {
      // The size passed in counts 16-bit values over all channels, while the result counts frames,
      // so only the former is multiplied by channels_. The loop ends when the request is filled or
      // a call gives nothing.
      int got = stb_vorbis_get_samples_short_interleaved(v_, channels_, out + done * channels_,
                                                         int((frames - done) * channels_));
      if (got <= 0) break;
      done += size_t(got);
    }
    return done;
  }
  bool rewind() override { return stb_vorbis_seek_start(v_) != 0; }

 private:
  stb_vorbis* v_;
  int rate_ = 0, channels_ = 0;
};

}  // namespace

std::unique_ptr<Decoder> open_vorbis_decoder(const std::string& path) {
  int error = 0;
  stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &error, nullptr);
  if (!v) return nullptr;
  stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.channels < 1 || info.sample_rate == 0) {
    // No decoder owns the handle yet, so this path has to close it itself.
    stb_vorbis_close(v);
    return nullptr;
  }
  return std::make_unique<VorbisDecoder>(v);
}

}  // namespace eng
