/*
 * Composes a song as a list of timed notes. Composer first draws two themes from the seeded dice,
 * then walks the sections bar by bar, adding melody, bass, chords and drums, and ends with one bar
 * of closing chord. Pitches travel as scale steps relative to the tonic and become semitones, then
 * frequencies; positions travel in beats and become seconds in note(), which appends to the shared
 * output. The parts share one random stream, so an added or removed draw changes what is drawn
 * after it. The list is in order of creation, not sorted by time.
 */
#include "tools/musicgen/composer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tools/audiogen/dsp.h"

namespace music {

// Equal temperament tuned to note 69 at 440 Hz: twelve semitones double the frequency, so 57 gives
// 220 Hz. Fractional notes work too.
double midi_to_freq(double midi) {
  return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Swing can be left out because it moves only positions inside a beat. Sixteen bars of 4 beats at
// 120 bpm give (16 + 1) * 4 * 60 / 120 = 34 seconds.
double song_seconds(const Song& s) {
  int bars = 1;  // the closing chord after the last section
  for (const Section& sec : s.sections) bars += sec.bars;
  return bars * s.beats_per_bar * 60.0 / s.bpm;
}

namespace {

constexpr int MAJOR[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int MIXOLYDIAN[7] = {0, 2, 4, 5, 7, 9, 10};

// The % operator keeps the sign of x, so a plain -3 % 7 would be -3 and index before the scale
// table; here it becomes 4.
int mod7(int x) {
  return ((x % 7) + 7) % 7;
}

// Deterministic choices for the composer.
struct Dice {
  explicit Dice(uint32_t seed) : noise(seed) {}
  double unit() { return 0.5 * (noise.next() + 1.0); }
  // If unit() comes out as exactly 1, the cast yields n, one past the last choice; the min keeps
  // the result at n - 1.
  int below(int n) { return std::min(n - 1, static_cast<int>(unit() * n)); }
  double around(double x, double spread) { return x + spread * noise.next(); }
  dsp::Noise noise;
};

// One bar's rhythm: (onset, length) in beats.
using Rhythm = std::vector<std::pair<double, double>>;

// The tables are static, so the returned references stay valid. Some rhythms start at 0.5 and
// leave the downbeat empty. Three-beat bars have two levels of activity, so there a busy of 2 gets
// the same pool as 1.
const std::vector<Rhythm>& bar_rhythms(int beats, int busy) {
  static const std::vector<Rhythm> calm4 = {
      {{0, 1}, {1, 1}, {2, 2}},
      {{0, 1.5}, {1.5, 0.5}, {2, 2}},
      {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1}, {3, 1}},
      {{0, 2}, {2, 1}, {3, 1}},
      {{0.5, 0.5}, {1, 1}, {2, 1}, {3, 1}},
  };
  static const std::vector<Rhythm> lively4 = {
      {{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 0.5}, {3, 1}},
      {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 0.5}, {2.5, 1.5}},
      {{0, 0.5}, {0.5, 1}, {1.5, 0.5}, {2, 1}, {3, 0.5}, {3.5, 0.5}},
      {{0.5, 0.5}, {1, 0.5}, {1.5, 0.5}, {2, 1}, {3, 1}},
      {{0, 1.5}, {1.5, 0.5}, {2, 0.5}, {2.5, 0.5}, {3, 1}},
  };
  static const std::vector<Rhythm> busy4 = {
      {{0, 0.5}, {0.5, 0.5}, {1, 0.5}, {1.5, 0.5}, {2, 0.5}, {2.5, 0.5}, {3, 1}},
      {{0, 0.25}, {0.25, 0.25}, {0.5, 0.5}, {1, 0.5}, {1.5, 0.5}, {2, 1}, {3, 0.5}, {3.5, 0.5}},
      {{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 0.5}, {3, 0.5}, {3.5, 0.5}},
      {{0, 0.5}, {0.5, 1}, {1.5, 0.5}, {2, 0.5}, {2.5, 0.5}, {3, 1}},
      {{0.5, 0.5}, {1, 0.5}, {1.5, 0.5}, {2, 0.5}, {2.5, 0.5}, {3, 1}},
  };
  static const std::vector<Rhythm> calm3 = {
      {{0, 2}, {2, 1}},
      {{0, 1}, {1, 1}, {2, 1}},
      {{0, 1.5}, {1.5, 0.5}, {2, 1}},
  };
  static const std::vector<Rhythm> lively3 = {
      {{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 1}},
      {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1}},
      {{0, 1.5}, {1.5, 0.5}, {2, 1}},
      {{0, 1}, {1, 1}, {2, 0.5}, {2.5, 0.5}},
  };
  if (beats == 3) return busy == 0 ? calm3 : lively3;
  return busy == 0 ? calm4 : busy == 1 ? lively4 : busy4;
}

// In four-beat bars the last note lasts two or three beats, which gives the resting note of a
// phrase time to settle.
const std::vector<Rhythm>& cadence_rhythms(int beats) {
  static const std::vector<Rhythm> four = {
      {{0, 1}, {1, 1}, {2, 2}}, {{0, 2}, {2, 2}}, {{0, 0.5}, {0.5, 0.5}, {1, 3}}};
  static const std::vector<Rhythm> three = {{{0, 3}}, {{0, 2}, {2, 1}}, {{0, 1}, {1, 2}}};
  return beats == 3 ? three : four;
}

// A bar of melody: a rhythm and the scale steps between its notes.
struct BarMotif {
  Rhythm rhythm;
  std::vector<int> steps;
};

// A theme: the two bars it is built from (with a second answer for its variation), the bar
// that closes the first half of a phrase and the one that closes a whole phrase.
struct Motif {
  BarMotif a, b, b_alt, half_close, close;
};

// Holds the song by reference, so the song must outlive the object. Call run() once per object, as
// it moves the finished list out.
class Composer {
 public:
  explicit Composer(const Song& s) : song_(s), dice_(s.seed) {}

