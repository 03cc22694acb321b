#pragma once
// Encodes 16-bit PCM as Ogg Vorbis (libvorbisenc), for tools and tests that make their own
// small tracks.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Interleaved samples at `rate` with one or two channels, at the given VBR quality (−0.1 to 1).
// Empty on failure.
std::vector<uint8_t> encode_ogg_vorbis(const std::vector<int16_t>& samples, int rate,
                                       int channels = 1, float quality = 0.4f);
bool write_ogg_vorbis_file(const std::string& path, const std::vector<int16_t>& samples, int rate,
                           int channels = 1, float quality = 0.4f);

}  // namespace eng
