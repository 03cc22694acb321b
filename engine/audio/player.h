#pragma once
// Plays one sound at a time with a volume in decibels and a pitch scale (which changes pitch and
// speed together). Audio data is fed to the output a chunk at a time from update(), which the
// owner calls once per frame on the main loop; that is also where the end of a sound is noticed
// and `finished` is raised, never from another thread.
#include <AL/al.h>

#include <memory>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/sound.h"
#include "engine/core/signal.h"

namespace eng {

// 0 dB is unity gain; −6 dB is about half the amplitude.
double db_to_gain(double db);

class Player {
 public:
  explicit Player(std::shared_ptr<AudioDevice> device);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Starts the sound from its beginning, replacing whatever was playing (without raising
  // `finished` for it). A null sound, or one whose file went away, leaves the player stopped.
  void play(std::shared_ptr<Sound> sound);
  // Stops at once without raising `finished`.
  void stop();
  bool playing() const { return playing_; }
  const std::shared_ptr<Sound>& sound() const { return sound_; }

  void set_volume_db(double db);
  double volume_db() const { return volume_db_; }
  // Playback-rate factor, 1 = as recorded; values at or below 0 are taken as a tiny positive one.
  void set_pitch_scale(double scale);
  double pitch_scale() const { return pitch_; }

  // Feeds the output and notices the end. dt (seconds) drives the silent output only.
  void update(double dt);

  // Raised from update() when the sound has played to its end.
  Signal<> finished;

 private:
  // Queued ahead: 8 chunks, 1.5 s of a 44.1 kHz track, so a frame that slow (software GL in a
  // browser can draw one frame a second) still finds sound queued and the music does not break.
  static constexpr int BUFFERS = 8;
  static constexpr size_t CHUNK_FRAMES = 8192;

  bool uses_openal() const { return source_ != 0; }
  // Fills the chunk from the decoder, going round again for a looping sound. Returns frames.
  size_t read_chunk();
  bool queue_chunk(ALuint buffer);
  void feed();
  void advance_silently(double dt);
  void end();

  std::shared_ptr<AudioDevice> device_;
  ALuint source_ = 0;
  ALuint buffers_[BUFFERS] = {};
  std::vector<ALuint> free_buffers_;
  std::vector<int16_t> chunk_;
  std::shared_ptr<Sound> sound_;
  std::unique_ptr<Decoder> decoder_;
  bool playing_ = false;
  bool drained_ = false;  // the decoder has given its last frame
  double volume_db_ = 0, pitch_ = 1;
  double silent_carry_ = 0;  // fractional frames owed to the silent output
};

}  // namespace eng
