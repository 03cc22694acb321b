// The sound service: synthesis, the effect pool, the music rules and ducking, on a silent output
// that advances with the tree's frames, and through OpenAL's loopback mixer for levels.
#include "game/sfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/ogg_writer.h"
#include "engine/core/scene_tree.h"
#include "game/game.h"

namespace fs = std::filesystem;
using game::Sfx;

namespace {

// The length is truncated, so 0.1 s at 22050 Hz gives 2205 samples. The phase moves 0.1 rad per
// sample, about 351 Hz at that rate, and the peak of 12000 stays well inside the 16-bit range.
std::vector<int16_t> tone(double seconds, int rate = 22050) {
  std::vector<int16_t> s(size_t(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(12000 * std::sin(0.1 * double(i)));
  return s;
}

// Returns a reference into `effects`, so the caller's vector must outlive it. A name that is not
// found gives the static empty vector, which stays valid after the call.
const std::vector<int16_t>& samples_of(const std::vector<game::SynthEffect>& effects,
                                       const std::string& name) {
  static const std::vector<int16_t> none;
  for (const auto& e : effects)
    if (e.name == name) return e.samples;
  return none;
}

// ---------------------------------------------------------------------------------------------
// Synthesis

TEST(SfxSynthesisTest, EveryEffectHasItsLengthInOrder) {
  struct Expected {
    const char* name;
    size_t samples;
  };
  // Lengths are seconds at 22050 Hz, cut to whole samples: squeak0 is 0.2 s = 4410, and fanfare is
  // 0.71 s = 15655.5, kept as 15655.
  const Expected expected[] = {{"squeak0", 4410},  {"squeak1", 5292}, {"squeak2", 6174},
                               {"squish", 7056},   {"nibble", 3528},  {"poof", 8379},
                               {"whoosh", 2646},   {"clang", 11025},  {"snap", 2646},
                               {"fanfare", 15655}, {"sad", 27342},    {"crumble", 19845},
                               {"pop", 2646}};
  eng::Rng rng;
  std::vector<game::SynthEffect> effects = Sfx::synthesise(rng);
  // The loop indexes `expected` by the effects' count, so a differing count has to end the test
  // here.
  ASSERT_EQ(effects.size(), std::size(expected));
  size_t total = 0;
  for (size_t i = 0; i < effects.size(); ++i) {
    EXPECT_EQ(effects[i].name, expected[i].name);
    EXPECT_EQ(effects[i].samples.size(), expected[i].samples) << expected[i].name;
    total += effects[i].samples.size();
  }
  EXPECT_EQ(total, 116644u);
}

// One triangle note of the arpeggios, written out from its definition.
double arp_note(double f, size_t j) {
  double t = double(j) / 22050;
  double x = t * f;
  // Triangle wave from the fractional part of x: 0 gives 1, 0.25 gives 0 and 0.5 gives -1. A note
  // therefore begins at its crest, not at zero.
  double w = 2 * std::abs(2 * (x - std::floor(x)) - 1) - 1;
  // The 300 * t ramp hides that abrupt start: it is 0 at the first sample and reaches 1 after
  // 1/300 s, about 74 samples, while exp(-6t) decays the note.
  return w * std::exp(-6 * t) * 0.28 * std::min(1.0, 300 * t);
}

TEST(SfxSynthesisTest, ArpeggiosStartEachNoteOnItsSample) {
  struct Arp {
    const char* name;
    std::vector<double> freqs;
    std::vector<size_t> starts;
    size_t note_length;
  };
  // Note starts are truncated one by one: fanfare steps by 0.09 s = 1984.5 samples, giving 1984,
  // 3969 and 5953. Notes last longer than the step, so they overlap and are summed. The last note
  // of sad ends at 10584 + 16758 = 27342, exactly the effect's length.
  const Arp arps[] = {
      {"fanfare", {523.25, 659.25, 783.99, 1046.5}, {0, 1984, 3969, 5953}, 9701},
      {"sad", {392.0, 349.23, 311.13, 261.63}, {0, 3528, 7056, 10584}, 16758},
  };
  eng::Rng rng;
  std::vector<game::SynthEffect> effects = Sfx::synthesise(rng);
  for (const Arp& arp : arps) {
    const std::vector<int16_t>& got = samples_of(effects, arp.name);
    std::vector<double> want(got.size(), 0.0);
    for (size_t k = 0; k < arp.freqs.size(); ++k)
      for (size_t j = 0; j < arp.note_length && arp.starts[k] + j < want.size(); ++j)
        want[arp.starts[k] + j] += arp_note(arp.freqs[k], j);
    // The expected mix goes through the same conversion as the effects, so clamping and truncation
    // match on both sides.
    std::vector<int16_t> want16 = Sfx::_wav(want);
    // Counts samples more than one step apart. A tiny floating-point difference can push
    // truncation to the neighbouring integer, so a difference of 1 is accepted.
    size_t off = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (std::abs(got[i] - want16[i]) > 1) ++off;
    EXPECT_EQ(off, 0u) << arp.name;
  }
}

TEST(SfxSynthesisTest, ClangIsFourDecayingPartials) {
  eng::Rng rng;
  // Held in a named vector because `clang` below refers into it.
  const std::vector<game::SynthEffect> effects = Sfx::synthesise(rng);
  const std::vector<int16_t>& clang = samples_of(effects, "clang");
  // Each pair is a frequency in Hz and its amplitude. The decay rate grows with frequency, 5 + 880
  // / 600 = 6.5 against 5 + 3020 / 600 = 10.0, so the upper partials die away sooner.
  const double partials[4][2] = {{880, 1.0}, {1336, 0.6}, {2211, 0.4}, {3020, 0.25}};
  // The picks cover the silent first sample, the middle of the attack (400 * 20 / 22050 = 0.36),
  // its end (sample 55 gives 0.998), the decay, and the last of the 11025 samples.
  for (size_t i : {size_t(0), size_t(20), size_t(55), size_t(1000), size_t(11024)}) {
    double t = double(i) / 22050, s = 0;
    for (const auto& p : partials)
      s += p[1] * std::sin(6.283185307179586 * p[0] * t) * std::exp(-t * (5 + p[0] / 600));
    EXPECT_NEAR(clang[i], int(0.35 * s * std::min(1.0, 400 * t) * 32000), 1) << i;
  }
}

TEST(SfxSynthesisTest, TwoRunsAreBitIdenticalAndDrawTheStatedNumberOfTimes) {
  eng::Rng a, b;
  std::vector<game::SynthEffect> first = Sfx::synthesise(a), second = Sfx::synthesise(b);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].samples, second[i].samples);
  // squish, nibble (3 × (1 + 661)), poof, whoosh, snap, and crumble's two per sample.
  const int draws = 7056 + 3 * 662 + 8379 + 2646 + 2646 + 2 * 19845;
  eng::Rng reference(Sfx::SYNTH_SEED);
  for (int i = 0; i < draws; ++i) reference.randf();
  // `a` was default-constructed and `reference` explicitly seeded, so an equal next value shows
  // that synthesis leaves the generator where SYNTH_SEED and this number of draws lead. One draw
  // more or less would show here.
  EXPECT_EQ(a.randu32(), reference.randu32());
}

TEST(SfxSynthesisTest, SamplesAreClampedToPlusMinus32000AndTruncated) {
  struct Case {
    double in;
    int16_t out;
  };
  // Scaling is by 32000 and cuts toward zero: 0.99999 becomes 31999.68 and then 31999, where
  // rounding would give 32000, and -0.00001 becomes 0. The 1e9 case needs the clamp before the
  // cast, since converting an out-of-range double to int16_t is undefined.
  const Case cases[] = {{1.5, 32000}, {-1.5, -32000},   {1.0, 32000},       {-1.0, -32000},
                        {0.5, 16000}, {0.99999, 31999}, {-0.99999, -31999}, {-0.00001, 0},
                        {1e9, 32000}, {0.0, 0}};
  std::vector<double> in;
  for (const Case& c : cases) in.push_back(c.in);
  std::vector<int16_t> out = Sfx::_wav(in);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(out[i], cases[i].out) << cases[i].in;
}

// ---------------------------------------------------------------------------------------------
// The service on a silent output

class SfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run in parallel processes out of each other's
    // folders.
    root = fs::temp_directory_path() /
           ("tarvoline_sfx_" + std::to_string(getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root / "assets/audio");
    fs::create_directories(root / "assets/music");
    // The service sees the options through this pointer, so a test can change `profile.sound_on`
    // or `profile.music_on` after start-up and the running service follows.
    services.game = &profile;
  }
  void TearDown() override {
    // The tree owns the service, so it is destroyed before its folder is deleted. `sfx` dangles
    // from here on.
    tree.reset();
    fs::remove_all(root);
  }

