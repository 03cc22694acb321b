/*
 * Opens an OpenAL output, or stands in for one, and keeps its context current for the calls that
 * need it. Each factory builds the object first, then its device, then the context, so an early
 * return lets the destructor release whatever was opened. A silent object has neither device nor
 * context, which makes make_current() false and turns the calls that depend on it into no-ops.
 */
#include "engine/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/core/log.h"

namespace eng {
namespace {

// Opening the default device lets the system's sound libraries print their own complaints
// when there is no card; they are held back here so that a missing card costs one line.
ALCdevice* open_device_quietly() {
#ifdef __EMSCRIPTEN__
  return alcOpenDevice(nullptr);
#else
  // Text still buffered must leave before descriptor 2 is redirected, or it would end up in
  // /dev/null.
  std::fflush(stderr);
  int saved = dup(2);
  int null_fd = open("/dev/null", O_WRONLY);
  // Redirects only when the original was saved; otherwise stderr could not be restored, and the
  // device is opened with its messages showing.
  if (saved >= 0 && null_fd >= 0) dup2(null_fd, 2);
  ALCdevice* device = alcOpenDevice(nullptr);
  if (saved >= 0) {
    dup2(saved, 2);
    close(saved);
  }
  if (null_fd >= 0) close(null_fd);
  return device;
#endif
}

struct LoopbackFunctions {
  LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
  LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
};

const LoopbackFunctions& loopback_functions() {
  // Looked up once, on the first call. Without the extension all three pointers stay null, which
  // open_loopback() checks before using them.
  static const LoopbackFunctions f = [] {
    LoopbackFunctions r;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return r;
    r.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    r.supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    r.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    return r;
  }();
  return f;
}

}  // namespace

std::shared_ptr<AudioDevice> AudioDevice::open_default() {
  std::shared_ptr<AudioDevice> d(new AudioDevice(Kind::DEVICE));
  d->device_ = open_device_quietly();
  if (d->device_ && d->create_context(nullptr)) return d;
  // Reached when the device or its context failed; a half-opened d is closed by its destructor on
  // return.
  log_warn("audio", "no sound device, running silent");
  return open_silent();
}

std::shared_ptr<AudioDevice> AudioDevice::open_loopback(int rate, int channels) {
  const LoopbackFunctions& f = loopback_functions();
  if (!f.open || !f.supported || !f.render) return nullptr;
  std::shared_ptr<AudioDevice> d(new AudioDevice(Kind::LOOPBACK));
  d->device_ = f.open(nullptr);
  if (!d->device_) return nullptr;
  // Two channels give stereo and any other count gives mono; channels_ below follows the same
  // rule, so it matches the rendered layout.
  ALCint layout = channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
  if (!f.supported(d->device_, rate, layout, ALC_FLOAT_SOFT)) return nullptr;
  // No limiter: tests measure the plain mix.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, layout,        ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,           ALC_FREQUENCY, rate,
                               ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,     0};
  if (!d->create_context(attributes)) return nullptr;
  d->rate_ = rate;
  d->channels_ = channels == 2 ? 2 : 1;
  return d;
}

std::shared_ptr<AudioDevice> AudioDevice::open_silent() {
  return std::shared_ptr<AudioDevice>(new AudioDevice(Kind::SILENT));
}

bool AudioDevice::create_context(const int* attributes) {
  context_ = alcCreateContext(device_, attributes);
  if (!context_ || !make_current()) return false;
  // Effects and music are not placed in space: no distance fall-off.
  alDistanceModel(AL_NONE);
  return true;
}

AudioDevice::~AudioDevice() {
  if (context_) {
    // A context must not be current when destroyed, and the device can be closed only once its
    // contexts are gone.
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  if (device_) alcCloseDevice(device_);
}

bool AudioDevice::make_current() {
  if (!context_) return false;
  if (alcGetCurrentContext() == context_) return true;
  return alcMakeContextCurrent(context_) == ALC_TRUE;
}

void AudioDevice::set_muted(bool muted) {
  muted_ = muted;
  // The gain belongs to the current context's listener, so this device's context must be current
  // first. A silent output just remembers the flag.
  if (make_current()) alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
}

bool AudioDevice::render(float* out, size_t frames) {
  // The kind check also guards the pointer called below: a loopback object is handed out only
  // after all three functions were found. For two channels, 512 frames fill 1024 floats.
  if (kind_ != Kind::LOOPBACK || !make_current()) return false;
  loopback_functions().render(device_, out, ALCsizei(frames));
  return true;
}

}  // namespace eng