  std::vector<NoteEvent> run() {
    // Must come before the sections, since melody_bar() picks from this list modulo its size. The
    // braces evaluate left to right, which keeps the order of the draws fixed.
    motifs_ = {make_motif(), make_motif()};
    double beat = 0;
    for (const Section& sec : song_.sections) {
      section(sec, beat);
      beat += sec.bars * song_.beats_per_bar;
    }
    closing_chord(beat);
    return std::move(out_);
  }

 private:
  static constexpr int LOW = -3, HIGH = 11, ANCHOR = 4;  // melody range in scale steps

  int beats() const { return song_.beats_per_bar; }

  // Swing delays the off-beat eighth; the rest of the beat stretches or shrinks to match.
  double time_of(double beat) const {
    double whole = std::floor(beat);
    double frac = beat - whole;
    double mid = 0.5 + song_.swing / 6.0;
    double warped = frac < 0.5 ? frac / 0.5 * mid : mid + (frac - 0.5) / 0.5 * (1.0 - mid);
    return (whole + warped) * 60.0 / song_.bpm;
  }

  // Semitones above the tonic of a scale step (negative steps go below it).
  int semis(int step) const {
    const int* scale = song_.mixolydian ? MIXOLYDIAN : MAJOR;
    // Floor rather than integer division, which would round towards zero. Step -3 gives octave -1
    // and degree 4, so -12 + 7 = -5 semitones.
    int octave = static_cast<int>(std::floor(step / 7.0));
    return 12 * octave + scale[mod7(step)];
  }

  // A chord is named by the scale step of its root, and its tones lie 0, 2 and 4 steps above that
  // in any octave. Over chord 3, step 5 belongs (d = 2) and step 4 does not (d = 1).
  bool chord_tone(int step, int chord) const {
    int d = mod7(step - chord);
    return d == 0 || d == 2 || d == 4;
  }

