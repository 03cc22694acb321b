#pragma once
// The recorded effects of the game, designed in code: china and wood by modal synthesis,
// thumps, interface clicks and jingles. Each design returns a finished mono sound at RATE:
// short fades at both ends, the common loudness, peaks below full scale.
#include <string>
#include <vector>

#include "tools/audiogen/dsp.h"

namespace effects {

constexpr int RATE = 44100;
// Every effect is brought to this loudness (largest 50 ms RMS) unless its peak would pass
// PEAK_MAX first; the game sets the relative volumes.
constexpr double TARGET_RMS = 0.18;
constexpr double PEAK_MAX = 0.84;  // leaves room for the encoder's small overshoots

// The names in the order the game loads them.
const std::vector<std::string>& names();

// The finished sound for a name, or an empty buffer for an unknown one.
dsp::Buffer render(const std::string& name);

}  // namespace effects
