/*
 * Turns one note event into mono samples. A single entry point picks a recipe by voice; the recipe
 * sizes a buffer to hold the note and its tail, then fills it sample by sample from oscillators,
 * decaying sine partials, filtered noise or struck resonators. The recipes ignore velocity, which
 * is applied once at the end, so playing harder changes the level and not the tone. All
 * oscillator, filter and noise state is local to a call, so a note depends only on its event, the
 * rate and the seed.
 */
#include "tools/musicgen/voices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace music {

namespace {

using dsp::Buffer;
using dsp::TAU;

constexpr double PI = 3.141592653589793;

// Rises smoothly over attack, holds for the note's length, then falls by 60 dB in release.
double held_env(double t, double attack, double length, double release) {
  // At t = length + release the factor is exp(-6.9), about 0.001, which is -60 dB. The rise is
  // still applied during the release, so a note shorter than its attack has no jump where it is
  // let go.
  double rise = t < attack ? 0.5 - 0.5 * std::cos(PI * t / attack) : 1.0;
  if (t <= length) return rise;
  return rise * std::exp(-6.9 * (t - length) / release);
}

Buffer sized(double seconds, int rate) {
  return Buffer(dsp::samples_for(seconds, rate), 0.0f);
}

// Keeps a phase counted in cycles within 0 to 1, so 1.25 becomes 0.25.
double wrap(double phase) {
  return phase - std::floor(phase);
}

// Slow vibrato that fades in after the attack, as a player would add it.
double vibrato(double t, double depth, double rate_hz) {
  // Returns a factor for the frequency: exactly 1 until 0.15 s, full depth from 0.45 s. A depth of
  // 0.006 swings the pitch by about 10 cents each way.
  return 1.0 + depth * std::sin(TAU * rate_hz * t) * std::clamp((t - 0.15) / 0.3, 0.0, 1.0);
}

Buffer square_lead(const NoteEvent& e, int rate) {
  double release = 0.06;
  // The extra fifth of the release lets the envelope fall to about -72 dB before the buffer ends,
  // so the cut does not click.
  Buffer b = sized(e.length + release * 1.2, rate);
  // The cutoffs follow the pitch to keep the tone alike across the range: 2640 and 3520 Hz for a
  // 440 Hz note. The caps take over a little above 1100 Hz.
  dsp::OnePole a(std::min(e.freq * 6, 7000.0), rate), c(std::min(e.freq * 8, 9000.0), rate);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / rate;
    double inc = e.freq * vibrato(t, 0.006, 5.5) / rate;
    // The phase is summed step by step because vibrato changes inc; computing it as frequency
    // times t would make the pitch jump about.
    phase = wrap(phase + inc);
    double body = 0.72 + 0.28 * std::exp(-t / 0.08);  // a bright "pluck" then the tone
    double x = dsp::square(phase, inc, 0.3);
    b[i] = static_cast<float>(c.low(a.low(x)) * body * held_env(t, 0.004, e.length, release));
  }
  return b;
}

Buffer clarinet(const NoteEvent& e, int rate) {
  double release = 0.08;
  Buffer b = sized(e.length + release * 1.2, rate);
  dsp::OnePole a(e.freq * 3.5, rate), c(e.freq * 5, rate);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / rate;
    double inc = e.freq * vibrato(t, 0.004, 5.0) / rate;
    phase = wrap(phase + inc);
    double x = dsp::square(phase, inc, 0.5);
    // The 30 ms attack gives a soft start, against 4 ms in the square lead.
    b[i] = static_cast<float>(1.6 * c.low(a.low(x)) * held_env(t, 0.03, e.length, release));
  }
  return b;
}

