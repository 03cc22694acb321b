#include "tools/audiogen/effects.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace effects {

namespace {

using dsp::Buffer;
using dsp::TAU;

constexpr double PI = 3.141592653589793;

// One mode of a struck object: frequency, time to fall by 60 dB, relative amplitude.
struct Mode {
  double freq, t60, gain;
};

// Modes of a struck object from a base frequency and per-mode ratios, decays and gains.
std::vector<Mode> modes_of(double base, const std::vector<double>& ratio,
                           const std::vector<double>& t60, const std::vector<double>& gain) {
  std::vector<Mode> m;
  for (size_t i = 0; i < ratio.size(); ++i) m.push_back({base * ratio[i], t60[i], gain[i]});
  return m;
}

// A sound under construction: a buffer of fixed length and helpers that add layers into it.
struct Canvas {
  explicit Canvas(double seconds) : b(dsp::samples_for(seconds, RATE), 0.0f) {}

  size_t at(double s) const { return dsp::samples_for(s, RATE); }

  // Adds f(t) for t from 0 over len seconds, from start on.
  void layer(double start, double len, const std::function<double(double)>& f) {
    size_t n0 = at(start);
    size_t n = at(len);
    for (size_t j = 0; j < n && n0 + j < b.size(); ++j) {
      b[n0 + j] += static_cast<float>(f(double(j) / RATE));
    }
  }

  // Strikes a set of modes with a short noise burst: contact is the burst's length (a hard
  // object touches briefly), hardness its brightness in Hz.
  void strike(double start, const std::vector<Mode>& modes, double amp, double contact,
              double hardness, uint32_t seed) {
    std::vector<dsp::Resonator> bank;
    double longest = 0;
    for (const Mode& m : modes) {
      if (m.freq >= RATE * 0.45) continue;  // above what the rate can hold
      bank.emplace_back(m.freq, m.t60, m.gain, RATE);
      longest = std::max(longest, m.t60);
    }
    dsp::Noise noise(seed);
    dsp::OnePole soften(hardness, RATE);
    size_t touch = std::max<size_t>(1, at(contact));
    size_t n0 = at(start);
    size_t n = at(longest * 1.3 + contact);
    for (size_t j = 0; j < n && n0 + j < b.size(); ++j) {
      float x = 0;
      if (j < touch) x = soften.low(noise.next()) * static_cast<float>(std::sin(PI * j / touch));
      float y = 0;
      for (dsp::Resonator& r : bank) y += r.step(x);
      b[n0 + j] += static_cast<float>(amp * y);
    }
  }

  // A decaying sine partial.
  void partial(double start, double freq, double amp, double attack, double t60) {
    if (freq >= RATE * 0.45) return;
    layer(start, attack + t60 * 1.2,
          [=](double t) { return amp * std::sin(TAU * freq * t) * dsp::ad_env(t, attack, t60); });
  }

  // A soft mallet on a tuned bar: the fundamental with the bar's bright fourth partial.
  void mallet(double start, double f, double amp, double t60) {
    partial(start, f, amp, 0.002, t60);
    partial(start, 3.93 * f, amp * 0.3, 0.001, t60 * 0.22);
    partial(start, 9.2 * f, amp * 0.07, 0.0005, t60 * 0.07);
  }

  // A small bell: near-harmonic partials, the upper ones dying first, and a detuned twin of
  // the fundamental whose beating gives the shimmer.
  void bell(double start, double f, double amp, double t60) {
    partial(start, f, amp, 0.001, t60);
    partial(start, f * 1.0023, amp * 0.35, 0.001, t60 * 0.9);
    partial(start, f * 2.0, amp * 0.4, 0.001, t60 * 0.55);
    partial(start, f * 3.01, amp * 0.18, 0.0008, t60 * 0.32);
    partial(start, f * 5.04, amp * 0.1, 0.0005, t60 * 0.15);
  }

  // A sine whose pitch slides from f0 to f1.
  void chirp(double start, double f0, double f1, double len, double amp, double attack,
             double t60) {
    double phase = 0;
    layer(start, len, [=](double t) mutable {
      double f = f0 + (f1 - f0) * std::min(1.0, t / len);
      phase += f / RATE;
      return amp * std::sin(TAU * phase) * dsp::ad_env(t, attack, t60);
    });
  }

