/*
 * Builds a stereo track from single mono notes. Each note is rendered, panned into the two dry
 * channels and added at its own level to a third buffer, the reverb send. Finishing runs that send
 * through the reverb once, on top of the dry sound, then filters, scales, limits and fades. It
 * moves the channels out, so every note must be added before it.
 */
#include "tools/musicgen/mixer.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

constexpr double PI = 3.141592653589793;

// A feedback comb with a damped loop: one strand of the room's echoes.
struct Comb {
  Comb(size_t len, double feedback, double damp) : line(len, 0.0f), fb(feedback), d(damp) {}
  float step(float x) {
    float out = line[pos];
    // The damping sits inside the loop, so highs die sooner on every trip. Its gain at 0 Hz is 1,
    // which leaves fb (0.78 here) to make the echoes decay.
    z = out * (1.0 - d) + z * d;
    line[pos] = static_cast<float>(x + z * fb);
    pos = (pos + 1) % line.size();
    return out;
  }
  std::vector<float> line;
  double fb, d, z = 0;
  size_t pos = 0;
};

struct Allpass {
  explicit Allpass(size_t len) : line(len, 0.0f) {}
  float step(float x) {
    float held = line[pos];
    float out = held - x;
    line[pos] = static_cast<float>(x + held * 0.5);
    pos = (pos + 1) % line.size();
    return out;
  }
  std::vector<float> line;
  size_t pos = 0;
};

// A small room after the classic parallel-comb, series-allpass design; the right channel's
// lines are a little longer so the echoes spread across the stereo field.
void reverb(const dsp::Buffer& in, dsp::Buffer& left, dsp::Buffer& right, int rate) {
  const size_t combs[] = {1116, 1188, 1277, 1356};
  const size_t passes[] = {556, 441};
  double scale = rate / 44100.0;
  for (int ch = 0; ch < 2; ++ch) {
    size_t spread = ch == 0 ? 0 : 23;
    std::vector<Comb> bank;
    // At 44100 Hz the first line holds 1116 samples on the left and 1139 on the right.
    for (size_t c : combs) bank.emplace_back(size_t((c + spread) * scale), 0.78, 0.3);
    std::vector<Allpass> chain;
    for (size_t p : passes) chain.emplace_back(size_t((p + spread) * scale));
    dsp::Buffer& out = ch == 0 ? left : right;
    for (size_t i = 0; i < in.size(); ++i) {
      float y = 0;
      for (Comb& c : bank) y += c.step(in[i]);
      for (Allpass& a : chain) y = a.step(y);
      out[i] += 0.25f * y;
    }
  }
}

double rms(const Stereo& s) {
  double sum = 0;
  for (size_t i = 0; i < s.left.size(); ++i) {
    sum += double(s.left[i]) * s.left[i] + double(s.right[i]) * s.right[i];
  }
  return s.left.empty() ? 0.0 : std::sqrt(sum / (2.0 * s.left.size()));
}

}  // namespace

void trim_silent_tail(Stereo& s, int rate, double floor_db, double keep_s) {
  const float floor = static_cast<float>(std::pow(10.0, floor_db / 20));
  size_t last = 0;
  // Both channels share last, so the right one is scanned only down to the left's last loud
  // sample. If neither exceeds the floor, last stays 0.
  for (const dsp::Buffer* ch : {&s.left, &s.right})
    for (size_t i = ch->size(); i-- > last;)
      if (std::fabs((*ch)[i]) > floor) {
        last = i + 1;
        break;
      }
  size_t keep = dsp::samples_for(keep_s, rate);
  size_t n = std::min(s.left.size(), last + keep);
  for (dsp::Buffer* ch : {&s.left, &s.right}) {
    ch->resize(n);
    // The fade starts where the sound has already fallen to the floor: nothing audible is cut.
    size_t fade = std::min(n, keep);
    for (size_t i = 0; i < fade; ++i)
      (*ch)[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(PI * i / fade));
  }
}

// right_ and send_ take their size from left_, so left_ must stay declared before them.
Mixer::Mixer(int rate, double seconds)
    : rate_(rate),
      left_(dsp::samples_for(seconds, rate), 0.0f),
      right_(left_.size(), 0.0f),
      send_(left_.size(), 0.0f) {}

void Mixer::add(const NoteEvent& e, uint32_t seed) {
  dsp::Buffer b = synth(e, rate_, seed);
  size_t at = dsp::samples_for(e.time, rate_);
  // Pan -1 gives gains 1 and 0, pan 0 about 0.707 in both: the squares always sum to 1.
  double angle = (std::clamp(e.pan, -1.0, 1.0) + 1.0) * PI / 4.0;
  float gl = static_cast<float>(std::cos(angle)), gr = static_cast<float>(std::sin(angle));
  float gs = static_cast<float>(e.send);
  // A note starting past the end adds nothing; the test also keeps the unsigned subtraction from
  // wrapping.
  size_t n = at < left_.size() ? std::min(b.size(), left_.size() - at) : 0;
  for (size_t i = 0; i < n; ++i) {
    left_[at + i] += b[i] * gl;
    right_[at + i] += b[i] * gr;
    send_[at + i] += b[i] * gs;
  }
}

Stereo Mixer::finish(double target_rms, double peak_max, double fade_out) {
  reverb(send_, left_, right_, rate_);
  Stereo s{std::move(left_), std::move(right_)};
  // Remove any DC and rumble below the bass (a gentle 25 Hz high-pass).
  for (dsp::Buffer* ch : {&s.left, &s.right}) {
    dsp::OnePole hp(25, rate_);
    for (float& x : *ch) x = hp.high(x);
  }
  double level = rms(s);
  double gain = level > 0 ? target_rms / level : 1.0;
  // A soft limiter: transparent for quiet samples, it rounds loud ones toward peak_max.
  double knee = peak_max * 0.6;
  auto limit = [&](float x) {
    double y = x * gain;
    double a = std::fabs(y);
    if (a <= knee) return static_cast<float>(y);
    // With peak_max 0.9 the knee is 0.54; a scaled sample of 0.9 gives over = 1 and comes out near
    // 0.81. The slope of tanh at zero is 1, so the curve leaves the straight part without a
    // corner.
    double over = (a - knee) / (peak_max - knee);
    double soft = knee + (peak_max - knee) * std::tanh(over);
    return static_cast<float>(y < 0 ? -soft : soft);
  };
  for (float& x : s.left) x = limit(x);
  for (float& x : s.right) x = limit(x);
  dsp::fade_edges(s.left, rate_, 0.005, fade_out);
  dsp::fade_edges(s.right, rate_, 0.005, fade_out);
  return s;
}

}  // namespace music