Buffer accordion(const NoteEvent& e, int rate) {
  double release = 0.09;
  Buffer b = sized(e.length + release * 1.2, rate);
  dsp::OnePole a(2600, rate), c(3400, rate);
  double p1 = 0, p2 = 0, p3 = 0;
  // Two reeds a few cents apart beat against each other: the accordion's "musette".
  double i1 = e.freq * 1.0028 / rate, i2 = e.freq * 0.9972 / rate, i3 = e.freq * 0.5 / rate;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / rate;
    p1 = wrap(p1 + i1);
    p2 = wrap(p2 + i2);
    p3 = wrap(p3 + i3);
    double x = 0.5 * dsp::saw(p1, i1) + 0.5 * dsp::saw(p2, i2) + 0.35 * dsp::square(p3, i3, 0.5);
    double swell = 0.85 + 0.15 * std::min(1.0, t / 0.25);
    b[i] = static_cast<float>(c.low(a.low(x)) * swell * held_env(t, 0.02, e.length, release));
  }
  return b;
}

// A sine partial with its own attack and decay added into b.
void add_partial(Buffer& b, int rate, double freq, double amp, double attack, double t60) {
  // Partials close to half the sample rate are left out, since above it they would fold back as
  // false pitches. At 44100 Hz the limit is 19845 Hz.
  if (freq >= rate * 0.45) return;
  double w = TAU * freq / rate;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / rate;
    b[i] += static_cast<float>(amp * std::sin(w * i) * dsp::ad_env(t, attack, t60));
  }
}

// The end of a decaying note: muted after its length, as a mallet player damps the bar.
void damp_after(Buffer& b, int rate, double length, double release) {
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / rate;
    // Scales what is already in the buffer, so it must run after the partials are added; anything
    // added later is not damped.
    if (t > length) b[i] = static_cast<float>(b[i] * std::exp(-6.9 * (t - length) / release));
  }
}

Buffer marimba(const NoteEvent& e, int rate) {
  // Low bars ring longer: 0.9 s at 440 Hz and 0.45 s at 1760 Hz, while 110 Hz would give 1.8 s and
  // is held to 1.4 s.
  double t60 = std::clamp(0.9 * std::sqrt(440.0 / e.freq), 0.25, 1.4);
  // Damping starts at length + 0.2. A 0.1 s note at 440 Hz gets a 0.4 s buffer, damped from 0.3 s
  // on, so it has died away before the end.
  Buffer b = sized(std::min(t60, e.length + 0.25) + 0.05, rate);
  add_partial(b, rate, e.freq, 1.0, 0.0015, t60);
  add_partial(b, rate, e.freq * 3.93, 0.25, 0.001, t60 * 0.2);
  add_partial(b, rate, e.freq * 9.2, 0.05, 0.0005, t60 * 0.06);
  damp_after(b, rate, e.length + 0.2, 0.08);
  return b;
}

Buffer glock(const NoteEvent& e, int rate) {
  double t60 = 1.1;
  // For notes up to 0.6 s the buffer ends 0.05 s after damping starts, just as the level reaches
  // -60 dB. Longer notes stop at t60.
  Buffer b = sized(std::min(t60, e.length + 0.5), rate);
  add_partial(b, rate, e.freq, 1.0, 0.001, t60);
  add_partial(b, rate, e.freq * 2.76, 0.3, 0.0008, t60 * 0.35);
  add_partial(b, rate, e.freq * 5.40, 0.12, 0.0005, t60 * 0.12);
  damp_after(b, rate, e.length + 0.45, 0.05);
  return b;
}

// Karplus-Strong: a burst of noise circulating in a delay line as long as one period, softened
// on each pass: a plucked string for next to nothing.
Buffer pluck(const NoteEvent& e, int rate, uint32_t seed, double brightness, double sustain) {
  double ring = std::min(1.4, e.length + 0.25);
  Buffer b = sized(ring + 0.06, rate);
  // The delay is a whole number of samples: 44100 / 440 = 100.2 becomes 100. freq must be above
  // zero. The minimum of 2 keeps each sample's neighbour a different one.
  size_t period = std::max<size_t>(2, static_cast<size_t>(rate / e.freq));
  std::vector<float> line(period);
  dsp::Noise noise(seed);
  dsp::OnePole soft(brightness, rate);
  // Filtering the first burst sets the brightness of the pluck; a lower cutoff starts duller.
  for (float& x : line) x = soft.low(noise.next());
  double keep = sustain;
  for (size_t i = 0; i < b.size(); ++i) {
    size_t k = i % period;
    float next = line[(k + 1) % period];
    float out = line[k];
    // Averaging neighbours wears down the highs fastest, and keep shortens the whole ring. At 440
    // Hz there are about 440 passes a second, and 0.996 to that power leaves some 17 percent after
    // one second, before the averaging takes its share.
    line[k] = static_cast<float>(keep * 0.5 * (out + next));
    double t = double(i) / rate;
    b[i] = static_cast<float>(out * held_env(t, 0.001, ring - 0.01, 0.05));
  }
  return b;
}

