/*
 * Encodes interleaved 16-bit samples into an Ogg Vorbis stream in memory, and optionally writes it
 * to a file. Samples go into libvorbis in chunks, and after each one drain() moves finished blocks
 * through packets into pages appended to the output. The header packets must come before any
 * audio, and the end-of-stream mark after all of it.
 */
#include "engine/audio/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>

namespace eng {
namespace {

// The page points into memory the stream owns and reuses, so its bytes are copied before the next
// call on that stream.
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
  // True once dsp, block and stream are set up; the destructor must not clear them before that, as
  // when the encoder rejects the settings.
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
    vorbis_info_clear(&info);
  }

  // Moves every finished block into pages.
  void drain(std::vector<uint8_t>& out) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) append_page(out, page);
      }
    }
  }
};

}  // namespace

std::vector<uint8_t> encode_ogg_vorbis(const std::vector<int16_t>& samples, int rate, int channels,
                                       float quality) {
  if (rate <= 0 || (channels != 1 && channels != 2) || samples.size() % channels != 0) return {};
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, channels, rate, quality) != 0) return {};
  vorbis_analysis_init(&e.dsp, &e.info);
  vorbis_block_init(&e.dsp, &e.block);
  ogg_stream_init(&e.stream, 1);  // a fixed serial number keeps the bytes reproducible
  e.analysis = true;

  std::vector<uint8_t> out;
  ogg_packet header, comment_header, code_header;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comment_header, &code_header);
  // Vorbis requires this order: identification, comment, setup. The flush below ends their last
  // page early, so audio starts on a fresh one.
  ogg_stream_packetin(&e.stream, &header);
  ogg_stream_packetin(&e.stream, &comment_header);
  ogg_stream_packetin(&e.stream, &code_header);
  ogg_page page;
  while (ogg_stream_flush(&e.stream, &page)) append_page(out, page);

  const size_t frames = samples.size() / channels, step = 1024;
  for (size_t start = 0; start < frames; start += step) {
    // The last chunk may be short: 2500 frames go in as 1024, 1024 and 452.
    size_t n = std::min(step, frames - start);
    // The library wants one float array per channel, so the loop separates the interleaved samples
    // and scales them: -32768 becomes -1.0, 32767 just under 1.0.
    float** buffer = vorbis_analysis_buffer(&e.dsp, int(n));
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        buffer[c][i] = float(samples[(start + i) * channels + c]) / 32768.0f;
    vorbis_analysis_wrote(&e.dsp, int(n));
    e.drain(out);
  }
  // Zero frames marks the end, which releases the remaining blocks to drain(); the flush then
  // writes out the last, partly filled page.
  vorbis_analysis_wrote(&e.dsp, 0);  // end of stream
  e.drain(out);
  while (ogg_stream_flush(&e.stream, &page)) append_page(out, page);
  return out;
}

bool write_ogg_vorbis_file(const std::string& path, const std::vector<int16_t>& samples, int rate,
                           int channels, float quality) {
  std::vector<uint8_t> bytes = encode_ogg_vorbis(samples, rate, channels, quality);
  if (bytes.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close comes first in the test so that it runs even after a short write; it can fail too,
  // when buffered bytes cannot be written.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace eng