  void write_ogg(const std::string& relative, double seconds) {
    // ASSERT_TRUE returns from this helper only, not from the test that called it.
    ASSERT_TRUE(eng::write_ogg_vorbis_file((root / relative).string(), tone(seconds), 22050));
  }
  void write_text(const std::string& relative, const std::string& text) {
    std::ofstream((root / relative).string(), std::ios::binary) << text;
  }
  // Starts the service in a tree, as the application does.
  Sfx& start(std::shared_ptr<eng::AudioDevice> device = eng::AudioDevice::open_silent()) {
    // Replacing the tree destroys the previous service, so a reference from an earlier start()
    // must not be used again. Tests that call this in a loop get a new service, which looks at the
    // asset folders afresh.
    tree = std::make_unique<eng::SceneTree>();
    sfx = tree->root().add<Sfx>(services, device, root.string());
    return *sfx;
  }
  void run(double seconds) {
    // Steps whole frames until at least `seconds` have passed, so the time run may exceed the
    // request by about a frame. Waits in the tests leave a margin for that.
    for (double t = 0; t < seconds; t += 1.0 / 60) tree->step(1.0 / 60);
  }
  size_t playing() const {
    return size_t(std::count_if(sfx->pool.begin(), sfx->pool.end(),
                                [](const auto& p) { return p->playing(); }));
  }
  bool pool_plays(const std::string& name) const {
    // Compares the sound object itself, not a name. `at` throws for a name that was never loaded,
    // so ask only for sounds known to be in `streams`.
    return std::any_of(sfx->pool.begin(), sfx->pool.end(), [&](const auto& p) {
      return p->playing() && p->sound() == sfx->streams.at(name);
    });
  }
  // The track the music player is playing, or "" when it is stopped.
  std::string track() const {
    if (!sfx->music->playing()) return "";
    return fs::path(sfx->music->sound()->path()).filename().string();
  }