Buffer organ(const NoteEvent& e, int rate) {
  double release = 0.15;
  Buffer b = sized(e.length + release * 1.2, rate);
  double w = TAU * e.freq / rate;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / rate;
    // The pitch is steady, so each harmonic comes straight from the sample index with no running
    // phase.
    double x = std::sin(w * i) + 0.5 * std::sin(2 * w * i) + 0.22 * std::sin(3 * w * i) +
               0.12 * std::sin(4 * w * i);
    double tremolo = 1.0 + 0.08 * std::sin(TAU * 6.0 * t);
    b[i] = static_cast<float>(0.6 * x * tremolo * held_env(t, 0.04, e.length, release));
  }
  return b;
}

Buffer whistle(const NoteEvent& e, int rate, uint32_t seed) {
  double release = 0.08;
  Buffer b = sized(e.length + release * 1.2, rate);
  dsp::Noise noise(seed);
  dsp::OnePole breath(6000, rate);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / rate;
    phase = wrap(phase + e.freq * vibrato(t, 0.01, 5.0) / rate);
    double air = breath.high(noise.next()) * 0.04;
    // The breath is added before the envelope, so it starts and stops with the tone.
    b[i] = static_cast<float>((std::sin(TAU * phase) + air) * held_env(t, 0.04, e.length, release));
  }
  return b;
}

Buffer upright(const NoteEvent& e, int rate, uint32_t seed) {
  double release = 0.07;
  // Held bass notes are cut to 1.2 s, however long the event is. Higher partials decay faster, so
  // the tone darkens as it rings.
  double len = std::min(e.length, 1.2);
  Buffer b = sized(len + release * 1.2, rate);
  add_partial(b, rate, e.freq, 1.0, 0.004, 1.6);
  add_partial(b, rate, e.freq * 2, 0.45, 0.003, 0.7);
  add_partial(b, rate, e.freq * 3, 0.18, 0.002, 0.35);
  damp_after(b, rate, len, release);
  // The finger on the string: a short low knock at the start.
  dsp::Noise noise(seed);
  dsp::OnePole lp(500, rate);
  // The knock is added after the damping and has its own decay, down to under 1 percent by 30 ms.
  // The minimum keeps it inside a very short buffer.
  size_t knock = std::min(b.size(), dsp::samples_for(0.03, rate));
  for (size_t i = 0; i < knock; ++i) {
    b[i] += static_cast<float>(0.5 * lp.low(noise.next()) * std::exp(-double(i) / rate / 0.006));
  }
  return b;
}

Buffer synth_bass(const NoteEvent& e, int rate) {
  double release = 0.05;
  Buffer b = sized(e.length + release * 1.2, rate);
  dsp::Svf filter;
  double phase = 0, inc = e.freq / rate;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / rate;
    phase = wrap(phase + inc);
    // The cutoff falls from 8.5 to 1.5 times the pitch: 467.5 to 82.5 Hz for a 55 Hz note. It must
    // be set before the step, and filter.low read after it.
    filter.set(e.freq * (1.5 + 7.0 * std::exp(-t / 0.06)), 1.6, rate);  // a bouncy "bwow"
    filter.step(static_cast<float>(dsp::saw(phase, inc)));
    // Shares the saw's phase and bypasses the filter, so the fundamental stays steady while the
    // filter sweeps.
    double sub = std::sin(TAU * phase);
    b[i] =
        static_cast<float>((0.8 * filter.low + 0.5 * sub) * held_env(t, 0.003, e.length, release));
  }
  return b;
}

