// The interface layer over the kitchen, one scene per screen: hud-play, hud-menu,
// hud-menu-saved, hud-saves, hud-cards, hud-over, hud-pause and hud-confirm. The profile lives in
// memory only (it has no file), and the score service is the offline one.

#include "engine/app/app.h"
#include "engine/core/task.h"
#include "game/ads.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/net.h"
#include "game/services.h"
#include "game/text.h"
#include "tools/viewer/viewer_scene.h"
#include "tools/viewer/viewer_world.h"

namespace {

struct HudStage {
  game::Game game;
  game::OfflineNet net;
  game::Ads ads;
  game::Services services;
  game::Hud* hud = nullptr;
};

HudStage* g_hud = nullptr;

// The kitchen as the game frames it, a profile with some records, and the layer on top.
void build_stage(viewer::ViewerContext& ctx, bool saved_run) {
  delete g_hud;
  g_hud = new HudStage;
  viewer::add_game_world(ctx);

  game::Game& g = g_hud->game;
  g.lang = ctx.lang;
  g.best_score = 18450;
  g.best_wave = 12;
  for (const char* id : {"first_squash", "double", "wave5"}) g.ach[id] = 0;
  if (saved_run) g.run = {{"wave", 7}, {"score", 5230}, {"cards", false}};
  g_hud->services = {&g, nullptr, &g_hud->net, &g_hud->ads};

  g_hud->hud = ctx.root->add<game::Hud>(g_hud->services);
  if (ctx.app) ctx.app->add_layer(g_hud->hud);
}

void build_menu(viewer::ViewerContext& ctx) {
  build_stage(ctx, false);
}
void build_saved(viewer::ViewerContext& ctx) {
  build_stage(ctx, true);
}

// The readouts of a run under way, with the menu hidden.
void show_run(game::Hud* h, int wave, int left, int score) {
  h->show_menu(false);
  h->set_wave(wave, left);
  h->set_score(score);
}

// The cheese bar at f, already settled there.
void settle_hp(game::Hud* h, double f) {
  h->set_hp(f);
  h->hp_shown = f;
}

eng::Task menu_script(viewer::ViewerContext& ctx) {
  g_hud->hud->show_menu(true);
  co_await viewer::shoot_after(ctx, 0.6, "menu");
}

eng::Task play_script(viewer::ViewerContext& ctx) {
  game::Hud* h = g_hud->hud;
  show_run(h, 3, 12, 12450);
  settle_hp(h, 0.62);
  h->show_banner(game::fill(g_hud->game.t("wave_big"), {5}), g_hud->game.t("boss_wave"), 1.1);
  co_await viewer::shoot_after(ctx, 0.45, "play_banner");
  // The cheese low and being eaten: red-orange and flashing.
  settle_hp(h, 0.2);
  co_await eng::wait_seconds(0.1);
  h->set_hp(0.19);
  co_await viewer::shoot_after(ctx, 0.02, "play_low");
}

eng::Task cards_script(viewer::ViewerContext& ctx) {
  game::Hud* h = g_hud->hud;
  show_run(h, 4, 0, 3120);
  h->show_cards({{game::Upgrade::BIG, 0}, {game::Upgrade::TRAP, 3}, {game::Upgrade::SHOCK, 1}});
  co_await viewer::shoot_after(ctx, 0.5, "cards");
}

eng::Task over_script(viewer::ViewerContext& ctx) {
  game::Hud* h = g_hud->hud;
  show_run(h, 12, 4, 18450);
  settle_hp(h, 0);
  h->show_over(18450, 12, true, "ad", eng::Json{{"day", {{"rank", 3}}}, {"all", {{"rank", 41}}}});
  co_await viewer::shoot_after(ctx, 0.6, "over_revive");
  h->show_over(2210, 4, false, "", eng::Json::object());
  co_await viewer::shoot_after(ctx, 0.6, "over_plain");
}

eng::Task pause_script(viewer::ViewerContext& ctx) {
  game::Hud* h = g_hud->hud;
  show_run(h, 6, 9, 7400);
  settle_hp(h, 0.48);
  h->show_pause(true);
  co_await viewer::shoot_after(ctx, 0.3, "pause");
}

eng::Task confirm_script(viewer::ViewerContext& ctx) {
  game::Hud* h = g_hud->hud;
  h->show_menu(true);
  h->_confirm_new_game();
  co_await viewer::shoot_after(ctx, 0.4, "confirm");
}

// Progress that is not being saved: a second copy's note in the menu, then a save that fails
// (its folder is a file) with its toast and the menu's note.
eng::Task saves_script(viewer::ViewerContext& ctx) {
  game::Game& g = g_hud->game;
  game::Hud* h = g_hud->hud;
  g.read_only = true;
  h->show_menu(true);
  co_await viewer::shoot_after(ctx, 0.6, "menu_read_only");
  g.read_only = false;
  g.save_path = "/dev/null/tarvoline.cfg";
  g.save();
  co_await viewer::shoot_after(ctx, 0.6, "menu_save_failed");
}

}  // namespace

VIEWER_SCENE("hud-menu", build_menu, menu_script);
VIEWER_SCENE("hud-saves", build_menu, saves_script);
VIEWER_SCENE("hud-menu-saved", build_saved, menu_script);
VIEWER_SCENE("hud-play", build_menu, play_script);
VIEWER_SCENE("hud-cards", build_menu, cards_script);
VIEWER_SCENE("hud-over", build_menu, over_script);
VIEWER_SCENE("hud-pause", build_menu, pause_script);
VIEWER_SCENE("hud-confirm", build_saved, confirm_script);
