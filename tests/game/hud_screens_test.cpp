// The screens the game flow switches between: upgrade cards, game over with its revive offer
// and rank line, and the pause panel.
#include <gtest/gtest.h>

#include "game/hud_style.h"
#include "tests/game/hud_fixture.h"

namespace game::hud_test {
namespace {

// The labels inside a card: heading and description.
std::vector<eng::Label*> card_labels(eng::Button* card) {
  // Keeps the order in which visible_controls yields the children; the tests rely on it, reading
  // index 0 as the heading and index 1 as the description.
  std::vector<eng::Label*> out;
  std::vector<eng::Control*> all;
  visible_controls(card, all);
  for (auto* c : all)
    if (auto* l = dynamic_cast<eng::Label*>(c)) out.push_back(l);
  return out;
}

}  // namespace

// The number beside an upgrade is the level already held, and the card names the next one: TRAP at
// 3 reads "(level 4)" and SHOCK at 1 reads "(level 2)". BIG at 0 covers the first pick, which
// names no level at all.
TEST_F(HudTest, CardsShowHeadingDescriptionLevelAndAccent) {
  Hud& h = start();
  h.show_cards({{game::Upgrade::BIG, 0}, {game::Upgrade::TRAP, 3}, {game::Upgrade::SHOCK, 1}});
  // Long enough for the pop-in to end; the scale check below needs cards at their full size.
  run(0.3);
  EXPECT_TRUE(h.cards_root->visible);
  EXPECT_EQ(h.cards_title->text, "Pick an upgrade");
  auto cards = h.card_buttons();
  ASSERT_EQ(cards.size(), 3u);

  struct Want {
    const char* heading;
    const char* ends_with;  // the description's last line
    eng::Color accent;
  };
  const Want want[] = {
      {"BIG SLIPPER", "20% wider area", {0.95, 0.45, 0.12}},
      {"MOUSETRAP", "(level 4)", {0.85, 0.25, 0.25}},
      {"SHOCKWAVE", "(level 2)", {0.6, 0.35, 0.95}},
  };
  for (size_t i = 0; i < 3; ++i) {
    auto labels = card_labels(cards[i]);
    // Must stop the test on a mismatch, because both labels are indexed right after it.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text, want[i].heading);
    const std::string& d = labels[1]->text;
    std::string end = want[i].ends_with;
    // Compares the tail of the description. The min keeps the unsigned subtraction from wrapping
    // when the text is shorter than the expected ending: with 5 characters against 13 the start is
    // 5 - 5 = 0, so the whole text is compared and the check fails with a message instead of
    // substr throwing.
    EXPECT_EQ(d.substr(d.size() - std::min(d.size(), end.size())), end) << d;
    // Heading and description are labels inside the button, so the button's own caption has to
    // stay empty.
    EXPECT_TRUE(cards[i]->text.empty());
    EXPECT_EQ(cards[i]->style_normal.border_color, want[i].accent);
    EXPECT_EQ(cards[i]->style_normal.border_width, 5);
    EXPECT_EQ(cards[i]->style_hover.border_color, want[i].accent.lightened(0.3));
    EXPECT_EQ(labels[0]->style.color, want[i].accent.lightened(0.15));
    EXPECT_NEAR(cards[i]->scale.x, 1.0, 1e-6);  // popped in
  }
  // Level 0 has no level line.
  EXPECT_EQ(card_labels(cards[0])[1]->text.find('\n'), std::string::npos);
}

TEST_F(HudTest, CardsStandInARowOrAColumnByTheWindowShape) {
  struct Case {
    double w, h;
    bool column;
    eng::Vec2 min;
  };
  // The square window is the boundary case: it still gets a row with the row's minimum size, and
  // the portrait window gets the column.
  const Case cases[] = {{1280, 720, false, {250, 200}},
                        {1000, 1000, false, {250, 200}},
                        {720, 1280, true, {460, 140}}};
  for (const Case& c : cases) {
    Hud& h = start(c.w, c.h);
    h.show_cards({{game::Upgrade::BIG, 0}, {game::Upgrade::QUICK, 0}, {game::Upgrade::FRESH, 0}});
    // Sizes below are added to global positions unscaled, which gives the true edges once the
    // pop-in has brought the scale back to 1.
    run(0.3);
    auto cards = h.card_buttons();
    ASSERT_EQ(cards.size(), 3u);
    for (auto* k : cards) {
      EXPECT_GE(k->size.x, c.min.x);
      EXPECT_GE(k->size.y, c.min.y);
    }
    if (c.column) {
      // In a column the cards share their left edge, and the first one's bottom lies strictly
      // above the second one's top, so touching cards would fail too.
      EXPECT_DOUBLE_EQ(cards[0]->global_transform().tx, cards[1]->global_transform().tx);
      EXPECT_LT(cards[0]->global_transform().ty + cards[0]->size.y,
                cards[1]->global_transform().ty);
    } else {
      EXPECT_DOUBLE_EQ(cards[0]->global_transform().ty, cards[1]->global_transform().ty);
      EXPECT_LT(cards[0]->global_transform().tx + cards[0]->size.x,
                cards[1]->global_transform().tx);
    }
  }
}

TEST_F(HudTest, RussianCardHeadingsAreUpperCase) {
  profile.lang = "ru";
  Hud& h = start();
  h.show_cards({{game::Upgrade::FRESH, 0}, {game::Upgrade::SHOCK, 0}});
  auto cards = h.card_buttons();
  ASSERT_EQ(cards.size(), 2u);
  // The expected heading is itself made with upper_text, so this line alone would not notice a
  // wrong conversion; the literal strings below pin that down.
  EXPECT_EQ(card_labels(cards[0])[0]->text, upper_text(profile.t("up_fresh")));
  EXPECT_EQ(upper_text("свежий сыр ёж"), "СВЕЖИЙ СЫР ЁЖ");
  // Accented Latin letters are raised, while characters without a single capital counterpart, such
  // as ß, and signs and digits pass through unchanged.
  EXPECT_EQ(upper_text("café straße №5"), "CAFÉ STRAßE №5");
}

TEST_F(HudTest, PickingACardHidesTheScreenAndReportsOnce) {
  Hud& h = start();
  std::vector<Upgrade> picked;
  h.upgrade_chosen.connect([&](Upgrade id) { picked.push_back(id); });
  h.show_menu(false);
  // These two cards are replaced before a frame has passed. QUICK stands at index 1 here and SHOCK
  // at index 1 of the next showing, so a click answered by an old card would report QUICK.
  h.show_cards({{game::Upgrade::BIG, 0}, {game::Upgrade::QUICK, 0}});
  // A second showing in the same frame: only the new cards count.
  h.show_cards({{game::Upgrade::FRESH, 0}, {game::Upgrade::SHOCK, 2}, {game::Upgrade::TRAP, 0}});
  auto cards = h.card_buttons();
  ASSERT_EQ(cards.size(), 3u);
  run(CARD_PRESS_LOCK + 0.05);
  // Counted again after time has passed: the replaced cards must not turn up beside the new ones,
  // which would make 5.
  EXPECT_EQ(h.card_buttons().size(), 3u);
  // Drops what was heard so far, so that the sound check below sees just the pick.
  hush();
  EXPECT_TRUE(click(cards[1]));
  EXPECT_EQ(picked, std::vector<Upgrade>{Upgrade::SHOCK});
  EXPECT_FALSE(h.cards_root->visible);
  EXPECT_EQ(playing(), (std::vector<Played>{{"unlock", -4}}));
  // The screen is gone: a second click reaches the table.
  step();
  EXPECT_FALSE(click(cards[1]));
  EXPECT_EQ(picked.size(), 1u);
}

// A click meant for the wave's last mouse can land on a card the moment it appears: the cards
// take no press until their pop-in is over, and a press made then picks nothing on release.
TEST_F(HudTest, CardsIgnorePressesUntilTheyHaveAppeared) {
  Hud& h = start();
  std::vector<Upgrade> picked;
  h.upgrade_chosen.connect([&](Upgrade id) { picked.push_back(id); });
  h.show_menu(false);
  h.show_cards({{Upgrade::BIG, 0}, {Upgrade::QUICK, 0}});
  auto cards = h.card_buttons();
  ASSERT_EQ(cards.size(), 2u);

  // One frame puts the cards on screen while the press lock is still running.
  step();
  EXPECT_TRUE(click(cards[0]));  // taken by the screen, not passed to the table
  EXPECT_TRUE(picked.empty());
  EXPECT_TRUE(h.cards_root->visible);

  // Pressed while locked, released after: still nothing.
  hud->layout();
  eng::Vec2 at = center_of(cards[1]);
  // The press is taken by the screen but must not arm the card. The wait that follows ends the
  // lock between press and release, so a card that checked the lock just on release would wrongly
  // be picked here.
  EXPECT_TRUE(hud->input(eng::InputEvent::click(at)));
  run(CARD_PRESS_LOCK);
  hud->input(eng::InputEvent::release(at));
  EXPECT_TRUE(picked.empty());

  // The same card takes a complete click now, so the ignored press has left it neither stuck nor
  // disabled.
  EXPECT_TRUE(click(cards[1]));
  EXPECT_EQ(picked, std::vector<Upgrade>{Upgrade::QUICK});

  // Every showing locks its cards afresh, also while the game is paused.
  tree->set_paused(true);
  h.show_cards({{Upgrade::FRESH, 0}});
  cards = h.card_buttons();
  step();
  click(cards[0]);
  EXPECT_EQ(picked.size(), 1u);
  // The tree is still paused here, so the lock has to count down regardless of the pause;
  // otherwise this card could never be picked.
  run(CARD_PRESS_LOCK);
  click(cards[0]);
  EXPECT_EQ(picked, (std::vector<Upgrade>{Upgrade::QUICK, Upgrade::FRESH}));
}

TEST_F(HudTest, GameOverRowsFollowRecordReviveAndRanks) {
  // The stored best equals the result passed to show_over, so the "Best" row is the same in all
  // cases and the "New record!" row can depend on the flag alone, not on a comparison of scores.
  profile.best_score = 5000;
  profile.best_wave = 9;
  const eng::Json both = {{"day", {{"rank", 3}}}, {"all", {{"rank", 41}}}};
  const eng::Json day_only = {{"day", {{"rank", 3}}}};
  // The rank line needs both ranks as integers. A missing "all" and a day rank of 3.5 each remove
  // the whole line, not just their half of it.
  const eng::Json not_integer = {{"day", {{"rank", 3.5}}}, {"all", {{"rank", 41}}}};
  struct Case {
    bool best;
    const char* revive;
    eng::Json ranks;
    std::vector<std::string> labels;
    const char* revive_text;  // null: no revive button
  };
  const std::vector<Case> cases = {
      {true,
       "",
       both,
       {"The mice ate the cheese!", "New record!", "Score: 5000", "You held out until wave 9",
        "Best: 5000  ·  wave 9", "Today #3 · all time #41"},
       nullptr},
      {false,
       "free",
       eng::Json::object(),
       {"The mice ate the cheese!", "Score: 5000", "You held out until wave 9",
        "Best: 5000  ·  wave 9", "A fresh wedge, and you go on from wave\u00A09 with your score"},
       "GET THE CHEESE BACK"},
      {false,
       "ad",
       day_only,
       {"The mice ate the cheese!", "Score: 5000", "You held out until wave 9",
        "Best: 5000  ·  wave 9", "A fresh wedge, and you go on from wave\u00A09 with your score"},
       "WATCH AN AD — GET THE CHEESE BACK"},
      {true,
       "",
       not_integer,
       {"The mice ate the cheese!", "New record!", "Score: 5000", "You held out until wave 9",
        "Best: 5000  ·  wave 9"},
       nullptr},
  };
  Hud& h = start();
  for (const Case& c : cases) {
    // One Hud serves all cases in turn, so a row or revive button left over from the previous case
    // would break the next comparison.
    h.show_over(5000, 9, c.best, c.revive, c.ranks);
    step();
    EXPECT_TRUE(h.over->visible);
    EXPECT_EQ(label_texts(h.over_box), c.labels) << c.revive;
    if (c.revive_text) {
      ASSERT_NE(h.revive_btn, nullptr);
      EXPECT_EQ(h.revive_btn->text, c.revive_text);
      EXPECT_TRUE(h.revive_btn->visible_in_tree());
    } else {
      EXPECT_EQ(h.revive_btn, nullptr);
    }
    // Retry and menu are always there, last.
    auto buttons = visible_of<eng::Button>(h.over_box);
    // Guards the index below: with fewer than two buttons, size() - 2 would wrap around.
    ASSERT_GE(buttons.size(), 2u);
    EXPECT_EQ(buttons[buttons.size() - 2]->text, "PLAY AGAIN");
    EXPECT_EQ(buttons.back()->text, "MENU");
  }
}

TEST_F(HudTest, RanksArriveWhileThePanelIsOpen) {
  Hud& h = start();
  h.set_over_ranks({{"day", {{"rank", 1}}}, {"all", {{"rank", 2}}}});  // no panel yet: nothing
  EXPECT_EQ(h.over_rank_lbl, nullptr);
  h.show_over(10, 2, false, "", eng::Json::object());
  // The label exists from the start but stays hidden without ranks, so a late reply just fills it
  // in.
  EXPECT_FALSE(h.over_rank_lbl->visible);
  h.set_over_ranks({{"day", {{"rank", 12}}}, {"all", {{"rank", 340}}}});
  EXPECT_TRUE(h.over_rank_lbl->visible);
  EXPECT_EQ(h.over_rank_lbl->text, "Today #12 · all time #340");
  // A later reply that lacks a usable day rank hides the line again instead of leaving the old
  // numbers; the bare number 12 in place of a map is treated alike.
  h.set_over_ranks({{"all", {{"rank", 340}}}});
  EXPECT_FALSE(h.over_rank_lbl->visible);
  h.set_over_ranks({{"day", 12}, {"all", {{"rank", 340}}}});
  EXPECT_FALSE(h.over_rank_lbl->visible);
}

TEST_F(HudTest, ShowingGameOverAgainReplacesEveryRow) {
  Hud& h = start();
  h.show_over(10, 3, false, "free");
  // Kept for comparing addresses; it is not dereferenced after the second showing.
  eng::Button* first = h.revive_btn;
  ASSERT_NE(first, nullptr);
  h.show_over(20, 3, false, "ad");
  ASSERT_NE(h.revive_btn, nullptr);
  EXPECT_NE(h.revive_btn, first);
  step();
  EXPECT_EQ(label_texts(h.over_box)[1], "Score: 20");
  // Revive, retry and menu. Rows surviving from the first showing would raise the count.
  EXPECT_EQ(visible_of<eng::Button>(h.over_box).size(), 3u);
  h.show_over(30, 3, false, "");
  // Showing without an offer has to reset the pointer, or set_revive_waiting would act on the
  // earlier panel's button.
  EXPECT_EQ(h.revive_btn, nullptr);
  h.set_revive_waiting(true);  // no button: nothing happens
  step();
  EXPECT_EQ(visible_of<eng::Button>(h.over_box).size(), 2u);
}

TEST_F(HudTest, ReviveWaitingDisablesAndShowsLoadingOnlyWithAnAdvertisement) {
  Hud& h = start();
  h.show_over(10, 3, false, "free");
  h.set_revive_waiting(true);
  EXPECT_TRUE(h.revive_btn->disabled);
  // A free revive keeps its caption while waiting; only the disabled state changes.
  EXPECT_EQ(h.revive_btn->text, "GET THE CHEESE BACK");
  int revived = 0;
  h.revive_pressed.connect([&] { ++revived; });
  run(0.5);
  click(h.revive_btn);
  EXPECT_EQ(revived, 0);
  h.set_revive_waiting(false);
  EXPECT_FALSE(h.revive_btn->disabled);
  hush();
  click(h.revive_btn);
  EXPECT_EQ(revived, 1);
  EXPECT_TRUE(h.over->visible);  // the game flow hides it
  EXPECT_EQ(playing(), (std::vector<Played>{{"confirm", -4}}));

  AdsWithPlugin plugin;
  // Set before start, so that the second Hud runs with the plugin from the beginning.
  services.ads = &plugin;
  Hud& h2 = start();
  h2.show_over(10, 3, false, "ad");
  h2.set_revive_waiting(true);
  EXPECT_EQ(h2.revive_btn->text, "Loading the ad…");
  h2.set_revive_waiting(false);
  // Ending the wait does not bring the earlier caption back.
  EXPECT_EQ(h2.revive_btn->text, "Loading the ad…");
  // The plugin is a local of this test and dies with its body, so the pointer must go back to the
  // fixture's ads object first.
  services.ads = &ads;
}

TEST_F(HudTest, GameOverButtonsHideThePanelAndReport) {
  Hud& h = start();
  int fresh = 0, to_menu = 0;
  h.new_game_pressed.connect([&] { ++fresh; });
  h.menu_pressed.connect([&] { ++to_menu; });
  struct Case {
    const char* text;
    Played sound;
    int fresh, to_menu;
  };
  // The counters run on across the cases: the second row still expects fresh == 1 from the first
  // click, which also shows that MENU starts no new game.
  const Case cases[] = {{"PLAY AGAIN", {"confirm", -4}, 1, 0}, {"MENU", {"back", -4}, 1, 1}};
  for (const Case& c : cases) {
    h.show_over(10, 3, false, "free");
    run(0.5);  // faded in and pulsing
    EXPECT_DOUBLE_EQ(h.over->opacity, 1.0);
    eng::Button* b = nullptr;
    // Searched anew after show_over, since a showing replaces the buttons.
    for (auto* k : visible_of<eng::Button>(h.over_box))
      if (k->text == c.text) b = k;
    ASSERT_NE(b, nullptr) << c.text;
    hush();
    click(b);
    EXPECT_FALSE(h.over->visible) << c.text;
    EXPECT_EQ(fresh, c.fresh);
    EXPECT_EQ(to_menu, c.to_menu);
    EXPECT_EQ(playing(), std::vector<Played>{c.sound});
  }
}

TEST_F(HudTest, PauseTwiceLeavesOnePanelAndItsButtonsWork) {
  use_save_file();
  Hud& h = start();
  h.show_menu(false);
  h.show_pause(true);
  // The repeated call must not add a second set of rows; that would give 10 buttons instead of 5.
  h.show_pause(true);
  step();
  auto buttons = visible_of<eng::Button>(h.pause_panel);
  ASSERT_EQ(buttons.size(), 5u);
  EXPECT_EQ(buttons[0]->text, "RESUME");
  EXPECT_EQ(buttons[1]->text, "Sound: on");
  EXPECT_EQ(buttons[2]->text, "Music: on");
  EXPECT_EQ(buttons[3]->text, "Camera: moving");
  EXPECT_EQ(buttons[4]->text, "MENU");
  EXPECT_EQ(label_texts(h.pause_panel), std::vector<std::string>{"Paused"});

  std::vector<bool> paused;
  int to_menu = 0;
  // Connected after the panel is shown, so the list holds just what the clicks report.
  h.pause_toggled.connect([&](bool v) { paused.push_back(v); });
  h.menu_pressed.connect([&] { ++to_menu; });

  // The toggles flip, save and relabel themselves without a toggle sound.
  hush();
  // The toggles change their captions in place, so the pointers collected above stay usable for
  // the checks and clicks that follow.
  click(buttons[2]);
  click(buttons[3]);
  EXPECT_FALSE(profile.music_on);
  EXPECT_FALSE(profile.cam_motion);
  EXPECT_EQ(buttons[2]->text, "Music: off");
  EXPECT_EQ(buttons[3]->text, "Camera: still");
  EXPECT_TRUE(playing().empty());
  EXPECT_TRUE(std::filesystem::exists(save_file));

  // Resuming reports false once. The MENU button is clicked afterwards on the same panel.
  click(buttons[0]);
  EXPECT_EQ(paused, std::vector<bool>{false});
  EXPECT_EQ(playing(), (std::vector<Played>{{"click", -6}}));

  hush();
  click(buttons[4]);
  EXPECT_EQ(to_menu, 1);
  EXPECT_FALSE(h.pause_panel->visible);
  EXPECT_EQ(playing(), (std::vector<Played>{{"back", -4}}));

  h.show_pause(false);
  step();
  EXPECT_TRUE(visible_of<eng::Button>(h.pause_panel).empty());
}

}  // namespace game::hud_test
