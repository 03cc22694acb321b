// The interface frame: the cheese bar, the readouts, the banner, the arrangement for the
// window's shape, and which clicks reach the game.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/painter.h"
#include "game/hud_style.h"
#include "tests/game/hud_fixture.h"

namespace game::hud_test {
namespace {

// Blended channels come out of floating-point arithmetic, so they are compared within a tiny
// tolerance instead of exactly.
void expect_color(eng::Color a, eng::Color b, const std::string& what) {
  EXPECT_NEAR(a.r, b.r, 1e-9) << what;
  EXPECT_NEAR(a.g, b.g, 1e-9) << what;
  EXPECT_NEAR(a.b, b.b, 1e-9) << what;
  EXPECT_NEAR(a.a, b.a, 1e-9) << what;
}

// Below 0.35 the fill turns red in proportion, (0.35 − f) / 0.35: at 0.07 that is 0.28 / 0.35 =
// 0.8 of the way. The percentage rounds up, so 0.004 still reads 1% while some cheese is left, but
// 0.07 × 100 comes out slightly above 7 in floating point and must not become 8. Fractions outside
// 0 to 1 behave as the nearest end.
TEST(CheeseBarTest, FillColourHolesAndPercentage) {
  struct Case {
    double f;
    bool fill;
    double red;  // how far the fill has turned towards red-orange
    size_t holes;
    const char* text;
  };
  // Inner width of a 360 px bar: 360 − 45 − 12 = 303 px.
  const Case cases[] = {
      {1.0, true, 0, 7, "100%"},
      {0.35, true, 0, 2, "35%"},  // the hole at 0.37 lies past the fill's end
      {0.34, true, 0.01 / 0.35, 2, "34%"},
      {0.07, true, 0.28 / 0.35, 0, "7%"},  // 7 of 100 hit points reads 7 %, not 8 %
      {0.004, true, 0.346 / 0.35, 0, "1%"},
      {0.0, false, 0, 0, "0%"},
      {-0.5, false, 0, 0, "0%"},
      {1.7, true, 0, 7, "100%"},
  };
  for (const Case& c : cases) {
    std::string what = "f = " + std::to_string(c.f);
    BarPlan p = bar_plan({360, 50}, c.f, 0);
    EXPECT_EQ(p.has_fill, c.fill) << what;
    EXPECT_EQ(p.text, c.text) << what;
    EXPECT_EQ(p.holes.size(), c.holes) << what;
    if (!c.fill) continue;
    expect_color(p.fill_color, blend(BAR_FULL, BAR_LOW, c.red), what);
    EXPECT_NEAR(p.fill.size.x, p.inner.size.x * std::clamp(c.f, 0.0, 1.0), 1e-9) << what;
    // A hole is kept when its centre lies more than 6 px inside the fill's end. At f = 0.35 the
    // fill is 303 × 0.35 ≈ 106 px wide, so centres must fall within the first 100 px.
    for (const auto& h : p.holes) EXPECT_LT(h.center.x, p.fill.end().x - 6) << what;
  }
}

// The frame starts 45 px in and takes the remaining 315 of 360 px, with 8 px free above and below:
// 50 − 16 = 34. The inner area is 6 px smaller on each side, so it starts at y = 14 and is 34 − 12
// = 22 px high.
TEST(CheeseBarTest, GeometryAndFlash) {
  BarPlan p = bar_plan({360, 50}, 1.0, 0);
  EXPECT_DOUBLE_EQ(p.frame.position.x, 45);
  EXPECT_DOUBLE_EQ(p.frame.position.y, 8);
  EXPECT_DOUBLE_EQ(p.frame.size.x, 315);
  EXPECT_DOUBLE_EQ(p.frame.size.y, 34);
  EXPECT_DOUBLE_EQ(p.inner.size.y, 22);
  ASSERT_EQ(p.holes.size(), 7u);
  EXPECT_DOUBLE_EQ(p.holes[0].center.y, 14 + 0.35 * 22);
  EXPECT_DOUBLE_EQ(p.holes[1].center.y, 14 + 0.65 * 22);
  EXPECT_DOUBLE_EQ(p.holes[2].radius, 22 * 0.28);
  EXPECT_DOUBLE_EQ(p.holes[3].radius, 22 * 0.16);

  // A full flash takes the fill 60 % of the way to white; half a flash 30 %.
  expect_color(bar_plan({360, 50}, 1.0, 1.0).fill_color, blend(BAR_FULL, {1, 1, 1, 1}, 0.6),
               "full flash");
  // The order of blending matters: first the turn towards red, (0.35 − 0.1) / 0.35, then the flash
  // on top of that colour, 0.5 × 0.6 = 0.3 towards white.
  expect_color(bar_plan({360, 50}, 0.1, 0.5).fill_color,
               blend(blend(BAR_FULL, BAR_LOW, 0.25 / 0.35), {1, 1, 1, 1}, 0.3), "half flash");
}

TEST_F(HudTest, OnlyARealFallFlashes) {
  Hud& h = start();
  struct Case {
    double from, to;
    bool flash;
  };
  // The threshold lies between the two small falls: losing 0.0001 is ignored, losing 0.0002
  // flashes. Rises and equal values do not flash.
  const Case cases[] = {
      {0.8, 0.7, true},         {0.8, 0.8, false},   {0.5, 0.9, false},
      {0.8, 0.8 - 1e-4, false}, {0.8, 0.7998, true}, {0.0, 1.0, false},
  };
  for (const Case& c : cases) {
    // The starting state is written directly, since going through set_hp could itself flash, and a
    // flash left from the previous case would hide a missing one.
    h.hp_frac = c.from;
    h._hp_flash = 0;
    h.set_hp(c.to);
    EXPECT_EQ(h._hp_flash > 0, c.flash) << c.from << " → " << c.to;
    EXPECT_DOUBLE_EQ(h.hp_frac, c.to);
  }
}

TEST_F(HudTest, BarFillsFromEmptyInOneAndAQuarterSecondsAlsoPaused) {
  Hud& h = start();
  h.show_menu(false);
  tree->set_paused(true);
  // The shown value climbs at 0.8 a second, so it is at 0.5 after 0.625 s and full after 1.25 s.
  // The tree is paused throughout, and the bar must move all the same.
  h.hp_shown = 0;
  h.set_hp(1.0);
  run(0.625);
  EXPECT_NEAR(h.hp_shown, 0.5, 0.02);
  EXPECT_DOUBLE_EQ(h._hp_flash, 0);
  run(0.65);
  EXPECT_DOUBLE_EQ(h.hp_shown, 1.0);

  // The cheese keeps losing hit points: the flash stays up, then fades in a quarter second.
  for (int i = 0; i < 30; ++i) {
    h.set_hp(h.hp_frac - 0.005);
    step();
  }
  // Thirty losses spread over half a second outlast a single quarter-second fade, so a high value
  // here means that later losses renewed the flash. It is not compared with 1 because a step has
  // run since the last loss.
  EXPECT_GT(h._hp_flash, 0.9);
  run(0.26);
  EXPECT_DOUBLE_EQ(h._hp_flash, 0);
}

TEST_F(HudTest, ArrangementFollowsTheWindowShape) {
  struct Case {
    double w, h;
    bool portrait;
    double bar_w;
  };
  // A landscape bar is 30% of the width, 1280 × 0.3 = 384, and stops at 420 in the 3000 px window.
  // A portrait bar is 42%, 720 × 0.42 = 302.4, but not below 240, where 400 × 0.42 would give 168.
  // A square window counts as landscape.
  const Case cases[] = {
      {1280, 720, false, 384}, {720, 1280, true, 302.4}, {1000, 1000, false, 300},
      {400, 800, true, 240},   {3000, 800, false, 420},
  };
  for (const Case& c : cases) {
    std::string what = std::to_string(int(c.w)) + "x" + std::to_string(int(c.h));
    Hud& h = start(c.w, c.h);
    EXPECT_NEAR(h.bar->size.x, c.bar_w, 1e-9) << what;
    EXPECT_DOUBLE_EQ(h.bar->size.y, 50) << what;
    EXPECT_NEAR(h.bar->position.x, (c.w - c.bar_w) / 2, 1e-9) << what;
    EXPECT_DOUBLE_EQ(h.bar->position.y, c.portrait ? 84 : 12) << what;
    EXPECT_DOUBLE_EQ(h.pause_btn->position.x, c.w - 72) << what;
    EXPECT_DOUBLE_EQ(h.score_lbl->position.x, c.w - 342) << what;
    EXPECT_DOUBLE_EQ(h.title_lbl->style.size, c.portrait ? 64 : 92) << what;
    EXPECT_DOUBLE_EQ(h.sub_lbl->min_size.x, std::min(600.0, c.w - 60)) << what;
    EXPECT_DOUBLE_EQ(h.how_lbl->min_size.x, std::min(560.0, c.w - 60)) << what;
    EXPECT_DOUBLE_EQ(h.settings_row->min_size.x, std::min(c.w - 40, 760.0)) << what;
  }
}

TEST_F(HudTest, ResizingRearrangesAndAMinimisedWindowChangesNothing) {
  Hud& h = start(1280, 720);
  h.set_viewport({720, 1280, 1});
  EXPECT_DOUBLE_EQ(h.bar->position.y, 84);
  EXPECT_DOUBLE_EQ(h.title_lbl->style.size, 64);
  // A size of zero keeps the last arrangement, here the portrait one for 720 by 1280.
  h.set_viewport({0, 0, 1});
  step();
  EXPECT_DOUBLE_EQ(h.bar->position.y, 84);
  EXPECT_NEAR(h.bar->size.x, 302.4, 1e-9);
  EXPECT_GE(h.sub_lbl->min_size.x, 0);
  // A window narrower than the margins gives no negative sizes.
  h.set_viewport({30, 20, 1});
  // The margins alone would give 30 − 60 = −30 here and 30 − 40 = −10 for the settings row.
  EXPECT_GE(h.sub_lbl->min_size.x, 0);
  EXPECT_GE(h.settings_row->min_size.x, 0);
}

TEST_F(HudTest, ReadoutsAndScorePop) {
  Hud& h = start();
  h.show_menu(false);
  h.set_wave(4, 17);
  EXPECT_EQ(h.wave_lbl->text, "Wave 4");
  EXPECT_EQ(h.left_lbl->text, "mice: 17");

  h.set_score(1234567);
  EXPECT_EQ(h.score_lbl->text, "1234567");
  run(0.05);
  EXPECT_GT(h.score_lbl->scale.x, 1.1);
  EXPECT_LE(h.score_lbl->scale.x, 1.18 + 1e-9);
  // Pivot in the middle of the right edge: the right end stays where it is.
  EXPECT_DOUBLE_EQ(h.score_lbl->pivot.x, h.score_lbl->size.x);
  EXPECT_DOUBLE_EQ(h.score_lbl->pivot.y, h.score_lbl->size.y / 2);
  run(0.1);
  // Sampled while the label shrinks back towards its normal size, as the mark that a restarted pop
  // must rise above.
  double falling = h.score_lbl->scale.x;
  EXPECT_LT(falling, 1.18);
  // The same score again starts the pop over.
  h.set_score(1234567);
  run(0.05);
  EXPECT_GT(h.score_lbl->scale.x, falling);
  run(0.2);
  EXPECT_DOUBLE_EQ(h.score_lbl->scale.x, 1.0);
}

TEST_F(HudTest, BannerShowsHoldsAndFadesAndTheNewestWins) {
  Hud& h = start();
  h.show_banner("WAVE 3", "", 1.0);
  step();
  EXPECT_EQ(h.banner->text, "WAVE 3");
  // The banner starts below full size and grows into place, reaching scale 1 within the next 0.4
  // s.
  EXPECT_LT(h.banner->scale.x, 1.0);
  run(0.4);
  EXPECT_DOUBLE_EQ(h.banner->opacity, 1.0);
  EXPECT_NEAR(h.banner->scale.x, 1.0, 1e-6);
  run(1.3);  // 1.0 + 0.6 s in all
  EXPECT_DOUBLE_EQ(h.banner->opacity, 0.0);

  // Two banners in one frame: the second's texts and timing.
  h.show_banner("WAVE 4", "", 0.1);
  h.show_banner("THE CHEESE IS BACK", "WAVE 4", 1.2);
  run(1.0);  // the first would be fading out by now
  EXPECT_EQ(h.banner->text, "THE CHEESE IS BACK");
  EXPECT_EQ(h.sub_banner->text, "WAVE 4");
  EXPECT_DOUBLE_EQ(h.banner->opacity, 1.0);
  EXPECT_DOUBLE_EQ(h.sub_banner->opacity, 1.0);
  // The second banner lasts 1.2 + 0.6 = 1.8 s in all, and 1.9 s have passed after this run.
  run(0.9);
  EXPECT_DOUBLE_EQ(h.banner->opacity, 0.0);
}

TEST_F(HudTest, ClicksOnReadoutsReachTheGameButNotOnButtonsOrDimLayers) {
  Hud& h = start();
  h.show_menu(false);
  h.set_wave(2, 5);
  h.set_score(40);
  h.show_banner("WAVE 2");
  run(0.3);
  // False means that the interface left the click alone, so the game may use it.
  EXPECT_FALSE(click(h.bar));
  EXPECT_FALSE(click(h.score_lbl));
  EXPECT_FALSE(click(h.wave_lbl));
  EXPECT_FALSE(click(h.banner));
  EXPECT_FALSE(click_at({640, 500}));  // the open table

  std::vector<bool> paused;
  h.pause_toggled.connect([&](bool v) { paused.push_back(v); });
  // Silences what is still playing, so the list below holds just the sounds of this press: hover
  // as the pointer arrives, then click.
  hush();
  EXPECT_TRUE(press(h.pause_btn));
  EXPECT_EQ(paused, std::vector<bool>{true});
  EXPECT_EQ(playing(), (std::vector<Played>{{"hover", -16}, {"click", -6}}));

  // Each full-screen layer takes the clicks that fall on it.
  h.show_pause(true);
  step();
  EXPECT_TRUE(click_at({40, 700}));
  // Each layer is hidden before the next is shown; otherwise the earlier one would take the click
  // and the check would say nothing about the new layer. The last check repeats the point with all
  // of them hidden.
  h.show_pause(false);
  h.show_cards({{game::Upgrade::BIG, 0}});
  step();
  EXPECT_TRUE(click_at({40, 700}));
  h.cards_root->visible = false;
  h.show_over(10, 1, false);
  step();
  EXPECT_TRUE(click_at({40, 700}));
  h.over->visible = false;
  step();
  EXPECT_FALSE(click_at({40, 700}));
}

TEST_F(HudTest, MenuClicksOffTheButtonsReachTheGame) {
  Hud& h = start();
  EXPECT_TRUE(h.menu->visible);
  EXPECT_FALSE(h.top->visible);
  EXPECT_FALSE(click(h.title_lbl));
  EXPECT_FALSE(click_at({60, 400}));
  EXPECT_TRUE(click(h.play_btn));
  h._confirm_new_game();
  step();
  // The same point passed through to the game before the popup opened.
  EXPECT_TRUE(click_at({60, 400}));  // the popup's dim layer
}

TEST(HudFontTest, AMissingFontIsReportedOnceAndTheLayerRunsOn) {
  Game profile;
  // Just the profile is supplied and the other services are null, so the layer has to build, step,
  // lay out and paint without them.
  Services services{&profile, nullptr, nullptr, nullptr};
  eng::SceneTree tree;
  ::testing::internal::CaptureStderr();
  auto* h = tree.root().add<Hud>(services, "/nonexistent/place");
  tree.step(1.0 / 60);
  h->layout();
  eng::Painter p;
  p.begin();
  h->paint(p);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(h->font, nullptr);
  EXPECT_NE(err.find("/nonexistent/place/assets/fonts/Rubik.ttf"), std::string::npos) << err;
  // Equal first and last positions mean a single mention. The check above is needed too, because a
  // name that is absent would also give equal results.
  EXPECT_EQ(err.find("Rubik.ttf"), err.rfind("Rubik.ttf")) << "reported more than once: " << err;
  // Buttons still have a size to click.
  EXPECT_GT(h->play_btn->size.x, 0);
  EXPECT_GT(h->play_btn->size.y, 0);
}

}  // namespace
}  // namespace game::hud_test
