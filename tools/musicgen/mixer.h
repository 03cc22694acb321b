#pragma once
// Mixes rendered notes into a stereo track: constant-power panning, a shared room reverb fed
// by each note's send, and a master stage that sets the loudness and keeps peaks below full
// scale.
#include <vector>

#include "tools/audiogen/dsp.h"
#include "tools/musicgen/voices.h"

namespace music {

struct Stereo {
  dsp::Buffer left, right;
};

class Mixer {
 public:
  Mixer(int rate, double seconds);

  // Renders the note and adds it at its time.
  void add(const NoteEvent& e, uint32_t seed);

  // Adds the reverb, sets the loudness and fades the last fade_out seconds. The mixer is
  // spent afterwards.
  Stereo finish(double target_rms, double peak_max, double fade_out);

 private:
  int rate_;
  dsp::Buffer left_, right_, send_;
};

// Cuts the silence after the last sound: the track ends `keep_s` after the last sample louder
// than `floor_db` (dB below full scale) in either channel, with a fade over those `keep_s`, so
// the closing chord dies away into the next track with no dead air between them.
void trim_silent_tail(Stereo& s, int rate, double floor_db, double keep_s);

}  // namespace music
