#pragma once
// Encodes PCM as Ogg Vorbis (libvorbisenc), for the sound generators and for tests that make
// their own small tracks. The same samples and settings always give the same bytes: the stream
// serial number is fixed and nothing time-dependent goes into the headers.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct OggSettings {
  int rate = 44100;
  float quality = 0.4f;  // VBR quality, −0.1 .. 1
  std::string title;     // the TITLE comment; none when empty
};

// Float samples (−1..1), one vector per channel, all the same length. Empty on failure.
std::vector<uint8_t> encode_ogg_vorbis(const std::vector<std::vector<float>>& channels,
                                       const OggSettings& settings);
// Encodes and writes atomically, readable by everyone; false on failure.
bool write_ogg_vorbis_file(const std::string& path, const std::vector<std::vector<float>>& channels,
                           const OggSettings& settings);

// Interleaved 16-bit samples at `rate` with one or two channels. Empty on failure.
std::vector<uint8_t> encode_ogg_vorbis(const std::vector<int16_t>& samples, int rate,
                                       int channels = 1, float quality = 0.4f);
bool write_ogg_vorbis_file(const std::string& path, const std::vector<int16_t>& samples, int rate,
                           int channels = 1, float quality = 0.4f);

}  // namespace eng