  // Searches outwards and tries upwards first, so ties go up: step 4 over chord 3 becomes 5, not
  // 3. Neighbouring chord tones are at most three steps apart, so a step inside the range finds
  // one before the loop ends.
  int nearest_chord_tone(int step, int chord) const {
    for (int k = 0; k < 4; ++k) {
      if (chord_tone(step + k, chord) && step + k <= HIGH) return step + k;
      if (chord_tone(step - k, chord) && step - k >= LOW) return step - k;
    }
    return step;
  }

  // Tries the root in five octaves and keeps the closest one in range. From step 4 over chord 0
  // the choice is between 0 and 7, and 7 wins by 3 steps to 4.
  int nearest_root(int step, int chord) const {
    int best = chord;
    for (int r = chord - 14; r <= chord + 14; r += 7) {
      if (r >= LOW && r <= HIGH && std::abs(r - step) < std::abs(best - step)) best = r;
    }
    return best;
  }

  int draw_step() {
    // Repeated entries act as weights: six of the fourteen are moves by a single step, so leaps
    // are rarer. The count passed to below() must match the length of this table.
    static const int steps[] = {-3, -2, -1, -1, -1, 0, 1, 1, 1, 2, 2, 3, -2, 4};
    return steps[dice_.below(14)];
  }

  BarMotif make_bar(const Rhythm& r) {
    BarMotif m{r, {}};
    for (size_t i = 0; i < r.size(); ++i) m.steps.push_back(draw_step());
    return m;
  }

  Motif make_motif() {
    const auto& pool = bar_rhythms(beats(), song_.busy);
    const auto& closes = cadence_rhythms(beats());
    int ia = dice_.below(int(pool.size()));
    // The offset runs from 1 to size - 1, so it never comes back round to ia. With five rhythms
    // and ia = 4, a draw of 3 gives (4 + 1 + 3) % 5 = 3. The pool needs at least two entries for
    // this.
    int ib = (ia + 1 + dice_.below(int(pool.size()) - 1)) % int(pool.size());  // not a's
    Motif m;
    m.a = make_bar(pool[ia]);
    m.b = make_bar(pool[ib]);
    // Same rhythm as b with freshly drawn steps, so the variation is recognisable but moves
    // differently.
    m.b_alt = make_bar(pool[ib]);
    m.half_close = make_bar(closes[dice_.below(int(closes.size()))]);
    m.close = make_bar(closes[dice_.below(int(closes.size()))]);
    return m;
  }

  // Takes beats and stores seconds. The jitter is in seconds either way, drawn for each note, so
  // the order of calls matters; main.cpp also hands out its per-note seeds in list order.
  void note(double beat, double len_beats, double freq, double vel, Voice v, double pan,
            double send, double jitter = 0.004) {
    NoteEvent e;
    // Jitter could push a note on beat 0 before the start of the track, hence the floor at zero.
    e.time = std::max(0.0, time_of(beat) + jitter * dice_.noise.next());
    // Measured between two swung times, so the length follows the swing: at a swing of 1, a
    // half-beat note on the beat lasts 2/3 of a beat and one off the beat 1/3.
    e.length = std::max(0.02, time_of(beat + len_beats) - time_of(beat));
    e.freq = freq;
    e.velocity = vel * level_of(v);
    e.voice = v;
    e.pan = pan;
    e.send = send;
    out_.push_back(e);
  }

  // Evens out the instruments' own loudness so the arrangement sets the balance.
  static double level_of(Voice v) {
    switch (v) {
      case Voice::SQUARE_LEAD:
        return 0.55;
      case Voice::CLARINET:
        return 0.7;
      case Voice::ACCORDION:
        return 0.7;
      case Voice::MARIMBA:
        return 1.0;
      case Voice::GLOCK:
        return 0.8;
      case Voice::PLUCK:
        return 1.6;
      case Voice::ORGAN:
        return 0.6;
      case Voice::WHISTLE:
        return 0.8;
      case Voice::UPRIGHT:
        return 0.8;
      case Voice::SYNTH_BASS:
        return 0.75;
      case Voice::TUBA:
        return 0.7;
      case Voice::KICK:
        return 0.8;
      case Voice::SNARE:
        return 0.4;
      case Voice::HAT:
        return 0.16;
      case Voice::OPEN_HAT:
        return 0.12;
      case Voice::CLAP:
        return 0.3;
      case Voice::SHAKER:
        return 0.16;
      case Voice::WOODBLOCK:
        return 0.3;
      case Voice::POT:
        return 0.12;
      case Voice::TAMBOURINE:
        return 0.2;
    }
    // Reached by a voice that has no case above, which then keeps the velocity it was given.
    return 1.0;
  }

