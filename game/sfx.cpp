/*
 * Makes sound effects from arithmetic and from files, then plays them and the music. The free
 * functions fill buffers of doubles, which synthesise turns into 16-bit samples. The constructor
 * stores recorded and synthesised sounds in streams, where play looks them up by name. For music,
 * set_music leads to _next_track, which starts a track or leaves its path in music_waiting for
 * update to start later. One generator, _rng, serves synthesis, pitch variation and track choice,
 * so an added draw shifts the later ones.
 */
#include "game/sfx.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/data_folder.h"
#include "engine/io/deferred_files.h"
#include "game/game.h"

namespace game {
namespace {

constexpr double TAU = 6.283185307179586;
constexpr double PI = 3.141592653589793;

// What our packaged builds put behind an imported file's name ("menu_a.ogg.packed").
constexpr const char* PACKAGING_SUFFIXES[] = {".packed"};

// The size test must come first: sizes are unsigned, and the subtraction would wrap for a string
// shorter than the suffix.
bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A silent buffer of d seconds.
std::vector<double> buffer_of(double seconds) {
  // The sample count is truncated to a whole number; 0.5 seconds gives 11025 samples.
  return std::vector<double>(size_t(seconds * Sfx::RATE), 0.0);
}

// Floor rather than truncation keeps the result in [0, 1) for negative input too: -0.25 gives
// 0.75.
double frac(double x) {
  return x - std::floor(x);
}

// A higher v gives a longer and higher squeak: v = 0 lasts 0.2 s and v = 2 lasts 0.28 s, 400 Hz
// higher. The pitch arches up by 900 Hz at the middle, with a fast wobble of 140 Hz on top.
std::vector<double> squeak(int v) {
  std::vector<double> b = buffer_of(0.2 + 0.04 * v);
  const double n = double(b.size());
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double ts = double(i) / Sfx::RATE, tn = double(i) / n;
    double f = 1900 + 900 * std::sin(PI * tn) + 140 * std::sin(TAU * (28 + 6 * v) * ts) + 200 * v;
    // The phase is summed sample by sample because the frequency keeps changing; multiplying the
    // current frequency by the time would bend the pitch wrongly. The other sweeps here do the
    // same.
    phase += TAU * f / Sfx::RATE;
    // The half sine is zero at the start and close to zero at the end, so the sound begins and
    // ends without a click.
    double envelope = std::sin(PI * tn) * (1 - 0.4 * tn);
    b[i] = (0.8 * std::sin(phase) + 0.15 * std::sin(2 * phase)) * envelope * 0.55;
  }
  return b;
}

std::vector<double> squish(eng::Rng& rng) {
  std::vector<double> b = buffer_of(0.32);
  double phase = 0, low = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / Sfx::RATE;
    // The tone falls from 185 Hz towards 45 Hz.
    double f = 140 * std::exp(-9 * t) + 45;
    phase += TAU * f / Sfx::RATE;
    double x = rng.randf_range(-1, 1);
    // A one-pole low-pass filter: low moves a fraction of the way to the new noise value. The
    // fraction shrinks from 0.28 towards 0.03, so the noise grows duller as it fades.
    low += (x - low) * (0.25 * std::exp(-6 * t) + 0.03);
    b[i] = 0.9 * std::sin(phase) * std::exp(-11 * t) + 1.6 * low * std::exp(-14 * t);
  }
  return b;
}

// Three short high-passed clicks.
std::vector<double> nibble(eng::Rng& rng) {
  std::vector<double> b = buffer_of(0.16);
  const int steps = int(0.03 * Sfx::RATE);
  const double decay = 0.006 * Sfx::RATE;
  for (int k = 0; k < 3; ++k) {
    // With the random shift, the clicks start within 12 to 22, 57 to 67 and 102 to 112 ms. Each
    // lasts 30 ms, so they do not overlap and the last ends inside the 160 ms buffer.
    int start = int((0.012 + 0.045 * k + 0.01 * rng.randf()) * Sfx::RATE);
    double h = 0, previous = 0;
    for (int j = 0; j < steps; ++j) {
      double x = rng.randf_range(-1, 1);
      // The filter passes on changes between noise values, and a steady input dies away by a
      // factor of 0.7 per sample. h and previous start afresh for each click.
      h = 0.7 * (h + x - previous);
      previous = x;
      size_t at = size_t(start + j);
      if (at < b.size()) b[at] += h * std::exp(-j / decay) * 0.7;
    }
  }
  return b;
}

