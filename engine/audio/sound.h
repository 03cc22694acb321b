#pragma once
// Something a player can play: 16-bit PCM held in memory, or an Ogg Vorbis or MP3 file that is
// decoded in chunks while it plays (so a long track never sits decoded in memory). Sounds are
// shared: any number of players may play one at the same time, each with its own decoder.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/decoder.h"

namespace eng {

class Sound {
 public:
  enum class Format { PCM, VORBIS, MP3 };

  // Interleaved 16-bit samples at `rate` with one or two channels; null when empty or malformed.
  static std::shared_ptr<Sound> from_pcm16(std::vector<int16_t> samples, int rate,
                                           int channels = 1);
  // A file streamed while it plays, chosen by its extension (".ogg", ".mp3"). Null when the file
  // is missing, of another kind, or does not decode.
  static std::shared_ptr<Sound> open_file(const std::string& path);
  // A file decoded whole into memory (for short effects). Null as for open_file.
  static std::shared_ptr<Sound> decode_file(const std::string& path);

  Format format() const { return format_; }
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // Starts again from the beginning when it reaches its end. Off unless set.
  bool loop() const { return loop_; }
  void set_loop(bool on) { loop_ = on; }
  // PCM only: the samples (empty for a streamed file).
  const std::vector<int16_t>& samples() const { return *samples_; }
  const std::string& path() const { return path_; }

  // A fresh reader positioned at the start, or null when the file went away.
  std::unique_ptr<Decoder> open_decoder() const;

 private:
  Sound() = default;

  Format format_ = Format::PCM;
  int rate_ = 0, channels_ = 0;
  bool loop_ = false;
  std::shared_ptr<const std::vector<int16_t>> samples_;
  std::string path_;
};

// Decoders of the supported formats; null when the file cannot be opened or decoded.
std::unique_ptr<Decoder> open_vorbis_decoder(const std::string& path);
std::unique_ptr<Decoder> open_mp3_decoder(const std::string& path);

}  // namespace eng
