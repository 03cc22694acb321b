// The desktop's sound output plays as soon as it is opened.
#include "engine/audio/audio_device.h"

namespace eng {

bool AudioDevice::output_running() const {
  return true;
}

}  // namespace eng