std::vector<double> poof(eng::Rng& rng) {
  std::vector<double> b = buffer_of(0.38);
  const double n = double(b.size());
  double low = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / n;
    // The smoothing fraction falls from 0.2 to 0.02, so the noise darkens over its length; whoosh
    // runs the other way, from 0.05 up to 0.35.
    low += (rng.randf_range(-1, 1) - low) * (0.18 * (1 - t) + 0.02);
    b[i] = 1.8 * low * std::sin(PI * t);
  }
  return b;
}

std::vector<double> whoosh(eng::Rng& rng) {
  std::vector<double> b = buffer_of(0.12);
  const double n = double(b.size());
  double low = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / n;
    low += (rng.randf_range(-1, 1) - low) * (0.05 + 0.3 * t);
    // The loudness climbs in a straight line with t, so the sound is at its strongest where the
    // buffer ends.
    b[i] = 1.2 * low * t;
  }
  return b;
}

std::vector<double> clang() {
  struct Partial {
    double frequency, amplitude;
  };
  const Partial partials[] = {{880, 1.0}, {1336, 0.6}, {2211, 0.4}, {3020, 0.25}};
  std::vector<double> b = buffer_of(0.5);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / Sfx::RATE, s = 0;
    // Higher partials die away faster: the rate is about 6.5 per second for 880 Hz and about 10
    // for 3020 Hz, so the ring mellows as it fades.
    for (const Partial& p : partials)
      s += p.amplitude * std::sin(TAU * p.frequency * t) * std::exp(-t * (5 + p.frequency / 600));
    // The ramp reaches full level after 2.5 ms, which softens the attack.
    b[i] = 0.35 * s * std::min(1.0, 400 * t);
  }
  return b;
}

std::vector<double> snap(eng::Rng& rng) {
  std::vector<double> b = buffer_of(0.12);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / Sfx::RATE;
    // The noise fades three times as fast as the 2300 Hz tone, leaving a short ping after the
    // crack.
    b[i] = 0.8 * (rng.randf_range(-1, 1) * std::exp(-120 * t) +
                  0.5 * std::sin(TAU * 2300 * t) * std::exp(-40 * t));
  }
  return b;
}

// Triangle-wave notes, one every `step` seconds, each ringing on for `tail` more.
std::vector<double> arpeggio(const std::vector<double>& freqs, double step, double tail) {
  // Room for one step per note plus the last note's tail: the fanfare's four notes need 4 * 0.09 +
  // 0.35 = 0.71 s.
  std::vector<double> b = buffer_of(step * double(freqs.size()) + tail);
  const size_t note_length = size_t((step + tail) * Sfx::RATE);
  for (size_t k = 0; k < freqs.size(); ++k) {
    size_t start = size_t(double(k) * step * Sfx::RATE);
    if (start >= b.size()) break;
    size_t length = std::min(note_length, b.size() - start);
    for (size_t j = 0; j < length; ++j) {
      double t = double(j) / Sfx::RATE;
      // A triangle wave from the phase: 0 gives 1, a half gives -1, and it climbs back to 1 at the
      // end of the cycle.
      double w = 2 * std::abs(2 * frac(t * freqs[k]) - 1) - 1;
      // Added rather than assigned, because a note is still ringing when the next begins.
      b[start + j] += w * std::exp(-6 * t) * 0.28 * std::min(1.0, 300 * t);
    }
  }
  return b;
}

std::vector<double> crumble(eng::Rng& rng) {
  std::vector<double> b = buffer_of(0.9);
  const double n = double(b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / n;
    double x = rng.randf_range(-1, 1);
    // About a quarter of the samples, picked at random, keep full strength and the rest drop to
    // 0.4, which makes the noise grainy.
    double g = rng.randf() < 0.25 ? 1.0 : 0.0;
    b[i] = 0.5 * x * (1 - t) * (0.4 + 0.6 * g);
  }
  return b;
}

std::vector<double> pop() {
  std::vector<double> b = buffer_of(0.12);
  const double n = double(b.size());
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / n;
    // The pitch rises from 500 Hz to 1900 Hz across the buffer.
    phase += TAU * (500 + 1400 * t) / Sfx::RATE;
    b[i] = 0.6 * std::sin(phase) * std::sin(PI * t);
  }
  return b;
}

}  // namespace

const std::array<const char*, 18> Sfx::RECORDED = {
    "click",  "hover", "back", "confirm", "toggle",  "error",  "victory", "defeat", "alert",
    "unlock", "soft",  "tick", "plate_0", "plate_1", "wood_0", "wood_1",  "wood_2", "found"};

