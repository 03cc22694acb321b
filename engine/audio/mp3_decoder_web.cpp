// The browser build has no MP3 decoder: its music is packaged as Ogg Vorbis only.
#include "engine/audio/sound.h"
#include "engine/core/log.h"

namespace eng {

std::unique_ptr<Decoder> open_mp3_decoder(const std::string& path) {
  log_warn("audio", "%s: no MP3 decoder in this build", path.c_str());
  return nullptr;
}

}  // namespace eng
