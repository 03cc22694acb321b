#pragma once
// Turns a song into the notes of every part: melodies grown from short motifs that follow
// the chords, bass lines, chord accompaniment and drum patterns, with a little human timing.
#include <vector>

#include "tools/musicgen/song.h"
#include "tools/musicgen/voices.h"

namespace music {

std::vector<NoteEvent> compose(const Song& song);

double midi_to_freq(double midi);

}  // namespace music