  // A low sine whose pitch drops quickly from f_hi to f_lo: the body of a knock or a thump.
  void thump(double start, double f_hi, double f_lo, double drop, double t60, double amp) {
    double phase = 0;
    layer(start, t60 * 1.2, [=](double t) mutable {
      phase += (f_lo + (f_hi - f_lo) * std::exp(-t / drop)) / RATE;
      return amp * std::sin(TAU * phase) * dsp::ad_env(t, 0.002, t60);
    });
  }

  // Band-limited noise between lo and hi Hz with an attack-decay envelope.
  void hiss(double start, double lo, double hi, double amp, double attack, double t60,
            uint32_t seed) {
    dsp::Noise noise(seed);
    dsp::OnePole top(hi, RATE), top2(hi, RATE), bottom(lo, RATE);
    layer(start, attack + t60 * 1.2, [=](double t) mutable {
      float x = top2.low(top.low(noise.next()));
      return amp * (x - bottom.low(x)) * dsp::ad_env(t, attack, t60);
    });
  }

  // A buzzy pulse wave through a gentle low-pass, gliding from f0 to f1.
  void buzz(double start, double f0, double f1, double len, double amp, double cutoff,
            double width) {
    double phase = 0;
    dsp::OnePole a(cutoff, RATE), c(cutoff, RATE);
    layer(start, len, [=](double t) mutable {
      double f = f0 + (f1 - f0) * t / len;
      double inc = f / RATE;
      phase += inc;
      phase -= std::floor(phase);
      double env = std::min(1.0, t / 0.004) * std::clamp((len - t) / 0.015, 0.0, 1.0);
      return amp * c.low(a.low(static_cast<float>(dsp::square(phase, inc, width)))) * env;
    });
  }

  // A muted horn: a saw through a resonant filter that opens with each note's "wa" and
  // closes as it sags; the pitch glides from f0 to f1 with a slow vibrato.
  void horn(double start, double f0, double f1, double len, double amp, double vibrato,
            double release = 0.07) {
    double phase = 0;
    dsp::Svf filter;
    layer(start, len, [=](double t) mutable {
      double x = t / len;
      double glide = x * x * (3 - 2 * x);
      double f = f0 * std::pow(f1 / f0, glide);
      f *= 1.0 + vibrato * std::sin(TAU * 5.2 * t) * std::min(1.0, t / 0.2);
      double inc = f / RATE;
      phase += inc;
      phase -= std::floor(phase);
      double wa = std::min(1.0, t / 0.05) * (0.35 + 0.65 * std::exp(-t / 0.18));
      filter.set(f * (1.2 + 5.0 * wa), 3.0, RATE);
      filter.step(static_cast<float>(dsp::saw(phase, inc)));
      double env = std::min(1.0, t / 0.025) * std::clamp((len - t) / release, 0.0, 1.0);
      return amp * filter.low * env;
    });
  }