  // Members are destroyed in reverse order, so `tree`, and the service in it, goes before the
  // `services` and `profile` it uses.
  fs::path root;
  game::Game profile;
  game::Services services;
  std::unique_ptr<eng::SceneTree> tree;
  Sfx* sfx = nullptr;
};

TEST_F(SfxTest, StartUpLoadsWhatExistsAndSynthesisesTheRest) {
  write_ogg("assets/audio/click.ogg", 0.1);
  write_ogg("assets/audio/wood_1.ogg", 0.1);
  // The file exists but cannot be decoded. It must be left out of `streams` without stopping the
  // start-up.
  write_text("assets/audio/hover.ogg", "not a sound");
  Sfx& s = start();
  EXPECT_EQ(s.process_mode, eng::ProcessMode::ALWAYS);
  EXPECT_EQ(s.pool.size(), 16u);
  EXPECT_EQ(s.music->volume_db(), -9.0);
  // The 13 synthesised effects plus the two files that decode, click and wood_1.
  EXPECT_EQ(s.streams.size(), 13u + 2u);
  EXPECT_TRUE(s.streams.count("click"));
  EXPECT_TRUE(s.streams.count("wood_1"));
  EXPECT_FALSE(s.streams.count("hover"));
  EXPECT_TRUE(s.streams.count("fanfare"));
  EXPECT_EQ(s.music_kind, "");
  EXPECT_FALSE(s.music->playing());  // no music until asked for
  // Nothing drew from the generator between the synthesis and now.
  eng::Rng reference;
  // Synthesis on a second generator reproduces the state start-up should leave behind, so a stray
  // draw while loading files would make the next values differ.
  Sfx::synthesise(reference);
  EXPECT_EQ(s._rng.randu32(), reference.randu32());
  // Playing a name without a sound does nothing.
  s.play("hover");
  s.play("no_such_sound");
  EXPECT_EQ(playing(), 0u);
}

TEST_F(SfxTest, PoolPlaysSixteenDropsTheNextAndFreesAPlayerWhenOneEnds) {
  Sfx& s = start();
  // These fill players 0 to 14 and outlast the test's 0.2 s wait, so only the pop on player 15 can
  // end and free its place.
  for (int i = 0; i < 15; ++i) s.play("sad");  // 1.24 s
  s.play("pop", -4, 1.0);                      // 0.12 s, on the last player
  EXPECT_EQ(playing(), 16u);
  EXPECT_EQ(s.pool[15]->volume_db(), -4.0);
  s.play("clang");
  EXPECT_FALSE(pool_plays("clang"));  // dropped, and nothing was cut short
  EXPECT_EQ(playing(), 16u);
  EXPECT_TRUE(pool_plays("pop"));
  run(0.2);
  EXPECT_EQ(playing(), 15u);
  // The single free player is reused, and it must take the new sound and pitch in place of the
  // pop's.
  s.play("clang", -4, 1.5);
  EXPECT_TRUE(s.pool[15]->playing());
  EXPECT_EQ(s.pool[15]->sound(), s.streams.at("clang"));
  EXPECT_EQ(s.pool[15]->pitch_scale(), 1.5);
}