  // The chord list repeats when the section is longer: with four chords, bar 6 takes entry 2. An
  // empty list means the tonic throughout and also avoids a modulo by zero.
  int chord_at(const Section& sec, int bar) const {
    return sec.chords.empty() ? 0 : sec.chords[bar % sec.chords.size()];
  }

  void section(const Section& sec, double start) {
    pitch_ = ANCHOR;
    for (int bar = 0; bar < sec.bars; ++bar) {
      double at = start + bar * beats();
      int chord = chord_at(sec, bar);
      // The last bar takes the tonic as its next chord without looking at the following section.
      // After the final section that is indeed the closing chord.
      int next = bar + 1 < sec.bars ? chord_at(sec, bar + 1) : 0;
      if (sec.motif >= 0) melody_bar(sec, bar, at, chord);
      if (sec.bass) bass_bar(at, bar, chord, next);
      if (sec.comp) comp_bar(at, chord, sec.drums == 0 ? 0.8 : 1.0);
      drum_bar(sec.drums, at, bar, bar == 0, bar == sec.bars - 1);
    }
  }

  // Phrases of four bars: the motif, its answer, the motif again over the new chord, and a
  // closing bar that comes to rest on the chord's root at the end of each phrase.
  void melody_bar(const Section& sec, int bar, double at, int chord) {
    const Motif& m = motifs_[sec.motif % motifs_.size()];
    int place = bar % 4;
    // Matters only in the fourth bar of a group. Eight bars run a, b, a, half_close, a, b, a,
    // close; a section of four ends on close at once. One of six stops on b, without a closing
    // bar.
    bool phrase_end = bar == sec.bars - 1 || bar % 8 == 7;
    const BarMotif& part = place == 0 || place == 2 ? m.a
                           : place == 1             ? (sec.vary ? m.b_alt : m.b)
                           : phrase_end             ? m.close
                                                    : m.half_close;
    for (size_t k = 0; k < part.rhythm.size(); ++k) {
      auto [onset, len] = part.rhythm[k];
      int p = pitch_ + part.steps[k];
      // Mirrors the overshoot at the limit: from 11 a step of 4 gives 15, which folds to 7. This
      // comes before the chord snapping below, which expects a step inside the range.
      if (p > HIGH) p = 2 * HIGH - p;  // bounce back into range
      if (p < LOW) p = 2 * LOW - p;
      // Each statement of the motif restarts near the anchor, so the line can't drift from phrase
      // to phrase. The drawn first step is discarded here.
      if (k == 0 && (place == 0 || place == 2)) p = nearest_chord_tone(ANCHOR, chord);
      bool strong = onset == 0 || (beats() == 4 && onset == 2);
      if (strong) p = nearest_chord_tone(p, chord);
      bool last = k + 1 == part.rhythm.size();
      // Runs after the strong-beat snap so that it has the final say on the resting note.
      if (place == 3 && last)
        p = phrase_end ? nearest_root(p, chord) : nearest_chord_tone(p, chord);
      // Stores the adjusted pitch, so the next step, also across the bar line, is counted from the
      // note really played.
      pitch_ = p;
      double vel = dice_.around(strong ? 0.95 : 0.8, 0.05);
      double freq = midi_to_freq(song_.root + semis(p));
      note(at + onset, len * 0.92, freq, vel, song_.lead, 0.0, 0.18);
      if (sec.lead_octave)
        note(at + onset, len * 0.92, freq * 2, vel * 0.6, song_.lead2, -0.3, 0.3);
    }
  }

