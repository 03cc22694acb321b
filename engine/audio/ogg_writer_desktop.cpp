/*
 * Turns sound held as floats per channel, or as interleaved 16-bit samples, into an Ogg Vorbis
 * stream in memory, and can write that stream to disk. The 16-bit overload only rearranges and
 * scales its samples, then goes through the planar one, where the encoding takes place. There the
 * three Vorbis headers go out first, then the audio is fed in chunks, and after each chunk the
 * finished blocks travel through packets into pages appended to one byte vector. An empty vector
 * stands for failure, and the file writers turn it into false.
 */
#include "engine/audio/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <string_view>

#include "engine/io/files.h"

namespace eng {
namespace {

constexpr int SERIAL = 0x7a4b1e;  // any fixed value: a random one would change the bytes
constexpr size_t CHUNK = 4096;    // frames handed to the encoder at a time

void append_page(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Holds libvorbis's state and releases it however the encoding ends.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // Set once dsp, block and stream have been initialised. Until then the destructor must leave
  // those three alone, as when vorbis_encode_init_vbr refuses the settings.
  bool analysis = false;

  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (analysis) {
      ogg_stream_clear(&stream);
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    // Cleared last, because the dsp state points at info and reads it while being cleared itself.
    vorbis_info_clear(&info);
  }

  // Moves every finished block into pages.
  void drain(std::vector<uint8_t>& out) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      // A block may yield no packet yet, or several, so packets are drawn until none is ready. In
      // the same way pageout gives a page only once enough data has gathered.
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) append_page(out, page);
      }
    }
  }
};

// Sound files are data others may play: readable by everyone, and never seen half-written.
bool write_encoded(const std::string& path, const std::vector<uint8_t>& bytes) {
  // No bytes means the encoding failed, so a file already at path is left as it was.
  if (bytes.empty()) return false;
  std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return write_file_atomic(path, data, FileAccess::EVERYONE);
}

}  // namespace

std::vector<uint8_t> encode_ogg_vorbis(const std::vector<std::vector<float>>& channels,
                                       const OggSettings& settings) {
  if (channels.empty() || settings.rate <= 0) return {};
  const size_t frames = channels[0].size();
  for (const std::vector<float>& c : channels) {
    // The chunk loop copies the same range from every channel, so a shorter one would be read past
    // its end.
    if (c.size() != frames) return {};
  }
  const int count = int(channels.size());
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, count, settings.rate, settings.quality) != 0) return {};
  if (!settings.title.empty()) vorbis_comment_add_tag(&e.comment, "TITLE", settings.title.c_str());
  vorbis_analysis_init(&e.dsp, &e.info);
  vorbis_block_init(&e.dsp, &e.block);
  ogg_stream_init(&e.stream, SERIAL);
  e.analysis = true;

  std::vector<uint8_t> out;
  ogg_packet header, comment_header, code_header;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comment_header, &code_header);
  ogg_stream_packetin(&e.stream, &header);
  ogg_stream_packetin(&e.stream, &comment_header);
  ogg_stream_packetin(&e.stream, &code_header);
  // Flushing forces the headers out without waiting for a full page, so the audio starts on a
  // fresh page, as Ogg Vorbis requires.
  ogg_page page;
  while (ogg_stream_flush(&e.stream, &page)) append_page(out, page);

  for (size_t start = 0; start < frames; start += CHUNK) {
    // The last chunk is whatever remains: 10000 frames go in as 4096, 4096 and 1808.
    size_t n = std::min(CHUNK, frames - start);
    float** buffer = vorbis_analysis_buffer(&e.dsp, int(n));
    for (int c = 0; c < count; ++c) std::copy_n(channels[c].data() + start, n, buffer[c]);
    vorbis_analysis_wrote(&e.dsp, int(n));
    e.drain(out);
  }
  // Writing zero frames makes libvorbis release the blocks it still holds back and mark the last
  // packet. The loop above cannot do this early, since its n is at least 1.
  vorbis_analysis_wrote(&e.dsp, 0);  // end of stream
  e.drain(out);
  while (ogg_stream_flush(&e.stream, &page)) append_page(out, page);
  return out;
}

bool write_ogg_vorbis_file(const std::string& path, const std::vector<std::vector<float>>& channels,
                           const OggSettings& settings) {
  return write_encoded(path, encode_ogg_vorbis(channels, settings));
}

std::vector<uint8_t> encode_ogg_vorbis(const std::vector<int16_t>& samples, int rate, int channels,
                                       float quality) {
  if ((channels != 1 && channels != 2) || samples.size() % channels != 0) return {};
  const size_t frames = samples.size() / channels;
  std::vector<std::vector<float>> planar(channels, std::vector<float>(frames));
  for (size_t i = 0; i < frames; ++i) {
    // Channel c of frame i is sample i * channels + c. Dividing by 32768 maps -32768 to -1.0 and
    // 32767 to just under 1.0.
    for (int c = 0; c < channels; ++c) planar[c][i] = float(samples[i * channels + c]) / 32768.0f;
  }
  OggSettings settings;
  settings.rate = rate;
  settings.quality = quality;
  return encode_ogg_vorbis(planar, settings);
}

bool write_ogg_vorbis_file(const std::string& path, const std::vector<int16_t>& samples, int rate,
                           int channels, float quality) {
  return write_encoded(path, encode_ogg_vorbis(samples, rate, channels, quality));
}

}  // namespace eng