TEST_F(SfxTest, EffectsPlayOnWhileTheTreeIsPaused) {
  Sfx& s = start();
  // Pausing comes before play, so this checks both that an effect can start during a pause and
  // that it runs to its end.
  tree->set_paused(true);
  s.play("pop");
  EXPECT_EQ(playing(), 1u);
  run(0.2);
  EXPECT_EQ(playing(), 0u);  // the pool advanced through the pause
}

TEST_F(SfxTest, VariationsDrawTheirPitchFromTheServiceGenerator) {
  for (const char* name : {"wood_0", "wood_1", "wood_2"})
    write_ogg(std::string("assets/audio/") + name + ".ogg", 0.2);
  Sfx& s = start();
  // A copy of the generator predicts the service's draws without disturbing them. The calls on it
  // below must keep the service's kinds, ranges and order.
  eng::Rng expected = s._rng;
  s.play_var("whoosh", -8, 0.1);
  // A spread of 0.1 means a pitch between 1 - 0.1 and 1 + 0.1.
  double pitch = expected.randf_range(0.9, 1.1);
  ASSERT_EQ(playing(), 1u);
  EXPECT_DOUBLE_EQ(s.pool[0]->pitch_scale(), pitch);
  EXPECT_EQ(s.pool[0]->volume_db(), -8.0);

  s.thud();
  // The thud draws its sample index first and its pitch second. Swapping the two would change both
  // results.
  int64_t index = expected.randi_range(0, 2);
  double thud_pitch = expected.randf_range(0.8, 0.95);
  ASSERT_EQ(playing(), 2u);
  EXPECT_EQ(s.pool[1]->sound(), s.streams.at("wood_" + std::to_string(index)));
  EXPECT_DOUBLE_EQ(s.pool[1]->pitch_scale(), thud_pitch);
  EXPECT_EQ(s.pool[1]->volume_db(), -2.0);
  EXPECT_EQ(s._rng.randu32(), expected.randu32());
}

TEST_F(SfxTest, SoundOffPlaysNothingButStillDrawsAndLeavesMusicAlone) {
  write_ogg("assets/audio/wood_0.ogg", 0.2);
  write_ogg("assets/music/menu_a.ogg", 1.0);
  Sfx& s = start();
  s.play("pop");  // already playing when sound goes off: plays to its end
  profile.sound_on = false;
  // Copied after the first pop, so it holds the state just before the muted calls.
  eng::Rng expected = s._rng;
  s.play("pop");
  s.play_var("poof", -10, 0.2);
  s.thud();
  EXPECT_EQ(playing(), 1u);
  // The muted calls consume the same draws as audible ones: one pitch for the poof, then an index
  // and a pitch for the thud. The index still spans 0 to 2 though only wood_0 exists. Later random
  // picks, music included, thus don't depend on the sound option.
  expected.randf_range(0.8, 1.2);
  expected.randi_range(0, 2);
  expected.randf_range(0.8, 0.95);
  EXPECT_EQ(s._rng.randu32(), expected.randu32());
  s.set_music("menu");
  EXPECT_EQ(track(), "menu_a.ogg");
}

TEST_F(SfxTest, TracksAreSplitByNameAndOnlyAudioFilesCount) {
  for (const char* name : {"menu_theme.ogg", "theme_menu.ogg", "notes.txt", "beat.mp3",
                           "loop.ogg.packed", "menu_theme.ogg.packed", "menu.wav", "cover.png"})
    write_text(std::string("assets/music/") + name, "x");
  // The files hold no real audio, so start-up has to sort them by name alone, without decoding.
  // "menu" counts only as a prefix, which puts theme_menu.ogg with the game tracks. A ".packed"
  // ending is dropped, and menu_theme.ogg, present in both forms, is listed once.
  Sfx& s = start();
  std::vector<std::string> menu = s.music_tracks["menu"], game = s.music_tracks["game"];
  // Directory order is unspecified, so the list is sorted before comparing. The menu list has a
  // single entry and needs no sorting.
  std::sort(game.begin(), game.end());
  EXPECT_EQ(menu, (std::vector<std::string>{"assets/music/menu_theme.ogg"}));
  EXPECT_EQ(game, (std::vector<std::string>{"assets/music/beat.mp3", "assets/music/loop.ogg",
                                            "assets/music/theme_menu.ogg"}));
}

