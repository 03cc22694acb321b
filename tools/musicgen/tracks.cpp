/*
 * Writes out five songs as plain data, each built by its own function: settings first, then the
 * chord loops, then the sections that use them. The list is built once, on first use, and the
 * lookup by name points into that same list. No notes are made here; a section only says which
 * chords, melody, drum level and parts apply.
 */
#include "tools/musicgen/tracks.h"

namespace music {

namespace {

// Scale degrees of the chords: 0 = I, 1 = ii, 2 = iii, 3 = IV, 4 = V, 5 = vi, 6 = VII.

Song morning_toast() {
  Song s;
  s.name = "menu_morning_toast";
  s.bpm = 100;
  s.root = 65;  // F major, a lazy swing
  s.swing = 0.35;
  s.busy = 0;
  s.lead = Voice::ACCORDION;
  s.lead2 = Voice::GLOCK;
  s.comp = Voice::PLUCK;
  s.bass = Voice::UPRIGHT;
  s.bass_style = BassStyle::OOMPAH;
  s.comp_style = CompStyle::ARPEGGIO;
  s.seed = 101;
  const std::vector<int> verse = {0, 5, 1, 4}, bridge = {3, 0, 1, 4, 3, 2, 1, 4};
  // Values follow the field order of Section: name, bars, chords, motif, vary, drums, bass, comp,
  // lead_octave. The A' row spells out bass and comp only to reach lead_octave. The four-chord
  // verse goes round twice in eight bars. In all, 32 bars of four beats last 76.8 seconds at this
  // tempo.
  s.sections = {
      {"intro", 4, verse, -1, false, 1},
      {"A", 8, verse, 0, false, 1},
      {"B", 8, bridge, 1, false, 1},
      {"A'", 8, verse, 0, true, 1, true, true, true},
      {"outro", 4, {3, 4, 0, 0}, -1, false, 1},
  };
  return s;
}

Song teatime_waltz() {
  Song s;
  s.name = "menu_teatime_waltz";
  s.bpm = 120;
  s.beats_per_bar = 3;
  s.root = 62;  // D major in three
  s.busy = 1;
  s.lead = Voice::WHISTLE;
  s.lead2 = Voice::GLOCK;
  s.comp = Voice::PLUCK;
  s.bass = Voice::UPRIGHT;
  s.bass_style = BassStyle::WALTZ;
  s.comp_style = CompStyle::WALTZ;
  s.seed = 202;
  // Sixteen entries, one a bar, so a single pass fills a sixteen-bar section.
  const std::vector<int> verse = {0, 0, 4, 4, 4, 4, 0, 0, 0, 0, 3, 3, 0, 4, 0, 0};
  const std::vector<int> bridge = {3, 3, 0, 0, 1, 4, 0, 0, 5, 5, 1, 1, 3, 4, 0, 0};
  s.sections = {
      {"intro", 4, {0, 4, 4, 0}, -1, false, 1},
      {"A", 16, verse, 0, false, 1},
      {"B", 16, bridge, 1, false, 1, true, true, true},
      {"A'", 16, verse, 0, true, 1, true, true, true},
      {"outro", 4, {3, 4, 0, 0}, -1, false, 1},
  };
  return s;
}

Song crumb_dash() {
  Song s;
  s.name = "crumb_dash";
  s.bpm = 138;
  s.root = 67;  // G major, straight and driving
  s.busy = 1;
  s.lead = Voice::SQUARE_LEAD;
  s.lead2 = Voice::GLOCK;
  s.comp = Voice::ORGAN;
  s.bass = Voice::SYNTH_BASS;
  s.bass_style = BassStyle::BOUNCE;
  s.comp_style = CompStyle::OFFBEAT;
  s.seed = 303;
  const std::vector<int> verse = {0, 4, 5, 3}, bridge = {1, 4, 0, 5, 3, 4, 0, 0};
  // The drums rise from 2 to 3, then drop to 1 in the break, where the melody rests too.
  s.sections = {
      {"intro", 4, verse, -1, false, 2},
      {"A", 8, verse, 0, false, 2},
      {"B", 8, bridge, 1, false, 3},
      {"A2", 8, verse, 0, false, 3, true, true, true},
      {"break", 4, {5, 3, 1, 4}, -1, false, 1},
      {"B'", 8, bridge, 1, true, 3},
      {"A'", 8, verse, 0, true, 3, true, true, true},
      {"outro", 4, {3, 4, 0, 0}, -1, false, 2},
  };
  return s;
}

Song skillet_shuffle() {
  Song s;
  s.name = "skillet_shuffle";
  s.bpm = 150;
  s.root = 69;  // A mixolydian: A, G and D are all major, a sunny rock-and-roll shuffle
  // Lowers the seventh degree, so chord 6 stands on G, a whole tone below the tonic, and not on G
  // sharp.
  s.mixolydian = true;
  s.swing = 0.6;
  s.busy = 1;
  s.lead = Voice::MARIMBA;
  s.lead2 = Voice::PLUCK;
  s.comp = Voice::ACCORDION;
  s.bass = Voice::UPRIGHT;
  s.bass_style = BassStyle::WALK;
  s.comp_style = CompStyle::OFFBEAT;
  s.seed = 404;
  const std::vector<int> verse = {0, 6, 3, 0}, bridge = {3, 3, 0, 0, 6, 3, 0, 0};
  s.sections = {
      {"intro", 4, verse, -1, false, 2},
      {"A", 8, verse, 0, false, 2},
      {"A2", 8, verse, 0, true, 3},
      {"B", 8, bridge, 1, false, 3, true, true, true},
      {"break", 4, verse, -1, false, 1},
      {"B'", 8, bridge, 1, true, 3},
      {"A'", 8, verse, 0, true, 3, true, true, true},
      {"outro", 4, {6, 3, 0, 0}, -1, false, 2},
  };
  return s;
}

Song saucepan_polka() {
  Song s;
  s.name = "saucepan_polka";
  s.bpm = 168;
  s.root = 70;  // B-flat major, a quick oom-pah
  s.busy = 2;
  s.lead = Voice::CLARINET;
  s.lead2 = Voice::GLOCK;
  s.comp = Voice::ACCORDION;
  s.bass = Voice::TUBA;
  s.bass_style = BassStyle::POLKA;
  s.comp_style = CompStyle::OFFBEAT;
  s.seed = 505;
  const std::vector<int> verse = {0, 0, 4, 4, 4, 4, 0, 0, 0, 0, 3, 3, 4, 4, 0, 0};
  const std::vector<int> bridge = {3, 3, 0, 0, 4, 4, 0, 0, 3, 3, 0, 0, 1, 4, 0, 0};
  // The 56 bars of four beats last 80 seconds at this tempo.
  s.sections = {
      {"intro", 4, {0, 4, 4, 0}, -1, false, 2},
      {"A", 16, verse, 0, false, 2},
      {"B", 16, bridge, 1, false, 3, true, true, true},
      {"A'", 16, verse, 0, true, 3, true, true, true},
      {"outro", 4, {3, 4, 0, 0}, -1, false, 2},
  };
  return s;
}

}  // namespace

const std::vector<Song>& tracks() {
  // Built on the first call, which is thread-safe, and kept until the program exits, so references
  // into it stay valid.
  static const std::vector<Song> list = {morning_toast(), teatime_waltz(), crumb_dash(),
                                         skillet_shuffle(), saucepan_polka()};
  return list;
}

const Song* find_track(const std::string& name) {
  // The match is exact and case-sensitive. The pointer belongs to the static list, so the caller
  // must not delete it.
  for (const Song& s : tracks()) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

}  // namespace music
