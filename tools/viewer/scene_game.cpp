// The whole game, played by a small automatic player through the window's own input path:
// the attract mode, a wave slammed clear, the cards and a mousetrap, a lost cheese, a revive, a
// second loss and the way back to the menu. The profile stays in memory.
#include <cmath>
#include <memory>

#include "engine/app/app.h"
#include "engine/audio/audio_device.h"
#include "engine/core/task.h"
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
#include "tools/viewer/viewer_scene.h"

namespace {

using GS = game::Main::GS;

struct GameStage {
  game::Game game;
  game::Services services;
  game::OfflineNet net;
  game::Ads ads;
  game::Main* main = nullptr;
  bool autoplay = false;  // clicks on the mice as they land
};

std::unique_ptr<GameStage> g_game;

void build(viewer::ViewerContext& ctx) {
  ctx.default_lighting = false;
  ctx.camera->current = false;
  g_game = std::make_unique<GameStage>();
  GameStage& s = *g_game;
  game::GameStart start;
  start.args = {"--autotest", "--lang=" + ctx.lang};  // an empty profile, kept in memory
  s.game.start(start);
  s.services.game = &s.game;
  s.services.sfx = ctx.root->add<game::Sfx>(s.services, eng::AudioDevice::open_silent());
  s.services.net = &s.net;
  s.services.ads = &s.ads;
  s.main = ctx.root->add<game::Main>(s.services);
  if (!s.main->start()) {
    std::fprintf(stderr, "%s\n", s.main->start_error.c_str());
    if (ctx.app) ctx.app->quit(1);
    return;
  }
  s.main->world()->camera->current = true;
  if (ctx.app) ctx.app->add_layer(s.main->hud());
}

// Clicks, through the window, on the landed mouse nearest the cheese.
void click_a_mouse(viewer::ViewerContext& ctx) {
  game::Main& m = *g_game->main;
  game::Mouse* target = nullptr;
  double best = 1e9;
  for (game::Mouse* mouse : m.alive_mice()) {
    if (mouse->state == game::Mouse::S::HOP) continue;
    double d = mouse->position().length();
    if (d < best) best = d, target = mouse;
  }
  if (!target) return;
  eng::Vec3 aim = target->position() + target->fwd() * (target->speed * 0.07);
  eng::Vec2 p = m.world()->camera->unproject_position(aim);
  ctx.app->inject(eng::InputEvent::motion(p));
  ctx.app->inject(eng::InputEvent::click(p));
  ctx.app->inject(eng::InputEvent::release(p));
}

eng::Task wait_playing(viewer::ViewerContext& ctx, double seconds, bool clicking) {
  for (double t = 0; t < seconds; t += 0.2) {
    if (clicking) click_a_mouse(ctx);
    co_await eng::wait_seconds(0.2);
  }
}

eng::Task script(viewer::ViewerContext& ctx) {
  if (!g_game || !g_game->main) co_return;
  game::Main& m = *g_game->main;
  // The scene drives the flow by its private steps, through the way in the tour uses.
  game::MainProbe probe(m);
  co_await eng::wait_seconds(4.0);
  co_await viewer::snap(ctx, "menu_attract");

  m.hud()->play_btn->pressed.emit();
  co_await eng::wait_seconds(0.5);
  co_await viewer::snap(ctx, "wave1_banner");
  // A first run: the hint stands over the first mouse to land, until one is squashed.
  for (int i = 0; i < 60 && m.hud()->first_hint && !m.hud()->first_hint->visible; ++i)
    co_await eng::wait_seconds(0.05);
  co_await eng::wait_seconds(0.6);
  co_await viewer::snap(ctx, "first_hint");

  // Three mice under one slam: their points and the combo word, each readable.
  eng::Vec3 spot{1.6, 0, 1.2};
  const eng::Vec3 offsets[] = {{0, 0, 0}, {0.25, 0, 0.1}, {-0.15, 0, 0.22}};
  for (const eng::Vec3& o : offsets) {
    game::Mouse* mouse = probe.waves().spawn(game::Kind::GREY, 0.0);
    mouse->state = game::Mouse::S::RUN;
    mouse->speed = 0;  // stays under the slipper
    mouse->set_position(spot + o);
  }
  eng::Vec2 at = m.world()->camera->unproject_position(spot);
  co_await eng::wait_seconds(0.5);  // the slipper is ready again
  ctx.app->inject(eng::InputEvent::motion(at));
  ctx.app->inject(eng::InputEvent::click(at));
  ctx.app->inject(eng::InputEvent::release(at));
  co_await eng::wait_seconds(0.35);
  co_await viewer::snap(ctx, "combo_texts");
  for (int i = 0; i < 200 && probe.stage().gs == GS::PLAY; ++i)
    co_await wait_playing(ctx, 0.2, true);
  co_await viewer::snap(ctx, "wave1_cleared");
  co_await eng::wait_seconds(1.9);
  co_await viewer::snap(ctx, "cards");

  // The mousetrap card when offered, else the first.
  std::vector<eng::Button*> cards = m.hud()->card_buttons();
  if (!cards.empty()) cards[0]->pressed.emit();
  if (probe.stage().gs == GS::CARDS) probe.upgrades().on_upgrade(game::Upgrade::TRAP);
  if (probe.upgrades().traps.empty()) {
    probe.stage().gs = GS::CARDS;
    probe.upgrades().on_upgrade(game::Upgrade::TRAP);
  }
  co_await wait_playing(ctx, 6.0, true);
  co_await viewer::snap(ctx, "wave_with_trap");

  // Let the mice eat a cheese that is nearly gone, from wave 3 on.
  if (probe.run().wave < 3) probe.waves().start_wave(3);
  m.world()->cheese->hp = 12;
  for (int i = 0; i < 300 && probe.stage().gs != GS::OVER; ++i) co_await eng::wait_seconds(0.2);
  co_await eng::wait_seconds(2.2);
  co_await viewer::snap(ctx, "game_over");

  if (m.hud()->revive_btn) m.hud()->revive_btn->pressed.emit();
  co_await eng::wait_seconds(1.0);
  co_await viewer::snap(ctx, "revived");
  co_await wait_playing(ctx, 4.0, true);
  co_await viewer::snap(ctx, "revived_playing");

  m.world()->cheese->hp = 6;
  for (int i = 0; i < 300 && probe.stage().gs != GS::OVER; ++i) co_await eng::wait_seconds(0.2);
  co_await eng::wait_seconds(2.2);
  co_await viewer::snap(ctx, "second_game_over");

  m.hud()->menu_pressed.emit();
  co_await eng::wait_seconds(2.0);
  co_await viewer::snap(ctx, "back_to_menu");
}

}  // namespace

VIEWER_SCENE("game", build, script);
