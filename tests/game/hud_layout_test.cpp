// Every screen in both window shapes and both languages: each visible control lies inside its
// panel and the window, and no label's text runs past its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/game/hud_fixture.h"

namespace game::hud_test {
namespace {

// The window rectangle a control covers, rotation and scale included.
eng::Rect2 window_bounds(const eng::Control* c) {
  const eng::Affine2& t = c->global_transform();
  // All four corners are mapped, because after a rotation the control's own origin need not be the
  // top left corner. A 100 by 40 control given a quarter turn covers 40 by 100 here.
  eng::Vec2 p[4] = {t.apply({0, 0}), t.apply({c->size.x, 0}), t.apply(c->size),
                    t.apply({0, c->size.y})};
  eng::Vec2 lo = p[0], hi = p[0];
  for (auto q : p) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  return {lo, hi - lo};
}

// The slack widens b on each side, and touching edges count as inside. With a slack of 0.5 a left
// edge at -0.4 still fits a window that starts at 0, and one at -0.6 does not.
bool inside(const eng::Rect2& a, const eng::Rect2& b, double slack) {
  return a.position.x >= b.position.x - slack && a.position.y >= b.position.y - slack &&
         a.end().x <= b.end().x + slack && a.end().y <= b.end().y + slack;
}

// The search starts at the parent, so a panel is measured against the panel around it and not
// against itself. Null means that only the window check applies.
const eng::Panel* panel_above(const eng::Control* c) {
  for (auto* p = c->parent_control(); p; p = p->parent_control())
    if (auto* panel = dynamic_cast<const eng::Panel*>(p)) return panel;
  return nullptr;
}

struct Screen {
  const char* name;
  bool saved_run;
  std::function<void(Hud&)> open;
  // A member pointer, so the table can be written before any Hud has been started.
  eng::Control* Hud::*root;
};

TEST_F(HudTest, EveryScreenFitsItsPanelsAndTheWindow) {
  const Screen screens[] = {
      {"menu", false, [](Hud& h) { h.show_menu(true); }, &Hud::menu},
      {"menu with a saved run", true, [](Hud& h) { h.show_menu(true); }, &Hud::menu},
      {"top bar", false,
       [](Hud& h) {
         h.show_menu(false);
         h.set_wave(128, 1000);
         h.set_score(987654321);
       },
       &Hud::top},
      {"cards", false,
       [](Hud& h) {
         h.show_cards(
             {{game::Upgrade::SHOCK, 4}, {game::Upgrade::TRAP, 1}, {game::Upgrade::FRESH, 0}});
       },
       &Hud::cards_root},
      {"game over", false,
       [](Hud& h) {
         h.show_over(987654321, 120, true, "ad",
                     eng::Json{{"day", {{"rank", 123456}}}, {"all", {{"rank", 9876543}}}});
       },
       &Hud::over},
      {"pause", false, [](Hud& h) { h.show_pause(true); }, &Hud::pause_panel},
      {"new game question", true, [](Hud& h) { h._confirm_new_game(); }, &Hud::popup},
  };
  const eng::Vec2 sizes[] = {{1280, 720}, {720, 1280}};
  for (const char* lang : {"en", "ru"}) {
    for (eng::Vec2 size : sizes) {
      for (const Screen& s : screens) {
        // The profile is filled before start() and outlives each pass, so every field is written
        // again. Without the empty run in the other case, a saved run would carry over into the
        // next screen.
        profile.lang = lang;
        profile.best_score = 987654321;
        profile.best_wave = 120;
        profile.run =
            s.saved_run ? eng::Json{{"wave", 120}, {"score", 987654321}} : eng::Json::object();
        Hud& h = start(size.x, size.y);
        s.open(h);
        run(0.5);  // animations settled (the revive button keeps pulsing)
        std::string where = std::string(s.name) + ", " + lang + ", " + std::to_string(int(size.x)) +
                            "x" + std::to_string(int(size.y));
        eng::Rect2 window{{0, 0}, size};
        std::vector<eng::Control*> all;
        visible_controls(h.*s.root, all);
        // A screen that failed to open would leave almost nothing to loop over, and the checks
        // below would pass unnoticed.
        ASSERT_GT(all.size(), 1u) << where;
        for (auto* c : all) {
          eng::Rect2 r = window_bounds(c);
          std::string what = where + ": " + c->name() + " " + typeid(*c).name();
          if (auto* l = dynamic_cast<eng::Label*>(c)) {
            what += " \"" + l->text + "\"";
            // A label that clips may hold lines wider than its box, so only the others are
            // measured.
            if (l->style.overflow != eng::TextOverflow::CLIP) {
              for (const auto& line : l->lines())
                EXPECT_LE(line.width, c->size.x + 0.5) << what << " runs past its box";
            }
          }
          EXPECT_TRUE(inside(r, window, 0.5)) << what << " leaves the window";
          if (const eng::Panel* p = panel_above(c)) {
            // Both rectangles are in window coordinates, so the scale and rotation of the control
            // and its panel are already counted.
            EXPECT_TRUE(inside(r, window_bounds(p), 0.5)) << what << " leaves its panel";
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace game::hud_test