  // The bass note of a chord: its root in the bass octave, kept within a fifth of the tonic.
  int bass_midi(int chord) const {
    // Degree 4 is 7 semitones up and stays; degree 5 is 9 and drops to -3. This keeps the bass
    // line in one narrow register.
    int s = semis(chord) % 12;
    if (s > 7) s -= 12;
    return song_.root - 24 + s;
  }

  void bass_bar(double at, int bar, int chord, int next) {
    int root = bass_midi(chord);
    // Takes the fifth below when the one above would pass 9 semitones over the low tonic. A root 5
    // semitones up would reach 12, so it uses 5 - 5 = 0, the same note name an octave lower.
    int fifth = root + 7 > song_.root - 24 + 9 ? root - 5 : root + 7;
    Voice v = song_.bass;
    auto play = [&](double beat, double len, int midi, double vel) {
      note(at + beat, len, midi_to_freq(midi), dice_.around(vel, 0.04), v, 0.0, 0.03, 0.002);
    };
    // OOMPAH, BOUNCE and WALK place notes on beat 3 or later and so need four-beat bars. POLKA
    // follows beats(), and WALTZ holds one note for 2.5 beats.
    switch (song_.bass_style) {
      case BassStyle::OOMPAH:
        play(0, 0.9, root, 0.95);
        play(2, 0.9, fifth, 0.85);
        // A pickup a semitone under the next root, leading into it. The chord test comes first, so
        // no draw is spent when the harmony stays.
        if (next != chord && dice_.unit() < 0.6) play(3.5, 0.45, bass_midi(next) - 1, 0.7);
        break;
      case BassStyle::BOUNCE:
        for (int k = 0; k < 8; ++k) {
          int midi = k % 2 ? root + 12 : (k == 4 ? fifth : root);
          play(0.5 * k, 0.4, midi, k % 2 ? 0.65 : 0.9);
        }
        break;
      case BassStyle::WALK: {
        // Differences within the scale give the chord its own colour: in major, chord 0 gets a
        // third of 4 semitones and chord 1 one of 5 - 2 = 3.
        int third = root + (semis(chord + 2) - semis(chord));
        int sixth = root + (semis(chord + 5) - semis(chord));
        int approach = bass_midi(next) + (dice_.unit() < 0.5 ? -1 : 1);
        play(0, 0.9, root, 0.95);
        play(1, 0.9, dice_.unit() < 0.5 ? third : root + 7, 0.8);
        play(2, 0.9, bar % 2 ? sixth : root + 7, 0.85);
        play(3, 0.9, approach, 0.8);
        break;
      }
      case BassStyle::POLKA:
        for (int k = 0; k < beats(); ++k) play(k, 0.45, k % 2 ? fifth : root, k % 2 ? 0.8 : 0.95);
        break;
      case BassStyle::WALTZ:
        play(0, 2.5, bar % 2 ? fifth : root, 0.95);
        break;
    }
  }

  // The chord in close position around the middle of the keyboard, so it moves smoothly.
  std::vector<int> voicing(int chord) const {
    std::vector<int> notes;
    for (int k : {0, 2, 4}) {
      // Folds each tone into the window from root - 10 to root + 2. It spans more than an octave,
      // so the two loops can't undo each other. Chord 0 in major lands on -8, -5, 0 and chord 3 on
      // -7, -3, 0, sharing the top note.
      int midi = song_.root + semis(chord + k);
      while (midi > song_.root + 2) midi -= 12;
      while (midi < song_.root - 10) midi += 12;
      notes.push_back(midi);
    }
    // Folding can reorder the tones, and the arpeggio relies on v[0] being the lowest.
    std::sort(notes.begin(), notes.end());
    return notes;
  }

