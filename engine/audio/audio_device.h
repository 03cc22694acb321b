#pragma once
// The sound output. One of three kinds:
// - a real OpenAL device (the default one of the system);
// - a loopback device whose mix a test renders into a buffer on demand (the mixer's clock then
//   advances only while rendering);
// - a silent output, used when no device exists: nothing is heard, and players advance on the
//   time they are given each frame, so tracks still end and free their players on time.
// A master mute silences everything without stopping anything.
#include <cstddef>
#include <memory>

#include <AL/alc.h>

namespace eng {

class AudioDevice {
 public:
  enum class Kind { DEVICE, LOOPBACK, SILENT };

  // The system's default output; falls back to a silent output (one line on stderr) when there
  // is none. Never returns null.
  static std::shared_ptr<AudioDevice> open_default();
  // A loopback mixer at this rate with one or two output channels, or null where the OpenAL
  // implementation has no loopback support.
  static std::shared_ptr<AudioDevice> open_loopback(int rate, int channels = 1);
  static std::shared_ptr<AudioDevice> open_silent();

  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  Kind kind() const { return kind_; }
  bool silent() const { return kind_ == Kind::SILENT; }

  // Mutes or unmutes the master output; players go on playing.
  void set_muted(bool muted);
  bool muted() const { return muted_; }

  // False while the platform holds the output back: a browser's page before the player's first
  // click, tap or key. Sounds started then would all burst out at once when it starts, so
  // short effects are better dropped. True everywhere else.
  bool output_running() const;

  // Loopback only: mixes the next `frames` frames into out (interleaved floats, one value per
  // output channel). Returns false on any other kind of device.
  bool render(float* out, size_t frames);
  int loopback_rate() const { return rate_; }
  int loopback_channels() const { return channels_; }

  // Makes this device's context the current OpenAL context (players call this before every
  // OpenAL call, so several devices may exist at once). False for a silent output.
  bool make_current();

 private:
  explicit AudioDevice(Kind kind) : kind_(kind) {}
  bool create_context(const int* attributes);

  Kind kind_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  bool muted_ = false;
  int rate_ = 0, channels_ = 0;
};

}  // namespace eng