TEST_F(SfxTest, EachKindFallsBackToAllTracksWhenItHasNone) {
  struct Case {
    std::vector<std::string> files;
    std::string kind;
    std::vector<std::string> may_play;  // empty: silence
  };
  const Case cases[] = {
      {{"menu_a.ogg", "menu_b.ogg"}, "game", {"menu_a.ogg", "menu_b.ogg"}},
      {{"fast.ogg", "faster.ogg"}, "menu", {"fast.ogg", "faster.ogg"}},
      {{"menu_a.ogg", "fast.ogg"}, "menu", {"menu_a.ogg"}},
      {{"menu_a.ogg", "fast.ogg"}, "game", {"fast.ogg"}},
      {{}, "menu", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " from " + std::to_string(c.files.size()) + " files");
    fs::remove_all(root / "assets/music");
    fs::create_directories(root / "assets/music");
    for (const std::string& f : c.files) write_ogg("assets/music/" + f, 0.3);
    Sfx& s = start();
    s.set_music(c.kind);
    // The kind is recorded even when there is nothing to play.
    EXPECT_EQ(s.music_kind, c.kind);
    if (c.may_play.empty()) {
      EXPECT_EQ(track(), "");
      continue;
    }
    // Every track end picks again from the same candidates.
    for (int round = 0; round < 6; ++round) {
      std::string t = track();
      EXPECT_NE(std::find(c.may_play.begin(), c.may_play.end(), t), c.may_play.end()) << t;
      EXPECT_EQ(s.music->volume_db(), -9.0);
      // A looping sound would never end, and the service would never get to pick the next track.
      EXPECT_FALSE(s.music->sound()->loop());
      // Longer than the 0.3 s tracks, so each round passes a track end and the next one sees a new
      // pick.
      run(0.35);
    }
  }
}

TEST_F(SfxTest, ATrackThatFailsToLoadLeavesSilenceUntilAskedAgain) {
  write_text("assets/music/menu_broken.ogg", "not vorbis");
  Sfx& s = start();
  s.set_music("menu");
  EXPECT_EQ(track(), "");
  // The failed load still leaves the kind set, so the call below repeats the same kind. It must
  // try again because nothing is playing, unlike a repeat during playback.
  EXPECT_EQ(s.music_kind, "menu");
  // Now that a good file is there under the same name, asking again picks it.
  write_ogg("assets/music/menu_broken.ogg", 1.0);
  s.set_music("menu");
  EXPECT_EQ(track(), "menu_broken.ogg");
}

TEST_F(SfxTest, SameKindKeepsThePlayingTrack) {
  write_ogg("assets/music/menu_a.ogg", 2.0);
  write_ogg("assets/music/menu_b.ogg", 2.0);
  Sfx& s = start();
  s.set_music("menu");
  auto playing_sound = s.music->sound();
  // Taken after the first pick. The comparison below then shows that the repeated request drew
  // nothing.
  eng::Rng before = s._rng;
  run(0.5);
  s.set_music("menu");
  EXPECT_EQ(s.music->sound(), playing_sound);  // the same track goes on
  EXPECT_EQ(s._rng.randu32(), before.randu32());
  s.music->stop();
  s.set_music("menu");
  EXPECT_TRUE(s.music->playing());
  EXPECT_NE(s.music->sound(), playing_sound);  // a fresh pick
}

TEST_F(SfxTest, MusicOptionStopsAndRestartsAtOnce) {
  write_ogg("assets/music/fast.ogg", 2.0);
  Sfx& s = start();
  s.set_music("game");
  ASSERT_EQ(track(), "fast.ogg");
  profile.music_on = false;
  // Changing the option does nothing by itself here; refresh_music() is what applies it to the
  // player.
  s.refresh_music();
  EXPECT_EQ(track(), "");
  s.set_music("menu");  // music off: the kind changes, nothing plays
  EXPECT_EQ(s.music_kind, "menu");
  EXPECT_EQ(track(), "");
  profile.music_on = true;
  s.refresh_music();
  EXPECT_EQ(track(), "fast.ogg");  // the menu has no tracks of its own
  // There is only one file, so a different sound object after the refresh means the track was
  // loaded and started anew, not left running.
  auto first = s.music->sound();
  s.refresh_music();
  EXPECT_NE(s.music->sound(), first);  // a new pick replaces the playing one
  EXPECT_TRUE(s.music->playing());
}

