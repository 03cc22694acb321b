#pragma once
// The band: pitched instruments and the kitchen drum kit, each a cheap per-sample recipe.
// A voice renders one note event into a mono buffer at unit loudness; the arranger sets the
// level, the placement and the reverb of each part.
#include <cstdint>

#include "tools/audiogen/dsp.h"

namespace music {

enum class Voice {
  // melody and chords
  SQUARE_LEAD,
  CLARINET,
  ACCORDION,
  MARIMBA,
  GLOCK,
  PLUCK,
  ORGAN,
  WHISTLE,
  // bass
  UPRIGHT,
  SYNTH_BASS,
  TUBA,
  // drums
  KICK,
  SNARE,
  HAT,
  OPEN_HAT,
  CLAP,
  SHAKER,
  WOODBLOCK,
  POT,
  TAMBOURINE,
};

// One note (or drum hit): when it starts, how long it is held, its pitch (ignored by most
// drums), how hard it is played, where it sits (−1 left .. 1 right) and its reverb send.
struct NoteEvent {
  double time = 0;
  double length = 0.25;
  double freq = 440;
  double velocity = 1;
  Voice voice = Voice::MARIMBA;
  double pan = 0;
  double send = 0.1;
};

// The note's samples, velocity applied, including the voice's own release or ring; seed
// varies the noise of drums so that repeated hits are not identical.
dsp::Buffer synth(const NoteEvent& e, int rate, uint32_t seed);

}  // namespace music
