#pragma once
// Encodes float samples (−1..1) as Ogg Vorbis with libvorbisenc. The same samples and
// settings always give the same bytes: the stream serial number is fixed and nothing
// time-dependent goes into the headers.
#include <string>
#include <vector>

namespace dsp {

struct OggSettings {
  int rate = 44100;
  float quality = 0.4f;  // vorbis VBR quality, −0.1 .. 1.0
  std::string title;     // written as the TITLE comment
};

// Channels are given planar (one vector per channel, all the same length). Returns the
// encoded file, or an empty string when the encoder refuses the settings.
std::string encode_ogg(const std::vector<std::vector<float>>& channels, const OggSettings& s);

// Writes bytes to path through a temporary file in the same folder and a rename, so a reader
// (or a second build folder writing the same asset) never sees a half-written file.
bool write_file_atomic(const std::string& path, const std::string& bytes);

}  // namespace dsp
