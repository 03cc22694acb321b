// The browser build encodes nothing: its sounds are made by the desktop tools and packaged.
#include "engine/audio/ogg_writer.h"

namespace eng {

std::vector<uint8_t> encode_ogg_vorbis(const std::vector<std::vector<float>>&, const OggSettings&) {
  return {};
}
bool write_ogg_vorbis_file(const std::string&, const std::vector<std::vector<float>>&,
                           const OggSettings&) {
  return false;
}
std::vector<uint8_t> encode_ogg_vorbis(const std::vector<int16_t>&, int, int, float) {
  return {};
}
bool write_ogg_vorbis_file(const std::string&, const std::vector<int16_t>&, int, int, float) {
  return false;
}

}  // namespace eng
