// The browser's sound output: emscripten's OpenAL plays through a WebAudio context, which the
// browser keeps suspended until the player first acts on the page (the page resumes it then).
#include <emscripten.h>

#include "engine/audio/audio_device.h"

namespace eng {
namespace {

// clang-format off
EM_JS(int, web_audio_running, (), {
  if (typeof AL === 'undefined' || !AL.currentCtx || !AL.currentCtx.audioCtx) return 1;
  return AL.currentCtx.audioCtx.state === 'running' ? 1 : 0;
});
// clang-format on

}  // namespace

bool AudioDevice::output_running() const {
  if (kind_ != Kind::DEVICE) return true;  // a silent or loopback output is never held back
  return web_audio_running() != 0;
}

}  // namespace eng
