#pragma once
// The self-check tour on a headless game: the real kitchen (no dressing), mice, slipper and
// interface, an in-memory profile, the offline score service, no sound, and a stand-in for the
// window that counts every stepped frame as drawn and saves each asked capture as a tiny PNG.
// The tour's standard output and error go to files the test reads; its folder is the test's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/rng.h"
#include "engine/core/scene_tree.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/png.h"
#include "game/ads.h"
#include "game/autotest.h"
#include "game/game.h"
#include "game/main.h"
#include "game/net.h"
#include "game/world.h"

namespace tour_test {

// Frames stepped count as drawn (unless `drawing` is off); real time runs 1/60 s per frame.
class StandInHost : public game::TourHost {
 public:
  struct Captured {
    std::string path;
    uint64_t frame;  // the tree's frame it was taken at the end of
  };

  uint64_t frames_drawn() const override { return drawn; }
  void capture(const std::string& path, game::CaptureDone done) override {
    pending.push_back({path, std::move(done)});
  }
  double fps() const override { return 60; }
  double real_seconds() const override { return real; }
  void quit(int code) override { quit_code = code; }

  // Called after each stepped frame, as the window draws after each step.
  void frame_done(uint64_t frame) {
    real += 1.0 / 60;
    if (!drawing) return;
    ++drawn;
    auto due = std::move(pending);
    pending.clear();
    for (auto& p : due) {
      bool ok = !fail_writes && eng::write_png(p.path, 2, 2, std::vector<uint8_t>(16, 200));
      if (ok) captured.push_back({p.path, frame});
      p.done(ok, ok ? "" : "the disk is full");
    }
  }

  bool drawing = true;
  bool fail_writes = false;
  uint64_t drawn = 0;
  double real = 0;
  std::optional<int> quit_code;
  std::vector<Captured> captured;

 private:
  struct Pending {
    std::string path;
    game::CaptureDone done;
  };
  std::vector<Pending> pending;
};

// Reads a whole text file as lines.
inline std::vector<std::string> file_lines(const std::string& path) {
  std::vector<std::string> out;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return out;
  std::string line;
  for (int c; (c = std::fgetc(f)) != EOF;) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += char(c);
    }
  }
  if (!line.empty()) out.push_back(line);
  std::fclose(f);
  return out;
}

struct TourOptions {
  std::vector<std::string> args = {"--autotest"};
  uint64_t seed = 1;
  // The game the tour drives (a test may hand it a faulty one).
  std::function<std::unique_ptr<game::TourAccess>(game::Main&)> access;
  // A script in place of the options' one.
  std::function<eng::Task(game::Autotest&)> script;
  // Runs before the tour folder is used (to leave files there).
  std::function<void(const std::string& dir)> prepare;
};

class TourRig {
 public:
  static constexpr double DT = 1.0 / 60;

  explicit TourRig(TourOptions o = {}) : options_(std::move(o)) {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = testing::TempDir() + "/tour_" + std::to_string(getpid()) + "_" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (options_.prepare) options_.prepare(dir);
    out_path = dir + "/stdout.txt";
    err_path = dir + "/stderr.txt";
    out_ = std::fopen(out_path.c_str(), "w");
    err_ = std::fopen(err_path.c_str(), "w");

    eng::Rng::fix_seeds(options_.seed);
    game::GameStart start;
    start.args = options_.args;
    start.save_path = dir + "/profile.cfg";
    game.start(start);
    services.game = &game;
    services.net = &net;
    services.ads = &ads;
    main = tree.root().add<game::Main>(services);
    main->dress = false;
    main->local_hour = [] { return 12; };
    main->dbg_out = out_;
    main->make_tour = [this](game::Main& m) {
      game::TourSetup s;
      s.out_dir = dir + "/renders/game";
      s.log_path = dir + "/autotest.log";
      s.out = out_;
      s.err = err_;
      s.script = options_.script;
      auto access = options_.access ? options_.access(m) : std::make_unique<game::TourAccess>(m);
      auto t = std::make_unique<game::Autotest>(std::move(access), host, s);
      tour = t.get();
      return t;
    };
    bool ok = main->start();
    EXPECT_TRUE(ok) << main->start_error;
    main->world()->camera->set_viewport_size({1280, 720});
    main->world()->fit_camera();
  }
  ~TourRig() {
    if (out_) std::fclose(out_);
    if (err_) std::fclose(err_);
    eng::Rng::fix_seeds(std::nullopt);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  TourRig(const TourRig&) = delete;
  TourRig& operator=(const TourRig&) = delete;

  void step() {
    uint64_t f = tree.frame();
    tree.step(DT);
    if (each_frame) each_frame();
    host.frame_done(f);
  }
  // Steps until the tour ends the program; false when it has not after max_seconds.
  bool run(double max_seconds = 600) {
    for (double t = 0; t < max_seconds && !host.quit_code; t += DT) step();
    std::fflush(out_);
    std::fflush(err_);
    return host.quit_code.has_value();
  }

  std::vector<std::string> out_lines() {
    std::fflush(out_);
    return file_lines(out_path);
  }
  std::vector<std::string> err_lines() {
    std::fflush(err_);
    return file_lines(err_path);
  }
  std::vector<std::string> log_file() const { return file_lines(dir + "/autotest.log"); }
  // The lines of standard output that hold text.
  std::vector<std::string> out_matching(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& l : out_lines())
      if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
  }

  std::string dir, out_path, err_path;
  eng::SceneTree tree;
  game::Game game;
  game::OfflineNet net;
  game::Ads ads;
  game::Services services;
  game::Main* main = nullptr;
  game::Autotest* tour = nullptr;
  StandInHost host;
  // Runs after each step, before the frame counts as drawn (a test's interference).
  std::function<void()> each_frame;

 private:
  TourOptions options_;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};

}  // namespace tour_test