Buffer tuba(const NoteEvent& e, int rate) {
  double release = 0.06;
  Buffer b = sized(e.length + release * 1.2, rate);
  dsp::OnePole a(e.freq * 3, rate), c(e.freq * 4, rate);
  double phase = 0, inc = e.freq / rate;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / rate;
    phase = wrap(phase + inc);
    double blat = 1.0 + 0.6 * std::exp(-t / 0.04);  // the lip buzz at the start
    // The buzz boosts the saw before the filters, from 1.6 times down to 1; the plain sine joins
    // after them and keeps its level.
    double x = c.low(a.low(dsp::saw(phase, inc) * blat)) * 1.5 + 0.5 * std::sin(TAU * phase);
    b[i] = static_cast<float>(x * held_env(t, 0.02, e.length, release));
  }
  return b;
}

// Noise between lo and hi Hz (either may be 0 to leave that side open) under an
// attack-decay envelope, added into b from sample `from` on.
void add_noise(Buffer& b, int rate, uint32_t seed, double lo, double hi, double amp, double attack,
               double t60, size_t from = 0) {
  dsp::Noise noise(seed);
  // An open side still needs a valid cutoff to build its filter, but the loop then bypasses that
  // filter. The low side runs through two high-passes in a row for a steeper cut.
  dsp::OnePole top(hi > 0 ? hi : rate * 0.45, rate), bottom(lo > 0 ? lo : 1, rate);
  dsp::OnePole bottom2(lo > 0 ? lo : 1, rate);
  for (size_t i = from; i < b.size(); ++i) {
    // Time counts from the burst's own start, so a late burst gets its full attack. If from is
    // past the end, nothing is added.
    double t = double(i - from) / rate;
    float x = hi > 0 ? top.low(noise.next()) : noise.next();
    if (lo > 0) x = bottom2.high(bottom.high(x));
    b[i] += static_cast<float>(amp * x * dsp::ad_env(t, attack, t60));
  }
}

void add_modes(Buffer& b, int rate, uint32_t seed, const std::vector<std::array<double, 3>>& modes,
               double amp, double contact) {
  std::vector<dsp::Resonator> bank;
  for (const auto& m : modes) {
    // Modes too high for the rate are dropped: at 22050 Hz the limit is about 9922 Hz, so the
    // tambourine loses its 10800 Hz mode and keeps the other two.
    if (m[0] < rate * 0.45) bank.emplace_back(m[0], m[1], m[2], rate);
  }
  dsp::Noise noise(seed);
  size_t touch = std::max<size_t>(1, dsp::samples_for(contact, rate));
  for (size_t i = 0; i < b.size(); ++i) {
    // Noise under a half-sine stands for the strike. After the contact time the input is zero and
    // the resonators ring on by themselves.
    float x = i < touch ? noise.next() * static_cast<float>(std::sin(PI * i / touch)) : 0.0f;
    float y = 0;
    for (dsp::Resonator& r : bank) y += r.step(x);
    b[i] += static_cast<float>(amp * y);
  }
}

Buffer kick(int rate) {
  Buffer b = sized(0.4, rate);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / rate;
    // The pitch drops from 160 Hz towards 48 Hz, passing about 89 Hz at 35 ms. Summing the phase
    // keeps the sweep smooth.
    phase += (48 + 112 * std::exp(-t / 0.035)) / rate;
    b[i] = static_cast<float>(std::sin(TAU * phase) * dsp::ad_env(t, 0.001, 0.35));
  }
  // The click has a fixed seed, so kicks differ only in velocity.
  add_noise(b, rate, 5, 0, 4000, 0.3, 0.0005, 0.004);
  return b;
}

