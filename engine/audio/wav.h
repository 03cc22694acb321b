#pragma once
// RIFF WAVE files of 16-bit PCM.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// The whole file: header and little-endian samples (interleaved when channels is 2).
std::vector<uint8_t> encode_wav(const std::vector<int16_t>& samples, int rate, int channels = 1);
// Writes encode_wav's bytes to path atomically, readable by everyone; false when the file cannot
// be written.
bool write_wav_file(const std::string& path, const std::vector<int16_t>& samples, int rate,
                    int channels = 1);

}  // namespace eng
