// The game's entry point: the four services in their order (Game, Sfx, Net, Ads), the window,
// then the main scene, and the loop until the window closes. Score requests still in flight
// when the loop ends complete (as failures) while the scene is still there.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/page_state.h"
#include "engine/core/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/net/curl_http.h"
#include "engine/net/http_pump.h"
#include "game/ads.h"
#include "game/autotest.h"
#include "game/autotest_access.h"
#include "game/command_line.h"
#include "game/essentials.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/main.h"
#include "game/net.h"
#include "game/sfx.h"

namespace {

// The game reads assets/ and shaders/ from its project folder: the working folder when it holds
// them, else the source folder it was built from.
std::string project_folder() {
  if (access("assets/levels/kitchen_layout.json", R_OK) == 0) return ".";
  return TARVOLINE_DEFAULT_DIR;
}

// The platform's name as the score service and the advertising layer know it.
const char* platform_name() {
#if defined(__EMSCRIPTEN__)
  return "Web";
#elif defined(__ANDROID__)
  return "Android";
#elif defined(__APPLE__)
  return "macOS";
#elif defined(_WIN32)
  return "Windows";
#else
  return "Linux";
#endif
}

// The page's read-only view: the flow, the run, the sound and the window, as one JSON object.
std::string page_state(const game::TourAccess& view, const game::Sfx& sfx, const eng::App& app) {
  static const char* const STAGES[] = {"MENU", "PLAY", "CARDS", "OVER"};
  const eng::Viewport& vp = app.viewport();
  const auto& device = sfx.device();
  eng::Json j = {
      {"gs", STAGES[int(view.gs())]},
      {"wave", view.wave()},
      {"paused", view.paused()},
      {"slams", view.slams()},
      {"sound",
       {{"output", device && device->output_running() ? "running" : "held"},
        {"effects", view.game().sound_on},
        {"music", view.game().music_on},
        {"track", sfx.music->playing() && sfx.music->sound() ? sfx.music->sound()->path()
                                                             : sfx.music_waiting},
        {"track_state", sfx.music_state()}}},
      {"window", {{"width", vp.width}, {"height", vp.height}, {"ratio", vp.content_scale}}},
  };
  return j.dump();
}

eng::AppConfig window_config(const game::Game& game) {
  eng::AppConfig cfg;
  cfg.title = "TARVOLINE";
  if (game.flag("portrait")) std::swap(cfg.width, cfg.height);
  cfg.fullscreen = game.flag("fullscreen");
  std::string size = game.arg_text("size");
  if (!size.empty() && !eng::parse_size(size, cfg.width, cfg.height))
    std::fprintf(stderr, "tarvoline: ignoring --size=%s (expected WxH)\n", size.c_str());
  return cfg;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Answered before anything else: no window, no profile, no sound.
  std::string early = game::early_request(game::parse_args(args));
  if (early == "help") {
    std::fputs(game::help_text().c_str(), stdout);
    return 0;
  }
  if (early == "version") {
    std::printf("tarvoline %s\n", game::Game().version().c_str());
    return 0;
  }

  std::string root = project_folder();
  if (chdir(root.c_str()) != 0) {
    std::fprintf(stderr, "tarvoline: cannot enter the project folder %s\n", root.c_str());
    return 1;
  }
  eng::set_project_dir(".");

  if (std::string missing = game::missing_essential(); !missing.empty()) {
    std::fprintf(stderr, "tarvoline: %s\n", missing.c_str());
    return 1;
  }

  // Start-up's steps in milliseconds, logged with --dbg (the browser's start-up is measured so).
  auto lap_start = std::chrono::steady_clock::now();
  auto lap_ms = [&lap_start] {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - lap_start).count();
    lap_start = now;
    return ms;
  };

  game::Game game;
  game::GameStart start;
  start.args = args;
  game.start(start);

  eng::App app;
  if (!app.open(window_config(game))) {
    std::fprintf(stderr, "tarvoline: cannot open a window (is a display set?)\n");
    return 1;
  }

  // --quality=low|medium|high fixes the level of detail; by default (auto) it adapts to the
  // machine. --dbg logs its changes (and the rest of the engine's diagnostics).
  if (game.flag("dbg") && eng::log_threshold() > eng::LogLevel::INFO)
    eng::set_log_threshold(eng::LogLevel::INFO);
  if (eng::Renderer* renderer = app.renderer()) {
    eng::QualityController& quality = renderer->quality();
    bool automatic = true;
    eng::QualityLevel level = eng::QualityLevel::HIGH;
    std::string q = game.arg_text("quality");
    if (!q.empty() && !eng::parse_quality(q, automatic, level))
      std::fprintf(stderr, "tarvoline: ignoring --quality=%s (low, medium, high or auto)\n",
                   q.c_str());
    if (automatic)
      quality.set_auto();
    else
      quality.force(level);
  }

  const double window_ms = lap_ms();
  game::Services services;
  services.game = &game;
  auto* sfx = app.tree().root().add<game::Sfx>(services);
  services.sfx = sfx;
  const double effects_ms = lap_ms();
  eng::CurlHttp http;
  app.tree().root().add<eng::HttpPump>(http);
  game::NetSetup net_setup;
  net_setup.os = platform_name();
  net_setup.web = net_setup.os == "Web";  // the page's fetch decodes gzip itself
  // In a browser the service is the page's own origin unless the "api" option says otherwise.
  if (std::string origin = eng::page_origin(); !origin.empty()) net_setup.api = origin;
  game::OnlineNet net(game, http, net_setup);
  services.net = &net;
  // The desktop has no rewarded-video plugin: the revive is free.
  game::AdsSetup ads_setup;
  ads_setup.platform = platform_name();
  ads_setup.autotest = game.flag("autotest");
  ads_setup.tree = &app.tree();
  ads_setup.duck = [sfx](bool on) { sfx->duck(on); };
  game::Ads ads(ads_setup);
  services.ads = &ads;
  net.start();

  auto* main_scene = app.tree().root().add<game::Main>(services);
  game::WindowTourHost tour_host(app);
  main_scene->make_tour = [&tour_host](game::Main& m) {
    return game::Autotest::make(m, tour_host);
  };
  if (!main_scene->start()) {
    std::fprintf(stderr, "tarvoline: %s\n", main_scene->start_error.c_str());
    return 1;
  }
  app.add_layer(main_scene->hud());
  eng::log_info("startup", "profile and window %.1f ms, sound and effects %.1f ms, scene %.1f ms",
                window_ms, effects_ms, lap_ms());
  // What the hosting page may read of the game (a browser's tests); nothing on the desktop.
  game::TourAccess page_view(*main_scene);
  eng::publish_page_state([&] { return page_state(page_view, *sfx, app); });
  // Above the interface, so the tour's screenshots hold the whole frame.
  if (game.flag("autotest") || game.flag("tour")) app.add_layer(&tour_host);
  // A close request reaches the main scene first (it saves the run), then the loop ends.
  int code = app.run();
  net.close();
  return code;
}