// Returns the hit before velocity is applied. Only the woodblock reads the event's pitch; a voice
// with no case here gives an empty buffer.
Buffer drum(Voice v, const NoteEvent& e, int rate, uint32_t seed) {
  Buffer b;
  switch (v) {
    case Voice::KICK:
      return kick(rate);
    case Voice::SNARE:
      b = sized(0.3, rate);
      add_partial(b, rate, 185, 0.5, 0.001, 0.1);
      add_partial(b, rate, 330, 0.2, 0.001, 0.06);
      add_noise(b, rate, seed, 1200, 9000, 1.0, 0.001, 0.17);
      return b;
    case Voice::HAT:
      b = sized(0.08, rate);
      add_noise(b, rate, seed, 7000, 0, 1.0, 0.0005, 0.045);
      return b;
    case Voice::OPEN_HAT:
      b = sized(0.4, rate);
      add_noise(b, rate, seed, 6500, 0, 1.0, 0.001, 0.3);
      return b;
    case Voice::CLAP:
      b = sized(0.26, rate);
      // Several hands a few milliseconds apart, then the room.
      for (int k = 0; k < 3; ++k) {
        // The three claps start at 0, 11 and 22 ms and the room at 30 ms. Each has its own seed,
        // or the bursts would repeat the same noise.
        add_noise(b, rate, seed + k, 900, 3500, 1.0, 0.0005, 0.012,
                  dsp::samples_for(0.011 * k, rate));
      }
      add_noise(b, rate, seed + 7, 900, 3500, 0.7, 0.001, 0.13, dsp::samples_for(0.03, rate));
      return b;
    case Voice::SHAKER:
      b = sized(0.12, rate);
      add_noise(b, rate, seed, 5500, 0, 1.0, 0.012, 0.07);
      return b;
    // The braces are needed: without them the later cases would jump over the initialisation of f.
    case Voice::WOODBLOCK: {
      b = sized(0.15, rate);
      double f = e.freq;
      add_modes(b, rate, seed, {{f, 0.07, 1.0}, {f * 2.72, 0.035, 0.4}}, 4.0, 0.001);
      return b;
    }
    case Voice::POT:
      // A saucepan lid tapped with a spoon: the kitchen's cymbal.
      b = sized(0.8, rate);
      add_modes(b, rate, seed,
                {{1750, 0.6, 1.0},
                 {2910, 0.45, 0.8},
                 {4230, 0.3, 0.6},
                 {5620, 0.2, 0.5},
                 {7150, 0.14, 0.35}},
                2.0, 0.0006);
      return b;
    case Voice::TAMBOURINE:
      b = sized(0.25, rate);
      add_noise(b, rate, seed, 7000, 0, 0.6, 0.002, 0.15);
      // The jingles use another seed, so their strike is not the same noise as the hiss.
      add_modes(b, rate, seed + 1, {{7400, 0.12, 1.0}, {9100, 0.1, 0.8}, {10800, 0.09, 0.6}}, 1.5,
                0.002);
      return b;
    default:
      return b;
  }
}

}  // namespace

Buffer synth(const NoteEvent& e, int rate, uint32_t seed) {
  Buffer b;
  switch (e.voice) {
    case Voice::SQUARE_LEAD:
      b = square_lead(e, rate);
      break;
    case Voice::CLARINET:
      b = clarinet(e, rate);
      break;
    case Voice::ACCORDION:
      b = accordion(e, rate);
      break;
    case Voice::MARIMBA:
      b = marimba(e, rate);
      break;
    case Voice::GLOCK:
      b = glock(e, rate);
      break;
    case Voice::PLUCK:
      b = pluck(e, rate, seed, 5000, 0.996);
      break;
    case Voice::ORGAN:
      b = organ(e, rate);
      break;
    case Voice::WHISTLE:
      b = whistle(e, rate, seed);
      break;
    case Voice::UPRIGHT:
      b = upright(e, rate, seed);
      break;
    case Voice::SYNTH_BASS:
      b = synth_bass(e, rate);
      break;
    case Voice::TUBA:
      b = tuba(e, rate);
      break;
    // Every voice not listed above goes to the drum kit.
    default:
      b = drum(e.voice, e, rate, seed);
      break;
  }
  for (float& x : b) x = static_cast<float>(x * e.velocity);
  return b;
}

}  // namespace music
