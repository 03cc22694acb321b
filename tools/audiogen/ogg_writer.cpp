/*
 * Encodes planar float channels into a complete Ogg Vorbis stream in memory, and separately puts
 * bytes on disk through a rename. The headers go out first, then the samples in chunks, and after
 * each chunk the finished blocks become packets, then pages, appended to one string. The Encoder
 * object owns the library state and releases it on every return path.
 */
#include "tools/audiogen/ogg_writer.h"

#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace dsp {

namespace {

constexpr int SERIAL = 0x7a4b1e;  // any fixed value: a random one would change the bytes
constexpr long CHUNK = 4096;

void append_page(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), page.header_len);
  out.append(reinterpret_cast<const char*>(page.body), page.body_len);
}

struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state state;
  vorbis_block block;
  ogg_stream_state stream;
  // Set once state, block and stream are initialised; if the encoder refuses the settings before
  // that, the destructor clears just comment and info.
  bool ready = false;

  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (ready) {
      ogg_stream_clear(&stream);
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&state);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }

  // Moves every finished packet into pages; flush forces out a partial page.
  void drain(std::string& out) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&state, &block) == 1) {
      // No packet is taken here, since the bitrate manager holds the block and hands packets out
      // in the loop below.
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&state, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) append_page(out, page);
      }
    }
  }
};

}  // namespace

std::string encode_ogg(const std::vector<std::vector<float>>& channels, const OggSettings& s) {
  if (channels.empty()) return {};
  size_t frames = channels[0].size();
  // The copy loop reads every channel at the same offsets up to the first one's length, so unequal
  // lengths are refused.
  for (const auto& c : channels) {
    if (c.size() != frames) return {};
  }
  Encoder enc;
  int nch = static_cast<int>(channels.size());
  if (vorbis_encode_init_vbr(&enc.info, nch, s.rate, s.quality) != 0) return {};
  if (!s.title.empty()) vorbis_comment_add_tag(&enc.comment, "TITLE", s.title.c_str());
  vorbis_analysis_init(&enc.state, &enc.info);
  vorbis_block_init(&enc.state, &enc.block);
  ogg_stream_init(&enc.stream, SERIAL);
  enc.ready = true;

  std::string out;
  ogg_packet id, comm, code;
  vorbis_analysis_headerout(&enc.state, &enc.comment, &id, &comm, &code);
  ogg_stream_packetin(&enc.stream, &id);
  ogg_stream_packetin(&enc.stream, &comm);
  ogg_stream_packetin(&enc.stream, &code);
  // Flushing closes the header pages, so the audio starts on a fresh page as the format requires.
  ogg_page page;
  while (ogg_stream_flush(&enc.stream, &page)) append_page(out, page);

  for (size_t pos = 0; pos < frames; pos += CHUNK) {
    // The last chunk is shorter: 10000 frames go in as 4096, 4096 and 1808.
    long n = static_cast<long>(std::min<size_t>(CHUNK, frames - pos));
    float** buf = vorbis_analysis_buffer(&enc.state, n);
    for (int c = 0; c < nch; ++c) {
      const float* src = channels[c].data() + pos;
      for (long i = 0; i < n; ++i) buf[c][i] = src[i];
    }
    vorbis_analysis_wrote(&enc.state, n);
    enc.drain(out);
  }
  vorbis_analysis_wrote(&enc.state, 0);  // end of stream
  // The encoder holds back its last blocks until the end is marked, so this second drain is needed
  // to collect them; the flush then writes the partly filled page.
  enc.drain(out);
  while (ogg_stream_flush(&enc.stream, &page)) append_page(out, page);
  return out;
}

bool write_file_atomic(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  // A failure here is not checked at once: if the folder is missing, fopen fails and the function
  // returns false.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // Hidden and without the audio extension, so a folder listing never takes it for a track.
  fs::path tmp = target.parent_path() /
                 (".writing-" + std::to_string(::getpid()) + "-" + target.stem().string());
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may fail to reach the disk only at flush or close, so both count. The call
  // stands left of && so that it runs even after a short write.
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (ok) fs::rename(tmp, target, ec);
  if (!ok || ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace dsp
