#pragma once
// Sfx: the sound service. One global object, made before the main scene, that keeps running
// while the game is paused. It loads the recorded effects, synthesises the others once at
// start-up, plays effects by name through a fixed pool of 16 players, and plays the music tracks
// of the current kind ("menu" or "game") in random order. It obeys Game's sound_on (effects) and
// music_on (music).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/player.h"
#include "engine/audio/sound.h"
#include "engine/core/node.h"
#include "engine/core/rng.h"
#include "game/services.h"

namespace game {

// One synthesised effect: its name and its 16-bit mono samples at Sfx::RATE.
struct SynthEffect {
  std::string name;
  std::vector<int16_t> samples;
};

class Sfx : public eng::Node {
 public:
  static constexpr int RATE = 22050;  // sample rate of the synthesised effects
  static constexpr size_t POOL_SIZE = 16;
  static constexpr double MUSIC_DB = -9.0;
  static constexpr uint64_t SYNTH_SEED = 12345;
  static constexpr const char* AUDIO_FOLDER = "assets/audio";
  static constexpr const char* MUSIC_FOLDER = "assets/music";
  // The recorded effects, loaded from AUDIO_FOLDER/NAME.ogg in this order.
  static const std::array<const char*, 18> RECORDED;

  // services must outlive the Sfx; only services.game is read. device: the output to play on
  // (null: the system's default, silent when there is none). root: the project folder that holds
  // assets/ (empty: the working folder).
  explicit Sfx(const Services& services, std::shared_ptr<eng::AudioDevice> device = nullptr,
               std::string root = "");
  ~Sfx() override;

  void play(const std::string& name, double vol_db = 0.0, double pitch = 1.0);
  void play_var(const std::string& name, double vol_db = 0.0, double spread = 0.12);
  void thud();
  void set_music(const std::string& kind);
  void refresh_music();
  void duck(bool on);

  void update(double dt) override;

  // Seeds rng with SYNTH_SEED and makes every synthesised effect in order, drawing from it.
  static std::vector<SynthEffect> synthesise(eng::Rng& rng);
  // A buffer of samples in [−1, 1] as 16-bit integers: clamped, scaled to ±32000, truncated.
  static std::vector<int16_t> _wav(const std::vector<double>& buffer);

  // Every playable effect, recorded or synthesised.
  std::map<std::string, std::shared_ptr<eng::Sound>> streams;
  // The effect players, in creation order.
  std::vector<std::unique_ptr<eng::Player>> pool;
  std::unique_ptr<eng::Player> music;
  // "menu" and "game" → track paths ("assets/music/NAME").
  std::map<std::string, std::vector<std::string>> music_tracks;
  std::string music_kind;  // empty until main first asks for music
  // The track chosen while it was still on its way (a browser downloads the music after the
  // first frame): it starts from its top when it arrives. Empty when none waits.
  std::string music_waiting;
  eng::Rng _rng;

  void _next_track();
  // "playing", "waiting" (the chosen track has not arrived yet) or "silent".
  std::string music_state() const;
  void _find_music();
  void _load_recorded();
  void _synth_all();
  const std::shared_ptr<eng::AudioDevice>& device() const { return device_; }

 private:
  bool sound_on() const;
  bool music_on() const;
  std::string in_root(const std::string& path) const;
  void _start_track(const std::string& path);

  const Services* services_;
  std::shared_ptr<eng::AudioDevice> device_;
  std::string root_;
};

// A listed file name with any packaging suffix behind its audio extension taken off; empty when
// it is not an Ogg Vorbis or MP3 track.
std::string music_track_name(const std::string& listed);

}  // namespace game