// "menu_a.ogg.packed" becomes "menu_a.ogg", while a name that has neither audio extension once its
// suffix is off gives an empty string. The extension test is case-sensitive.
std::string music_track_name(const std::string& listed) {
  std::string name = listed;
  for (const char* suffix : PACKAGING_SUFFIXES) {
    if (ends_with(name, suffix)) {
      name.resize(name.size() - std::string(suffix).size());
      break;
    }
  }
  if (ends_with(name, ".ogg") || ends_with(name, ".mp3")) return name;
  return "";
}

std::vector<int16_t> Sfx::_wav(const std::vector<double>& buffer) {
  // Mixed effects can leave [-1, 1]. Clamping comes before the conversion because turning a double
  // beyond the range of int16_t into one is undefined; 1.5 becomes 32000.
  std::vector<int16_t> out(buffer.size());
  for (size_t i = 0; i < buffer.size(); ++i)
    out[i] = int16_t(std::clamp(buffer[i], -1.0, 1.0) * 32000.0);  // truncates toward zero
  return out;
}

std::vector<SynthEffect> Sfx::synthesise(eng::Rng& rng) {
  // Reseeding here makes the effects independent of what was drawn from rng before the call.
  rng.seed_with(SYNTH_SEED);
  // The draws happen in this order, effect by effect: keep the statements in sequence.
  std::vector<SynthEffect> out;
  auto add = [&out](const char* name, const std::vector<double>& buffer) {
    out.push_back({name, _wav(buffer)});
  };
  // The squeaks, clang, both arpeggios and pop draw nothing; the others advance rng, so moving or
  // changing one of those alters the noise of the ones after it.
  add("squeak0", squeak(0));
  add("squeak1", squeak(1));
  add("squeak2", squeak(2));
  add("squish", squish(rng));
  add("nibble", nibble(rng));
  add("poof", poof(rng));
  add("whoosh", whoosh(rng));
  add("clang", clang());
  add("snap", snap(rng));
  add("fanfare", arpeggio({523.25, 659.25, 783.99, 1046.5}, 0.09, 0.35));
  add("sad", arpeggio({392.0, 349.23, 311.13, 261.63}, 0.16, 0.6));
  add("crumble", crumble(rng));
  add("pop", pop());
  return out;
}

Sfx::Sfx(const Services& services, std::shared_ptr<eng::AudioDevice> device, std::string root)
    : eng::Node("Sfx"),
      _rng(SYNTH_SEED),
      services_(&services),
      device_(std::move(device)),
      root_(std::move(root)) {
  process_mode = eng::ProcessMode::ALWAYS;
  // Indexing creates the two lists, so both kinds exist even when no track is found.
  music_tracks["menu"];
  music_tracks["game"];
  if (!device_) device_ = eng::AudioDevice::open_default();
  for (size_t i = 0; i < POOL_SIZE; ++i) pool.push_back(std::make_unique<eng::Player>(device_));
  music = std::make_unique<eng::Player>(device_);
  music->set_volume_db(MUSIC_DB);
  // Tracks are started without looping, so this signal is what chains one to the next.
  music->finished.connect([this] { _next_track(); });
  _load_recorded();
  _synth_all();
  _find_music();
}

Sfx::~Sfx() = default;

bool Sfx::sound_on() const {
  // Without a Game there is no setting to obey, and sound counts as on; music_on follows the same
  // rule.
  return !services_->game || services_->game->sound_on;
}
bool Sfx::music_on() const {
  return !services_->game || services_->game->music_on;
}

std::string Sfx::in_root(const std::string& path) const {
  return root_.empty() ? path : root_ + "/" + path;
}

void Sfx::_load_recorded() {
  for (const char* name : RECORDED) {
    std::string path = std::string(AUDIO_FOLDER) + "/" + name + ".ogg";
    // A file that does not decode gets no entry, and play then ignores its name.
    if (auto sound = eng::Sound::decode_file(in_root(path))) streams[name] = sound;
  }
}

void Sfx::_synth_all() {
  for (SynthEffect& e : synthesise(_rng))
    streams[e.name] = eng::Sound::from_pcm16(std::move(e.samples), RATE);
}