  Buffer b;
};

// Note frequencies used by the jingles (equal temperament, A4 = 440 Hz).
constexpr double C4 = 261.63, E4 = 329.63, FS4 = 369.99, G4 = 392.00, F4 = 349.23;
constexpr double DS4 = 311.13, C5 = 523.25, E5 = 659.25, G5 = 783.99, A5 = 880.00;
constexpr double B5 = 987.77, C6 = 1046.50, D6 = 1174.66, G6 = 1567.98;

Buffer click() {
  Canvas c(0.09);
  c.strike(0, {{2300, 0.035, 1.0}, {3650, 0.025, 0.6}, {5400, 0.015, 0.35}}, 1.0, 0.0006, 9000, 11);
  c.thump(0, 1400, 900, 0.01, 0.025, 0.25);
  return c.b;
}

Buffer hover() {
  Canvas c(0.09);
  c.chirp(0, 1550, 1850, 0.08, 0.6, 0.004, 0.05);
  c.chirp(0, 3100, 3700, 0.05, 0.12, 0.003, 0.025);
  return c.b;
}

Buffer back() {
  Canvas c(0.32);
  c.mallet(0, A5, 0.7, 0.12);
  c.mallet(0.075, E5, 0.8, 0.2);
  return c.b;
}

Buffer confirm() {
  Canvas c(0.45);
  c.mallet(0, G5, 0.6, 0.15);
  c.mallet(0.08, D6, 0.7, 0.26);
  c.bell(0.08, G6, 0.12, 0.3);
  return c.b;
}

Buffer toggle() {
  Canvas c(0.15);
  c.strike(0, {{2900, 0.03, 1.0}, {4700, 0.018, 0.5}}, 1.0, 0.0005, 9000, 21);
  c.strike(0.05, {{2050, 0.04, 1.0}, {3300, 0.025, 0.5}}, 1.0, 0.0006, 8000, 22);
  c.thump(0, 900, 600, 0.01, 0.02, 0.2);
  c.thump(0.05, 700, 450, 0.01, 0.025, 0.2);
  return c.b;
}

Buffer error() {
  Canvas c(0.36);
  c.buzz(0, 233, 220, 0.12, 0.5, 1500, 0.35);
  c.buzz(0.16, 208, 196, 0.17, 0.5, 1300, 0.35);
  return c.b;
}

Buffer tick() {
  Canvas c(0.045);
  c.strike(0, {{4100, 0.012, 1.0}, {6300, 0.008, 0.5}}, 1.0, 0.0003, 12000, 41);
  return c.b;
}

Buffer victory() {
  Canvas c(2.0);
  const double run[] = {C5, E5, G5};
  for (int k = 0; k < 3; ++k) {
    c.mallet(0.09 * k, run[k], 0.5, 0.25);
    c.bell(0.09 * k, run[k], 0.12, 0.3);
  }
  double hit = 0.3;
  c.bell(hit, C6, 0.5, 1.3);
  c.mallet(hit, C4, 0.5, 0.7);
  // A marimba roll on the chord under the final bell.
  for (int k = 0; k < 12; ++k) {
    double amp = 0.22 * (1.0 - k / 13.0);
    c.mallet(hit + 0.05 * k, (k % 2) ? G5 : E5, amp, 0.12);
  }
  // Sparkles: short high glints on the notes of the pentatonic scale.
  const double glint[] = {2093.0, 2349.3, 2637.0, 3136.0, 3520.0};
  dsp::Noise pick(51);
  for (int k = 0; k < 7; ++k) {
    double when = hit + 0.08 + 0.11 * k + 0.03 * pick.next();
    int note = static_cast<int>((pick.next() + 1.0) * 2.5) % 5;
    c.bell(when, glint[note], 0.07, 0.16);
  }
  return c.b;
}

Buffer unlock() {
  Canvas c(1.3);
  const double run[] = {G5, B5, D6, G6};
  for (int k = 0; k < 4; ++k) c.bell(0.045 * k, run[k], 0.45, 0.45);
  double hold = 0.2;
  c.bell(hold, G5, 0.3, 0.9);
  c.bell(hold, B5, 0.25, 0.85);
  c.bell(hold, D6, 0.22, 0.8);
  c.hiss(0, 4000, 9000, 0.12, 0.18, 0.25, 52);
  return c.b;
}

Buffer found() {
  Canvas c(1.1);
  c.mallet(0, C5, 0.3, 0.3);
  c.bell(0, C6, 0.55, 0.7);
  c.bell(0.1, G6, 0.6, 0.9);
  return c.b;
}

Buffer defeat() {
  Canvas c(2.5);
  c.horn(0.0, G4, G4, 0.36, 0.5, 0.004);
  c.horn(0.4, FS4, FS4, 0.36, 0.5, 0.004);
  c.horn(0.8, F4, F4, 0.36, 0.5, 0.004);
  c.horn(1.2, E4, DS4, 1.2, 0.55, 0.014, 0.45);  // the last one sags and wobbles
  return c.b;
}

Buffer alert() {
  Canvas c(1.05);
  for (int k = 0; k < 3; ++k) {
    double t = 0.32 * k;
    c.buzz(t, 880, 990, 0.13, 0.4, 3500, 0.5);
    c.mallet(t, A5, 0.25, 0.08);
    c.buzz(t + 0.15, 740, 700, 0.13, 0.4, 3000, 0.5);
  }
  return c.b;
}

Buffer soft() {
  Canvas c(0.42);
  c.thump(0, 160, 55, 0.03, 0.22, 0.9);
  c.hiss(0, 150, 900, 0.9, 0.002, 0.06, 61);
  c.hiss(0.004, 500, 2000, 0.15, 0.01, 0.12, 62);
  return c.b;
}

// China: many inharmonic modes with pairs close together (a round plate's modes come in
// slightly split pairs, which beat), the high ones dying first; a hard, brief contact.
Buffer china(double base, const std::vector<double>& ratio, uint32_t seed) {
  const std::vector<double> t60 = {1.3, 1.25, 0.9, 0.75, 0.7, 0.55, 0.45, 0.38, 0.3, 0.22, 0.16};
  const std::vector<double> gain = {1.0, 0.6, 0.7, 0.55, 0.4, 0.45, 0.3, 0.28, 0.2, 0.15, 0.1};
  Canvas c(1.6);
  c.strike(0, modes_of(base, ratio, t60, gain), 1.0, 0.0008, 8000, seed);
  c.hiss(0, 3000, 12000, 0.25, 0.0005, 0.012, seed + 100);
  c.thump(0, 300, 200, 0.02, 0.05, 0.15);
  return c.b;
}

// Wood: the few strongly inharmonic modes of a bar (1 : 2.76 : 5.4 : 8.9) that die within a
// fifth of a second, a softer contact, and a low knock of the table's body.
Buffer wood(double base, double stretch, uint32_t seed) {
  const std::vector<double> ratio = {1.0, 1.47, 2.76 * stretch, 5.40 * stretch, 8.93 * stretch};
  const std::vector<double> t60 = {0.16, 0.06, 0.08, 0.045, 0.025};
  const std::vector<double> gain = {1.0, 0.4, 0.5, 0.3, 0.15};
  Canvas c(0.4);
  c.strike(0, modes_of(base, ratio, t60, gain), 1.0, 0.0015, 3500, seed);
  c.thump(0, 140, 70, 0.02, 0.08, 0.5);
  c.hiss(0, 800, 4000, 0.2, 0.0005, 0.012, seed + 100);
  return c.b;
}

// Trims the silent tail, fades both ends and brings the sound to the common loudness.
Buffer finish(Buffer b) {
  dsp::trim_tail(b, RATE, dsp::peak(b) * 1e-3, 0.01);
  double fade_out = std::min(0.012, 0.2 * b.size() / RATE);
  dsp::fade_edges(b, RATE, 0.002, fade_out);
  dsp::normalise(b, RATE, TARGET_RMS, PEAK_MAX);
  return b;
}

const std::map<std::string, std::function<Buffer()>>& designs() {
  static const std::map<std::string, std::function<Buffer()>> table = {
      {"click", click},
      {"hover", hover},
      {"back", back},
      {"confirm", confirm},
      {"toggle", toggle},
      {"error", error},
      {"victory", victory},
      {"defeat", defeat},
      {"alert", alert},
      {"unlock", unlock},
      {"soft", soft},
      {"tick", tick},
      {"plate_0",
       [] {
         return china(1180, {1, 1.013, 1.59, 2.14, 2.31, 2.65, 3.16, 3.52, 4.15, 4.92, 5.8}, 31);
       }},
      {"plate_1",
       [] {
         return china(1420, {1, 1.008, 1.71, 2.05, 2.47, 2.9, 3.3, 3.8, 4.4, 5.1, 5.9}, 32);
       }},
      {"wood_0", [] { return wood(210, 1.0, 71); }},
      {"wood_1", [] { return wood(265, 1.04, 72); }},
      {"wood_2", [] { return wood(330, 0.97, 73); }},
      {"found", found},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& names() {
  static const std::vector<std::string> list = {
      "click",  "hover", "back", "confirm", "toggle",  "error",  "victory", "defeat", "alert",
      "unlock", "soft",  "tick", "plate_0", "plate_1", "wood_0", "wood_1",  "wood_2", "found"};
  return list;
}

Buffer render(const std::string& name) {
  auto it = designs().find(name);
  if (it == designs().end()) return {};
  return finish(it->second());
}

}  // namespace effects
