/*
 * Builds a 16-bit PCM WAV file in memory, low byte first whatever the machine's own order, and
 * writes it out in one step. The sizes come from the sample count before the header is laid down,
 * so nothing is patched afterwards.
 */
#include "engine/audio/wav.h"

#include <string_view>

#include "engine/io/files.h"

namespace eng {
namespace {

void put_u16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v & 0xff));
  out.push_back(uint8_t((v >> 8) & 0xff));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  put_u16(out, v & 0xffff);
  put_u16(out, v >> 16);
}

void put_tag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> encode_wav(const std::vector<int16_t>& samples, int rate, int channels) {
  uint32_t data_bytes = uint32_t(samples.size() * 2);
  uint32_t block = uint32_t(channels) * 2;
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  // This size leaves out the 8 bytes of the RIFF tag and the size itself, hence 36 of the 44
  // header bytes: 100 samples give 200 + 36 = 236.
  put_u32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // integer PCM
  put_u16(out, uint32_t(channels));
  put_u32(out, uint32_t(rate));
  // Bytes per second: 44100 Hz in stereo is 44100 * 4 = 176400.
  put_u32(out, uint32_t(rate) * block);
  put_u16(out, block);
  put_u16(out, 16);
  put_tag(out, "data");
  put_u32(out, data_bytes);
  for (int16_t s : samples) put_u16(out, uint16_t(s));
  return out;
}

bool write_wav_file(const std::string& path, const std::vector<int16_t>& samples, int rate,
                    int channels) {
  std::vector<uint8_t> bytes = encode_wav(samples, rate, channels);
  std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return write_file_atomic(path, data, FileAccess::EVERYONE);
}

}  // namespace eng
