/*
 * Generates and filters audio one sample at a time, then fades, trims and levels whole buffers.
 * Noise and filter objects carry state between calls, so samples must go through them in order.
 * The oscillators keep none: the caller advances the phase, in cycles from 0 to 1, and passes the
 * same step as inc.
 */
#include "tools/audiogen/dsp.h"

#include <algorithm>
#include <cmath>

namespace dsp {

namespace {
constexpr double PI = 3.141592653589793;
constexpr double LN_1000 = 6.907755278982137;  // 60 dB as a natural log
}  // namespace

float Noise::next() {
  // These shifts never turn a non-zero state into zero, and zero would stay zero, which is why the
  // constructor replaces a zero seed.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<float>(state * (1.0 / 2147483648.0) - 1.0);
}

size_t samples_for(double seconds, int rate) {
  return seconds <= 0 ? 0 : static_cast<size_t>(seconds * rate);
}

Resonator::Resonator(double freq, double t60, double gain, int rate) {
  double w = TAU * freq / rate;
  // r is the decay per sample: after t60 * rate samples, r to that power is exp(-LN_1000), or
  // 1/1000.
  double r = std::exp(-LN_1000 / (t60 * rate));
  a1 = 2.0 * r * std::cos(w);
  a2 = -r * r;
  g = gain * std::sin(w);  // unit impulse rings at amplitude `gain`
}

float Resonator::step(float x) {
  double y = g * x + a1 * y1 + a2 * y2;
  y2 = y1;
  y1 = y;
  return static_cast<float>(y);
}

OnePole::OnePole(double cutoff, int rate) {
  set_cutoff(cutoff, rate);
}

void OnePole::set_cutoff(double cutoff, int rate) {
  a = 1.0 - std::exp(-TAU * cutoff / rate);
}

float OnePole::low(float x) {
  z += a * (x - z);
  return static_cast<float>(z);
}

void Svf::set(double cutoff, double q, int rate) {
  // The Chamberlin form is stable only well below a sixth of the rate.
  double fc = std::min(cutoff, rate / 6.5);
  f = 2.0 * std::sin(PI * fc / rate);
  damp = 1.0 / std::max(q, 0.5);
}

void Svf::step(float x) {
  // The order matters: low uses the previous band, high the new low, and band the new high.
  low += f * band;
  high = x - low - damp * band;
  band += f * high;
}

// The correction is -1 at t = 0 and nears +1 as t nears 1, so saw() passes through 0 at the wrap
// where the plain ramp jumps from 1 to -1.
double poly_blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double saw(double phase, double inc) {
  return 2.0 * phase - 1.0 - poly_blep(phase, inc);
}

double square(double phase, double inc, double width) {
  double v = phase < width ? 1.0 : -1.0;
  // Moves the falling edge to phase 0 for poly_blep: with width 0.25, phase 0.25 gives 1.0, which
  // wraps to 0.
  double shifted = phase + 1.0 - width;
  shifted -= std::floor(shifted);
  return v + poly_blep(phase, inc) - poly_blep(shifted, inc);
}

double triangle(double phase) {
  return 1.0 - 4.0 * std::fabs(phase - 0.5);
}

double ad_env(double t, double attack, double decay_t60) {
  if (t < 0) return 0.0;
  if (t < attack) return 0.5 - 0.5 * std::cos(PI * t / attack);
  return std::exp(-LN_1000 * (t - attack) / decay_t60);
}

void fade_edges(Buffer& b, int rate, double fade_in_s, double fade_out_s) {
  size_t n = b.size();
  size_t fin = std::min(n, samples_for(fade_in_s, rate));
  size_t fout = std::min(n, samples_for(fade_out_s, rate));
  for (size_t i = 0; i < fin; ++i) b[i] *= static_cast<float>(0.5 - 0.5 * std::cos(PI * i / fin));
  for (size_t i = 0; i < fout; ++i) {
    b[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(PI * i / fout));
  }
}

double window_rms(const Buffer& b, int rate, double window_s) {
  if (b.empty()) return 0.0;
  // A buffer shorter than the window is measured whole, and w is at least 1, so the division below
  // holds.
  size_t w = std::clamp<size_t>(samples_for(window_s, rate), 1, b.size());
  double sum = 0, best = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    sum += double(b[i]) * b[i];
    if (i >= w) sum -= double(b[i - w]) * b[i - w];
    if (i + 1 >= w) best = std::max(best, sum);
  }
  return std::sqrt(std::max(best, 0.0) / w);
}

double peak(const Buffer& b) {
  double p = 0;
  for (float x : b) p = std::max(p, double(std::fabs(x)));
  return p;
}

void normalise(Buffer& b, int rate, double target_rms, double peak_max) {
  double rms = window_rms(b, rate, 0.05);
  double pk = peak(b);
  if (rms <= 0 || pk <= 0) return;
  // The smaller gain wins: RMS 0.09 for a target of 0.18 asks for 2, but peak 0.6 under a limit of
  // 0.84 allows 1.4.
  double gain = std::min(target_rms / rms, peak_max / pk);
  for (float& x : b) x = static_cast<float>(x * gain);
}

void trim_tail(Buffer& b, int rate, double floor, double keep_s) {
  size_t last = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    if (std::fabs(b[i]) > floor) last = i;
  }
  b.resize(std::min(b.size(), last + 1 + samples_for(keep_s, rate)));
}

}  // namespace dsp