TEST_F(SfxTest, MusicWithNoKindYetStaysSilent) {
  write_ogg("assets/music/menu_a.ogg", 1.0);
  Sfx& s = start();
  // Music is on and a track exists, but set_music() was never called, so there is no kind to pick
  // for.
  s.refresh_music();
  EXPECT_EQ(track(), "");
}

TEST_F(SfxTest, TheFirstMenuTrackIsTheSameOnEveryLaunch) {
  for (const char* name : {"menu_a.ogg", "menu_b.ogg", "menu_c.ogg", "menu_d.ogg"})
    write_ogg(std::string("assets/music/") + name, 0.3);
  std::vector<std::string> picks;
  for (int launch = 0; launch < 2; ++launch) {
    Sfx& s = start();
    // The pick comes from the service's generator, whose state after synthesis is fixed, so equal
    // files lead to an equal first choice.
    s.set_music("menu");
    picks.push_back(track());
  }
  EXPECT_EQ(picks[0], picks[1]);
  // Without this, two silent launches would also count as equal.
  EXPECT_NE(picks[0], "");
}

TEST_F(SfxTest, DuckMutesTheOutputWithoutStoppingAnything) {
  write_ogg("assets/music/menu_a.ogg", 2.0);
  Sfx& s = start();
  s.set_music("menu");
  s.play("sad");
  s.duck(true);
  EXPECT_TRUE(s.device()->muted());
  // Shorter than both the 1.24 s effect and the 2 s track, so neither can have ended by itself
  // while muted.
  run(0.5);
  EXPECT_TRUE(s.music->playing());
  EXPECT_EQ(playing(), 1u);
  s.duck(false);
  EXPECT_FALSE(s.device()->muted());
  EXPECT_EQ(track(), "menu_a.ogg");
}

// ---------------------------------------------------------------------------------------------
// What reaches the output

double peak(const std::vector<float>& v) {
  // Takes the largest magnitude of either sign; an empty buffer gives 0.
  float p = 0;
  for (float x : v) p = std::max(p, std::abs(x));
  return p;
}

TEST_F(SfxTest, EffectsReachTheMixAtTheirLevelAndDuckingSilencesThem) {
  // One channel at the effects' own rate, so an effect at normal pitch maps sample for sample onto
  // the rendered buffer.
  auto device = eng::AudioDevice::open_loopback(Sfx::RATE, 1);
  if (!device) GTEST_SKIP() << "no OpenAL loopback support";
  Sfx& s = start(device);
  // "pop" peaks at 0.6 of full scale (0.586 once stored as ±32000 of 32768).
  auto render_pop = [&](double db) {
    s.play("pop", db);
    // 2646 samples hold the whole pop. The tree is then stepped by the same 0.12 s, so the service
    // can notice the end before the next pop is played.
    std::vector<float> out(2646);
    device->render(out.data(), out.size());
    tree->step(0.12);
    return out;
  };
  double loud = peak(render_pop(0));
  double quiet = peak(render_pop(-6));
  EXPECT_NEAR(loud, 0.6 * 32000 / 32768, 0.03);
  // A cut of 6 dB scales the amplitude by 10^(-6/20) = 0.501. Using the ratio cancels the pop's
  // own level.
  EXPECT_NEAR(quiet / loud, 0.501, 0.02);

  s.play("sad");
  s.duck(true);
  std::vector<float> ducked(4096);
  device->render(ducked.data(), ducked.size());
  tree->step(0.1);
  // Ducking has to silence the mix itself, while the player underneath is still running, as the
  // next check shows.
  EXPECT_LT(peak(ducked), 1e-4);
  EXPECT_TRUE(pool_plays("sad"));
  s.duck(false);
  std::vector<float> back(4096);
  device->render(back.data(), back.size());
  // The two buffers cover 8192 samples, well short of the 27342 in sad, so the effect is still
  // sounding when the mute is lifted and should be heard without being played again.
  EXPECT_GT(peak(back), 0.1);
}

}  // namespace
