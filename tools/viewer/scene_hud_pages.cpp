// The interface layer's pages over the kitchen: hud-leaders (a board with the own row far down,
// shot at the top and scrolled to the end), hud-leaders-offline, hud-achievements, hud-rename
// (the name dialog with a refusal shown) and hud-toasts (two unlocks over the menu). The profile
// lives in memory only and the score service is a stand-in that answers at once with telling
// data: ranks 1 to 4, long Cyrillic names, countries, waves and a share for each achievement.
#include <memory>

#include "engine/app/app.h"
#include "engine/core/task.h"
#include "engine/ui/scroll_area.h"
#include "game/achievements.h"
#include "game/ads.h"
#include "game/game.h"
#include "game/hud.h"
#include "game/hud_pages.h"
#include "game/net.h"
#include "game/services.h"
#include "tests/game/fake_net.h"
#include "tools/viewer/viewer_scene.h"
#include "tools/viewer/viewer_world.h"

namespace {

using eng::Json;

struct PagesStage {
  game::Game game;
  game::test::FakeNet net{&game};
  game::OfflineNet offline;
  game::Ads ads;
  game::Services services;
  game::Hud* hud = nullptr;
};

std::unique_ptr<PagesStage> g_stage;

Json board() {
  const char* names[] = {"Александра Константинопольская",
                         "Mouse_Hunter_3000",
                         "Вячеслав Тапочкин",
                         "Ёжик",
                         "Tomás",
                         "Сырный Барон",
                         "kitty",
                         "Громовержец Тапок",
                         "Anna",
                         "Пётр"};
  const char* countries[] = {"RU", "DE", "UA", "", "ES", "KZ", "", "BY", "SE", "RU"};
  Json rows = Json::array();
  for (int i = 0; i < 10; ++i) {
    Json r{{"rank", i + 1}, {"name", names[i]}, {"score", 1284650 / (i + 1) - i * 37}};
    if (countries[i][0]) r["country"] = countries[i];
    if (i != 3) r["wave"] = 48 - i * 4;
    rows.push_back(r);
  }
  return Json{
      {"rows", rows},
      {"me", {{"rank", 4812}, {"name", "Игрок Длинноимённый"}, {"score", 10450}, {"wave", 7}}},
      {"total", 25731}};
}

void build_stage(viewer::ViewerContext& ctx, bool online) {
  g_stage = std::make_unique<PagesStage>();
  viewer::add_game_world(ctx);

  game::Game& g = g_stage->game;
  g.lang = ctx.lang;
  g.best_score = 18450;
  g.best_wave = 12;
  for (const char* id : {"first_squash", "double", "triple", "wave5", "king", "clang"})
    g.ach[id] = 0;
  g.ach["retired_id"] = 0;  // unknown to this game: not counted
  game::test::FakeNet& net = g_stage->net;
  if (online) {
    g.pname = "Игрок Длинноимённый";
    net.top_reply = {true, board()};
    Json counts = Json::object();
    int i = 0;
    for (const char* id : game::ACHIEVEMENTS)
      counts[id] = (i * 977) % 1200 + (i % 5 == 0 ? 0 : 3), ++i;
    net.ach_stats = Json{{"players", 1200}, {"counts", counts}};
    net.sync_reply = {true, Json{{"ok", true}}};
    net.rename_reply = {false, Json{{"ok", false}, {"error", "taken"}}};
  }
  game::Net* used = online ? static_cast<game::Net*>(&net) : &g_stage->offline;
  g_stage->services = {&g, nullptr, used, &g_stage->ads};
  g_stage->hud = ctx.root->add<game::Hud>(g_stage->services);
  if (ctx.app) ctx.app->add_layer(g_stage->hud);
}

void build_online(viewer::ViewerContext& ctx) {
  build_stage(ctx, true);
}
void build_offline(viewer::ViewerContext& ctx) {
  build_stage(ctx, false);
}

void scroll_page_to_end() {
  if (auto* s = g_stage->hud->pages->page->find_as<eng::ScrollArea>("page_scroll"))
    s->scroll_to(1e9);
}

eng::Task leaders_script(viewer::ViewerContext& ctx) {
  g_stage->hud->show_menu(true);
  g_stage->hud->show_leaders();
  co_await viewer::shoot_after(ctx, 0.1, "leaders");
  scroll_page_to_end();
  co_await viewer::shoot_after(ctx, 0.05, "leaders_end");
}

eng::Task offline_script(viewer::ViewerContext& ctx) {
  g_stage->hud->show_menu(true);
  g_stage->hud->show_leaders();
  co_await viewer::shoot_after(ctx, 0.1, "leaders_offline");
}

eng::Task achievements_script(viewer::ViewerContext& ctx) {
  g_stage->hud->show_menu(true);
  g_stage->hud->show_achievements();
  co_await viewer::shoot_after(ctx, 0.1, "achievements");
  scroll_page_to_end();
  co_await viewer::shoot_after(ctx, 0.05, "achievements_end");
}

eng::Task rename_script(viewer::ViewerContext& ctx) {
  game::Hud* h = g_stage->hud;
  h->show_menu(true);
  h->show_leaders();
  h->pages->_rename_dialog([h] { h->show_leaders(); });
  co_await viewer::shoot_after(ctx, 0.1, "rename");
  // A refusal from the service shows under the field.
  if (auto* b = h->find_as<eng::Button>("save_btn")) b->pressed.emit();
  co_await viewer::shoot_after(ctx, 0.1, "rename_error");
}

eng::Task toasts_script(viewer::ViewerContext& ctx) {
  g_stage->hud->show_menu(true);
  g_stage->game.unlock(game::Ach::MEGA);
  g_stage->game.unlock(game::Ach::WAVE10);
  co_await viewer::shoot_after(ctx, 0.3, "toasts");
}

}  // namespace

VIEWER_SCENE("hud-leaders", build_online, leaders_script);
VIEWER_SCENE("hud-leaders-offline", build_offline, offline_script);
VIEWER_SCENE("hud-achievements", build_online, achievements_script);
VIEWER_SCENE("hud-rename", build_online, rename_script);
VIEWER_SCENE("hud-toasts", build_online, toasts_script);