  void comp_bar(double at, int chord, double level) {
    std::vector<int> v = voicing(chord);
    Voice voice = song_.comp;
    auto chord_hit = [&](double beat, double len, double vel) {
      for (size_t k = 0; k < v.size(); ++k) {
        // The first call arguments are shared, while each chord tone draws its own velocity and,
        // in note(), its own timing, so the tones are slightly spread. Pan runs over 0.15, 0.3 and
        // 0.45.
        note(at + beat, len, midi_to_freq(v[k]), dice_.around(vel * level, 0.04), voice,
             0.3 + 0.15 * (double(k) - 1.0), 0.25, 0.003);
      }
    };
    switch (song_.comp_style) {
      case CompStyle::OFFBEAT:
        for (int k = 0; k < beats(); ++k) chord_hit(k + 0.5, 0.3, k == 0 ? 0.75 : 0.65);
        break;
      case CompStyle::ARPEGGIO: {
        const int order[] = {0, 1, 2, 3, 2, 1, 0, 1};
        for (int k = 0; k < 2 * beats(); ++k) {
          int i = order[k % 8];
          // Index 3 stands for the lowest tone an octave up, since a voicing has only three
          // entries. A three-beat bar uses the first six positions of the order.
          int midi = i == 3 ? v[0] + 12 : v[i];
          note(at + 0.5 * k, 0.45, midi_to_freq(midi), dice_.around(0.7 * level, 0.05), voice,
               k % 2 ? 0.35 : 0.2, 0.25, 0.003);
        }
        break;
      }
      case CompStyle::WALTZ:
        chord_hit(1, 0.6, 0.7);
        chord_hit(2, 0.6, 0.6);
        break;
      case CompStyle::PAD:
        chord_hit(0, beats() * 0.98, 0.5);
        break;
    }
  }

  // Untuned drums leave freq at 0; the woodblock calls pass a pitch.
  void drum(double beat, Voice v, double vel, double pan, double send, double freq = 0) {
    note(beat, 0.1, freq, dice_.around(vel, 0.05), v, pan, send, 0.003);
  }

  void drum_bar(int level, double at, int bar, bool first, bool last) {
    if (level == 0) return;
    if (beats() == 3) {
      waltz_drums(level, at, bar, last);
      return;
    }
    // Only the section's last bar gets a fill, and only from level 2 up. The regular parts on the
    // last beat are then held back so they don't double the snare roll.
    bool fill = last && level >= 2;
    double end = fill ? 3.0 : 4.0;  // a fill takes over the last beat
    if (first && level >= 2) drum(at, Voice::POT, 0.8, 0.45, 0.25);
    switch (level) {
      case 1:
        drum(at, Voice::KICK, 0.55, 0, 0.02);
        drum(at + 2, Voice::KICK, 0.45, 0, 0.02);
        for (int k = 0; k < 8; ++k)
          drum(at + 0.5 * k, Voice::SHAKER, k % 2 ? 0.55 : 0.35, -0.35, 0.1);
        if (bar % 2 == 1) drum(at + 3.5, Voice::WOODBLOCK, 0.5, -0.45, 0.12, 880);
        if (last) drum(at + 3, Voice::WOODBLOCK, 0.5, -0.45, 0.12, 1175);
        break;
      case 2:
        drum(at, Voice::KICK, 0.9, 0, 0.02);
        drum(at + 2, Voice::KICK, 0.8, 0, 0.02);
        if (bar % 2 == 1) drum(at + 2.5, Voice::KICK, 0.6, 0, 0.02);
        drum(at + 1, Voice::SNARE, 0.8, 0.05, 0.15);
        if (!fill) drum(at + 3, Voice::SNARE, 0.8, 0.05, 0.15);
        // Eighth notes up to end: eight in a normal bar, six before a fill.
        for (int k = 0; k < 2 * end; ++k)
          drum(at + 0.5 * k, Voice::HAT, k % 2 ? 0.35 : 0.5, 0.35, 0.05);
        drum(at + 1.5, Voice::TAMBOURINE, 0.4, -0.4, 0.1);
        if (!fill) drum(at + 3.5, Voice::TAMBOURINE, 0.4, -0.4, 0.1);
        break;
      default:
        drum(at, Voice::KICK, 0.95, 0, 0.02);
        drum(at + 1.5, Voice::KICK, 0.6, 0, 0.02);
        drum(at + 2, Voice::KICK, 0.85, 0, 0.02);
        drum(at + 2.5, Voice::KICK, 0.65, 0, 0.02);
        drum(at + 1, Voice::SNARE, 0.9, 0.05, 0.15);
        if (!fill) {
          drum(at + 3, Voice::SNARE, 0.9, 0.05, 0.15);
          drum(at + 3, Voice::CLAP, 0.6, -0.1, 0.2);
          drum(at + 3.75, Voice::SNARE, 0.25, 0.05, 0.1);
          drum(at + 3.5, Voice::OPEN_HAT, 0.5, 0.35, 0.1);
        }
        for (int k = 0; k < 4 * end; ++k) {
          // Sixteenth 14 is beat 3.5. In a fill bar the loop stops at 12 and never gets here.
          if (k == 14) continue;  // the open hat's place
          drum(at + 0.25 * k, Voice::HAT, k % 4 == 0 ? 0.55 : k % 2 ? 0.25 : 0.4, 0.35, 0.05);
        }
        for (int k = 0; k < 2 * end; ++k) {
          if (k % 2) drum(at + 0.5 * k, Voice::SHAKER, 0.35, -0.35, 0.08);
        }
        if (bar % 4 == 2) drum(at + 2.5, Voice::WOODBLOCK, 0.5, -0.45, 0.12, 990);
        break;
    }
    if (fill) {
      // Four sixteenths rising through 0.45, 0.6, 0.75 and 0.9 before the random spread, leading
      // into the next section.
      for (int k = 0; k < 4; ++k)
        drum(at + 3 + 0.25 * k, Voice::SNARE, 0.45 + 0.15 * k, 0.05, 0.15);
      drum(at + 3.5, Voice::KICK, 0.7, 0, 0.02);
    }
  }

