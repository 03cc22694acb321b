#pragma once
// A song as the composer reads it: tempo, key, band and a list of sections, each with its
// chords and what plays in it. Plain data: tracks.cpp writes the game's songs in it.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/musicgen/voices.h"

namespace music {

enum class BassStyle {
  OOMPAH,  // root on the first beat, fifth on the third
  BOUNCE,  // eighth notes jumping between the root and its octave
  WALK,    // a walking line of quarter notes leading into each next chord
  POLKA,   // root and fifth on every beat, the chords between them
  WALTZ,   // one note a bar, root and fifth in turn
};

enum class CompStyle {
  OFFBEAT,   // short chords between the beats
  ARPEGGIO,  // the chord's notes one by one in eighths
  WALTZ,     // chords on the second and third beats
  PAD,       // the chord held through the bar
};

struct Section {
  std::string name;
  int bars = 8;
  std::vector<int> chords;  // a scale degree (0 = tonic) per bar, repeated to fill the bars
  int motif = -1;           // which melody plays: −1 none, 0 the first, 1 the second
  bool vary = false;        // the melody's variation (the return of a theme)
  int drums = 2;            // 0 none, 1 light, 2 full, 3 busy
  bool bass = true;
  bool comp = true;
  bool lead_octave = false;  // the second lead doubles the melody an octave up
};

struct Song {
  std::string name;
  double bpm = 120;
  int beats_per_bar = 4;
  int root = 60;  // MIDI note of the tonic in the melody's octave
  bool mixolydian = false;
  double swing = 0;  // 0 straight eighths .. 1 triplet shuffle
  int busy = 1;      // melody rhythm: 0 calm, 1 lively, 2 busy
  Voice lead = Voice::SQUARE_LEAD, lead2 = Voice::GLOCK;
  Voice comp = Voice::PLUCK, bass = Voice::UPRIGHT;
  BassStyle bass_style = BassStyle::OOMPAH;
  CompStyle comp_style = CompStyle::OFFBEAT;
  uint32_t seed = 1;
  std::vector<Section> sections;
};

// Seconds from the first bar to the end of the last one.
double song_seconds(const Song& s);

}  // namespace music
