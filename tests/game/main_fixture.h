#pragma once
// The whole game flow, headless: the real kitchen (no dressing), effects, mice, slipper and
// interface, an in-memory profile, the sound service on a silent output, and fakes of the
// score service and the rewarded revive that hold their completions until the test fires them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/rng.h"
#include "engine/core/scene_tree.h"
#include "engine/gfx/camera.h"
#include "game/ads.h"
#include "game/cheese.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/main.h"
#include "game/main_probe.h"
#include "game/mouse.h"
#include "game/net.h"
#include "game/sfx.h"
#include "game/slipper.h"
#include "tests/io/temp_dir.h"

namespace main_test {

// Holds every completion; the test answers them.
class HeldNet : public game::Net {
 public:
  std::string api() const override { return "test"; }
  void hello() override {}
  void submit(const game::ScoreEntry& e, game::NetCallback cb) override {
    entries.push_back(e);
    held.push_back(std::move(cb));
  }
  void top(const std::string&, game::NetCallback cb) override { held.push_back(std::move(cb)); }
  void rename(const std::string&, game::NetCallback cb) override { held.push_back(std::move(cb)); }
  void sync_ach(game::NetCallback cb) override { held.push_back(std::move(cb)); }

  // Answers the newest held completion.
  void answer_last(bool ok, const eng::Json& data) {
    auto cb = held.back();
    held.pop_back();
    if (cb) cb(ok, data);
  }
  std::vector<game::ScoreEntry> entries;
  std::vector<game::NetCallback> held;
};

// An advertisement that is always there and keeps its reward until the test grants it.
class HeldAds : public game::Ads {
 public:
  bool available() const override { return true; }
  void show_for_reward(std::function<void()> cb) override { reward = std::move(cb); }
  bool is_busy() const override { return bool(reward) || busy; }
  void grant() {
    auto cb = std::move(reward);
    reward = nullptr;
    if (cb) cb();
  }
  std::function<void()> reward;
  bool busy = false;
};

struct Flow {
  static constexpr double DT = 1.0 / 60;

  eng::SceneTree tree;
  game::Game game;
  game::Sfx* sfx = nullptr;
  HeldNet net;
  game::Ads free_ads;
  HeldAds ad_ads;
  game::Services services;  // the sound service keeps a reference
  game::Main* main = nullptr;
  int hour = 12;
  std::string dbg_text;

  // with_ads: the rewarded-video advertisement is available. args: command-line options.
  // keep_profile: read the profile an earlier Flow of this test left (a restart).
  explicit Flow(bool with_ads = false, std::vector<std::string> args = {},
                bool keep_profile = false) {
    eng::Rng::fix_seeds(3);
    if (!keep_profile) forget_profile();
    game::GameStart start;
    start.args = std::move(args);
    // A profile of the test's own, never the player's.
    start.save_path = save_path();
    game.start(start);
    services.game = &game;
    sfx = tree.root().add<game::Sfx>(services, eng::AudioDevice::open_silent());
    services.sfx = sfx;
    services.net = &net;
    services.ads = with_ads ? static_cast<game::Ads*>(&ad_ads) : &free_ads;
    main = tree.root().add<game::Main>(services);
    main->dress = false;
    main->local_hour = [this] { return hour; };
    dbg_file_ = std::tmpfile();
    main->dbg_out = dbg_file_;
    bool ok = main->start();
    EXPECT_TRUE(ok) << main->start_error;
    camera()->set_viewport_size({1280, 720});
    main->world()->fit_camera();
  }
  ~Flow() {
    if (dbg_file_) std::fclose(dbg_file_);
    eng::Rng::fix_seeds(std::nullopt);
  }
  Flow(const Flow&) = delete;

  static std::string save_path() { return test_io::process_temp_dir() + "/main_profile.cfg"; }
  static void forget_profile() { std::remove(save_path().c_str()); }

  // The flow's insides, as the self-check tour sees them.
  game::MainProbe probe() const { return game::MainProbe(*main); }
  eng::Camera* camera() const { return main->world()->camera; }
  game::Cheese* cheese() const { return main->world()->cheese; }
  game::Hud* hud() const { return main->hud(); }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) tree.step(DT);
  }
  void run(double seconds) { step(int(std::lround(seconds / DT))); }
  template <class Pred>
  bool run_until(Pred pred, double max_seconds) {
    for (double t = 0; t < max_seconds; t += DT) {
      if (pred()) return true;
      step();
    }
    return pred();
  }

  // The screen point of a table point, for clicking on it.
  eng::Vec2 screen_of(eng::Vec3 p) const { return camera()->unproject_position(p); }
  void click_at(eng::Vec3 p) { main->click(screen_of(p)); }

  // A mouse of kind standing on the table at p, running (past its hop).
  game::Mouse* mouse_at(game::Kind kind, eng::Vec3 p) {
    game::Mouse* m = probe().waves().spawn(kind, 0.0);
    m->state = game::Mouse::S::RUN;
    m->set_position({p.x, 0.0, p.z});
    m->speed = 0;  // stays put for the slam
    return m;
  }

  // Pitches of the pool's players now playing the named effect.
  std::vector<double> playing(const std::string& name) const {
    std::vector<double> out;
    auto it = sfx->streams.find(name);
    if (it == sfx->streams.end()) return out;
    for (const auto& p : sfx->pool)
      if (p->playing() && p->sound() == it->second) out.push_back(p->pitch_scale());
    return out;
  }

  std::string dbg_output() {
    std::fflush(dbg_file_);
    std::rewind(dbg_file_);
    std::string s;
    char buf[256];
    while (std::fgets(buf, sizeof buf, dbg_file_)) s += buf;
    return s;
  }

  // Runs the current wave's mice out and kills every mouse as it lands, until the wave clears.
  bool clear_wave(double max_seconds = 60) {
    return run_until(
        [this] {
          for (game::Mouse* m : main->alive_mice())
            if (m->state != game::Mouse::S::HOP) m->trap_kill();
          return probe().stage().gs != game::Main::GS::PLAY;
        },
        max_seconds);
  }

 private:
  std::FILE* dbg_file_ = nullptr;
};

}  // namespace main_test