void Sfx::_find_music() {
  for (const std::string& listed : eng::list_data_folder(in_root(MUSIC_FOLDER))) {
    std::string name = music_track_name(listed);
    if (name.empty()) continue;
    // A name that begins with "menu" belongs to the menu, and any other track to the game.
    std::vector<std::string>& list = music_tracks[name.rfind("menu", 0) == 0 ? "menu" : "game"];
    std::string path = std::string(MUSIC_FOLDER) + "/" + name;
    // A track listed both plain and with its suffix yields the same path twice; a second entry
    // would double its chance of being picked.
    if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
  }
}

void Sfx::play(const std::string& name, double vol_db, double pitch) {
  if (!sound_on()) return;
  // Held-back output (a browser before the first gesture): dropped, not heard all at once later.
  if (device_ && !device_->output_running()) return;
  auto it = streams.find(name);
  if (it == streams.end() || !it->second) return;
  // The first idle player takes the effect, with volume and pitch set before it starts.
  for (auto& player : pool) {
    if (player->playing()) continue;
    player->set_volume_db(vol_db);
    player->set_pitch_scale(pitch);
    player->play(it->second);
    return;
  }
  // Every player is busy: the effect is dropped.
}

void Sfx::play_var(const std::string& name, double vol_db, double spread) {
  // The pitch is drawn before play checks whether sound is on, so the generator advances even when
  // nothing is heard. The default spread of 0.12 gives 0.88 to 1.12.
  double pitch = _rng.randf_range(1 - spread, 1 + spread);
  play(name, vol_db, pitch);
}

void Sfx::thud() {
  int64_t index = _rng.randi_range(0, 2);
  double pitch = _rng.randf_range(0.8, 0.95);
  play("wood_" + std::to_string(index), -2, pitch);
}

// Asking again for the current kind leaves a playing track alone, but picks a new one after
// silence. An empty kind stops the music.
void Sfx::set_music(const std::string& kind) {
  // A track that waits for its download is this kind's music already.
  if (kind == music_kind && (music->playing() || !music_waiting.empty())) return;
  music_kind = kind;
  _next_track();
}

void Sfx::_next_track() {
  // Stopping and clearing come first, so the early returns below leave silence and no old track
  // waiting.
  music->stop();
  music_waiting.clear();
  if (!music_on() || music_kind.empty()) return;
  auto of_kind = music_tracks.find(music_kind);
  std::vector<std::string> candidates;
  if (of_kind != music_tracks.end()) candidates = of_kind->second;
  // A kind with no tracks of its own borrows from both lists.
  if (candidates.empty()) {
    candidates = music_tracks["game"];
    const std::vector<std::string>& menu = music_tracks["menu"];
    candidates.insert(candidates.end(), menu.begin(), menu.end());
  }
  if (candidates.empty()) return;
  // The empty check above keeps the modulo from dividing by zero. The same track may come up twice
  // running.
  const std::string& path = candidates[_rng.randu32() % candidates.size()];
  // Still downloading is not a failed load: the track starts when it is there (update).
  if (eng::file_pending(in_root(path))) {
    // Stored without the root, which in_root adds at each use; storing the full path would add it
    // twice.
    music_waiting = path;
    return;
  }
  _start_track(path);
}

void Sfx::_start_track(const std::string& path) {
  std::shared_ptr<eng::Sound> track = eng::Sound::open_file(in_root(path));
  if (!track) return;  // silence until the next set_music or refresh_music
  // A looping track would not come to its end, and the choice of the next hangs on that.
  track->set_loop(false);
  music->set_volume_db(MUSIC_DB);
  music->play(track);
}

std::string Sfx::music_state() const {
  if (music->playing()) return "playing";
  return music_waiting.empty() ? "silent" : "waiting";
}

void Sfx::refresh_music() {
  if (music_on())
    _next_track();
  else {
    // Clearing the waiting path as well keeps a track that arrives later from starting after music
    // was switched off.
    music->stop();
    music_waiting.clear();
  }
}

void Sfx::duck(bool on) {
  // This mutes the whole device, effects and music alike, while tracks and settings stay as they
  // are.
  device_->set_muted(on);
}

void Sfx::update(double dt) {
  for (auto& player : pool) player->update(dt);
  if (!music_waiting.empty() && !eng::file_pending(in_root(music_waiting))) {
    std::string arrived = std::move(music_waiting);
    // A moved-from string has no guaranteed content, so it is cleared explicitly; a leftover path
    // would start the track again on the next update.
    music_waiting.clear();
    _start_track(arrived);  // a failed download does not load: silence, as any failed load
  }
  music->update(dt);
}

}  // namespace game
