#pragma once
// The interface layer in a headless tree with an in-memory profile, a sound service on a silent
// output whose button sounds are short tones (so what played can be read off its players), and
// the offline score service.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_device.h"
#include "engine/audio/ogg_writer.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/ads.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/net.h"
#include "game/sfx.h"
#include "tests/io/temp_dir.h"

namespace game::hud_test {

// A folder with assets/audio holding the interface's sounds, made once per process.
inline const std::string& hud_sound_root() {
  static const std::string root = [] {
    namespace fs = std::filesystem;
    fs::path r = fs::path(test_io::process_temp_dir()) / "hud";
    fs::create_directories(r / "assets/audio");
    fs::create_directories(r / "assets/music");
    std::vector<int16_t> tone(22050 / 2, 8000);
    eng::write_ogg_vorbis_file((r / "assets/music/menu_tune.ogg").string(),
                               std::vector<int16_t>(22050 * 4, 4000), 22050);
    for (const char* n : {"hover", "click", "confirm", "back", "toggle", "unlock"})
      eng::write_ogg_vorbis_file((r / "assets/audio" / (std::string(n) + ".ogg")).string(), tone,
                                 22050);
    return r.string();
  }();
  return root;
}

// An advertisement service that reports a plugin.
class AdsWithPlugin : public Ads {
 public:
  bool available() const override { return true; }
};

struct Played {
  std::string name;
  double db = 0;
  bool operator==(const Played&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Played& p) {
  return o << p.name << " @" << p.db << " dB";
}

// Visible controls under c (c included), depth first.
inline void visible_controls(eng::Control* c, std::vector<eng::Control*>& out) {
  if (!c->visible || c->is_queued_for_removal()) return;
  out.push_back(c);
  c->for_each_child_control([&](eng::Control* k) { visible_controls(k, out); });
}
// Texts of the visible labels under c, in order.
inline std::vector<std::string> label_texts(eng::Control* c) {
  std::vector<eng::Control*> all;
  visible_controls(c, all);
  std::vector<std::string> out;
  for (auto* k : all)
    if (auto* l = dynamic_cast<eng::Label*>(k)) out.push_back(l->text);
  return out;
}
template <class T>
std::vector<T*> visible_of(eng::Control* c) {
  std::vector<eng::Control*> all;
  visible_controls(c, all);
  std::vector<T*> out;
  for (auto* k : all)
    if (auto* t = dynamic_cast<T*>(k)) out.push_back(t);
  return out;
}

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.game = &profile;
    services.net = &net;
    services.ads = &ads;
  }
  void TearDown() override {
    tree.reset();
    if (!save_file.empty()) std::filesystem::remove(save_file);
  }

  // Builds the layer in a fresh tree for a window of this size.
  Hud& start(double w = 1280, double h = 720) {
    tree = std::make_unique<eng::SceneTree>();
    sfx = tree->root().add<Sfx>(services, eng::AudioDevice::open_silent(), hud_sound_root());
    services.sfx = sfx;
    hud = tree->root().add<Hud>(services);
    hud->set_viewport({w, h, 1});
    step();
    return *hud;
  }
  void step(double dt = 1.0 / 60) {
    tree->step(dt);
    hud->layout();
  }
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) step(1.0 / 60);
  }

  // A click at a window point; true when the interface took it.
  bool click_at(eng::Vec2 p) {
    bool a = hud->input(eng::InputEvent::click(p));
    bool b = hud->input(eng::InputEvent::release(p));
    EXPECT_EQ(a, b) << "press and release went different ways";
    return a;
  }
  static eng::Vec2 center_of(const eng::Control* c) {
    return c->global_transform().apply(c->size * 0.5);
  }
  bool click(const eng::Control* c) {
    hud->layout();
    return click_at(center_of(c));
  }
  // Moves the pointer onto the control, then clicks it.
  bool press(const eng::Control* c) {
    hud->layout();
    hud->input(eng::InputEvent::motion(center_of(c)));
    return click_at(center_of(c));
  }

  // The sounds playing now, by name and volume.
  std::vector<Played> playing() const {
    std::vector<Played> out;
    for (const auto& p : sfx->pool) {
      if (!p->playing()) continue;
      for (const auto& [name, s] : sfx->streams)
        if (s == p->sound()) out.push_back({name, p->volume_db()});
    }
    return out;
  }
  void hush() {
    for (auto& p : sfx->pool) p->stop();
  }
  // The profile writes to a file of this test's own.
  void use_save_file() {
    save_file = test_io::process_temp_dir() + "/hud_profile.cfg";
    profile.save_path = save_file;
  }

  Game profile;
  OfflineNet net;
  Ads ads;
  Services services;
  std::unique_ptr<eng::SceneTree> tree;
  Sfx* sfx = nullptr;
  Hud* hud = nullptr;
  std::string save_file;
};

}  // namespace game::hud_test
