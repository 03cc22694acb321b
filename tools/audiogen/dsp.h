#pragma once
// Small building blocks for offline sound design: oscillators, filters, modal resonators,
// envelopes and the finishing steps (fades, loudness, peak limit). Everything is plain float
// maths with no hidden state beyond the objects themselves, so output is reproducible.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dsp {

constexpr double TAU = 6.283185307179586;

using Buffer = std::vector<float>;

// White noise from a fixed seed (xorshift32): the same seed gives the same hiss every run.
struct Noise {
  explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
  float next();  // uniform in [-1, 1)

  uint32_t state;
};

// Samples for a duration in seconds at a rate.
size_t samples_for(double seconds, int rate);

// A second-order resonator: one decaying mode of a struck object. Feeding it an impulse
// rings a sine at freq that falls by 60 dB in t60 seconds.
struct Resonator {
  Resonator(double freq, double t60, double gain, int rate);
  float step(float x);

  double a1 = 0, a2 = 0, g = 0, y1 = 0, y2 = 0;
};

// One-pole low-pass (cutoff in Hz), the cheapest smoothing filter.
struct OnePole {
  OnePole(double cutoff, int rate);
  void set_cutoff(double cutoff, int rate);
  float low(float x);
  float high(float x) { return x - low(x); }

  double a = 0, z = 0;
};

// State-variable filter (Chamberlin): low, band and high outputs at once; the cutoff can
// move every sample, which gives the "wah" of plucks and brass.
struct Svf {
  void set(double cutoff, double q, int rate);
  void step(float x);

  double f = 0.1, damp = 1.0, low = 0, band = 0, high = 0;
};

// Band-limited enough for our purposes: a saw/square with a polyBLEP edge correction keeps
// bright notes from aliasing into a hiss.
double poly_blep(double phase, double inc);
double saw(double phase, double inc);
double square(double phase, double inc, double width = 0.5);
double triangle(double phase);

// Attack-decay envelope with a smooth (raised-cosine) attack, exponential decay.
double ad_env(double t, double attack, double decay_t60);

// Short raised-cosine fades at both ends so a sound never starts or stops with a click.
void fade_edges(Buffer& b, int rate, double fade_in_s, double fade_out_s);

// Loudness as the largest RMS over sliding windows of window_s (short sounds are judged by
// their loudest moment, as the ear does).
double window_rms(const Buffer& b, int rate, double window_s);
// Largest absolute sample.
double peak(const Buffer& b);

// Scales to the target windowed RMS, then pulls the whole sound down if its peak would pass
// peak_max: peaks always stay below full scale.
void normalise(Buffer& b, int rate, double target_rms, double peak_max);

// Drops trailing samples quieter than floor (keeps a short tail), so files end where the
// sound does.
void trim_tail(Buffer& b, int rate, double floor, double keep_s);

}  // namespace dsp