  // Levels 2 and up play alike here. There is no snare fill; two falling woodblock notes mark the
  // end of a section instead.
  void waltz_drums(int level, double at, int bar, bool last) {
    drum(at, Voice::KICK, level == 1 ? 0.6 : 0.85, 0, 0.02);
    for (int k = 0; k < 6; ++k) {
      drum(at + 0.5 * k, Voice::SHAKER, k % 2 ? 0.3 : (k == 0 ? 0.3 : 0.45), -0.35, 0.1);
    }
    if (level >= 2) {
      drum(at + 1, Voice::SNARE, 0.35, 0.05, 0.15);
      drum(at + 2, Voice::SNARE, 0.3, 0.05, 0.15);
    }
    if (bar % 4 == 3) drum(at, Voice::TAMBOURINE, 0.45, -0.4, 0.12);
    if (bar % 8 == 0) drum(at, Voice::POT, 0.5, 0.45, 0.25);
    if (last) {
      drum(at + 2, Voice::WOODBLOCK, 0.5, -0.45, 0.12, 1175);
      drum(at + 2.5, Voice::WOODBLOCK, 0.55, -0.45, 0.12, 880);
    }
  }

  // The tonic held by everyone, with the pot lid: the song ends at rest, so the next track
  // (or this one again) can start cleanly after it.
  void closing_chord(double at) {
    double len = beats() - 0.5;
    for (int midi : voicing(0)) note(at, len, midi_to_freq(midi), 0.7, song_.comp, 0.3, 0.3);
    note(at, len, midi_to_freq(song_.root), 0.9, song_.lead, 0, 0.2);
    note(at, len, midi_to_freq(bass_midi(0)), 0.95, song_.bass, 0, 0.03);
    drum(at, Voice::KICK, 0.9, 0, 0.02);
    drum(at, Voice::POT, 0.7, 0.45, 0.3);
  }

  const Song& song_;
  Dice dice_;
  std::vector<Motif> motifs_;
  std::vector<NoteEvent> out_;
  // The last melody note as a scale step, carried from bar to bar and reset at the start of each
  // section.
  int pitch_ = ANCHOR;
};

}  // namespace

// The temporary Composer lives only for this call, so its reference to the song stays valid.
std::vector<NoteEvent> compose(const Song& song) {
  return Composer(song).run();
}

}  // namespace music
