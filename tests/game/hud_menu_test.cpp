// The menu: which rows show for the profile, the option buttons, the achievements count and
// the question before a saved run is thrown away.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/ui/text_block.h"
#include "engine/ui/text_field.h"
#include "game/hud_pages.h"
#include "game/hud_style.h"
#include "tests/game/hud_fixture.h"

namespace game::hud_test {
namespace {

TEST_F(HudTest, MenuRowsFollowTheSavedRunTheRecordAndTheLanguage) {
  struct Case {
    bool saved;
    int64_t best;
    const char* lang;
    const char* play;
    const char* lang_btn;
  };
  const Case cases[] = {
      {false, 0, "en", "PLAY", "Русский"},   {true, 0, "en", "CONTINUE", "Русский"},
      {false, 900, "en", "PLAY", "Русский"}, {true, 900, "ru", "ПРОДОЛЖИТЬ", "English"},
      {false, 0, "ru", "ИГРАТЬ", "English"}, {true, 900, "de", "CONTINUE", "Русский"},
  };
  for (const Case& c : cases) {
    std::string what =
        std::string(c.lang) + (c.saved ? " saved" : " no run") + " best " + std::to_string(c.best);
    profile.lang = c.lang;
    profile.best_score = c.best;
    profile.best_wave = 6;
    profile.run = c.saved ? eng::Json{{"wave", 7}, {"score", 5230}} : eng::Json::object();
    Hud& h = start();
    EXPECT_EQ(h.play_btn->text, c.play) << what;
    EXPECT_EQ(h.lang_btn->text, c.lang_btn) << what;
    EXPECT_EQ(h.cont_lbl->visible, c.saved) << what;
    EXPECT_EQ(h.new_btn->visible, c.saved) << what;
    EXPECT_EQ(h.how_lbl->visible, !c.saved) << what;
    EXPECT_EQ(h.best_lbl->visible, c.best > 0) << what;
    if (std::string(c.lang) == "ru") continue;
    if (c.saved) {
      EXPECT_EQ(h.cont_lbl->text, "wave 7 · 5230 points");
    }
    if (c.best > 0) {
      EXPECT_EQ(h.best_lbl->text, "Best: 900  ·  wave 6");
    }
  }
}

// The menu shows the wave and score the game would continue with, however the saved run was
// damaged, and offers no continue for a run the game would not continue.
TEST_F(HudTest, ADamagedSavedRunShowsTheNumbersTheGameContinuesWith) {
  struct Case {
    const char* run;
    const char* line;  // null: no continue offered
  };
  const Case cases[] = {
      {R"({"wave": 5000, "score": -20})", "wave 1000 · 0 points"},
      {R"({"wave": "seven", "score": "lots"})", "wave 1 · 0 points"},
      {R"({"wave": -3, "score": 1e300})", "wave 1 · 2147483647 points"},
      {R"({"wave": 7.9, "score": 12.5, "cards": "yes"})", "wave 7 · 12 points"},
      {R"({"wave": null, "score": [5]})", "wave 1 · 0 points"},
      {R"({"cards": true})", "wave 1 · 0 points"},
      {R"([7, 5230])", nullptr},
      {R"("wave 7")", nullptr},
      {R"(12)", nullptr},
  };
  for (const Case& c : cases) {
    profile.run = eng::parse_json(c.run).value();
    Hud& h = start();
    bool offered = c.line != nullptr;
    EXPECT_EQ(h.play_btn->text, offered ? "CONTINUE" : "PLAY") << c.run;
    EXPECT_EQ(h.cont_lbl->visible, offered) << c.run;
    EXPECT_EQ(h.new_btn->visible, offered) << c.run;
    EXPECT_EQ(h.how_lbl->visible, !offered) << c.run;
    if (!offered) continue;
    EXPECT_EQ(h.cont_lbl->text, c.line) << c.run;
    // The question before starting over names the same wave.
    h._confirm_new_game();
    std::string line = c.line;
    std::string wave = line.substr(5, line.find(" ·") - 5);  // after "wave "
    auto texts = label_texts(h.popup);
    ASSERT_EQ(texts.size(), 2u) << c.run;
    EXPECT_NE(texts[1].find("(wave\u00A0" + wave + ")"), std::string::npos)
        << c.run << ": " << texts[1];
  }
}

TEST_F(HudTest, ShowingTheMenuRefreshesItForARunSavedMeanwhile) {
  Hud& h = start();
  h.show_menu(false);
  EXPECT_TRUE(h.top->visible);
  EXPECT_FALSE(h.menu->visible);
  profile.run = {{"wave", 3}, {"score", 80}};
  h.show_menu(true);
  EXPECT_FALSE(h.top->visible);
  EXPECT_EQ(h.play_btn->text, "CONTINUE");
  EXPECT_TRUE(h.new_btn->visible);
}

// The credits read whole in any window: wrapped, never cut, two lines in a landscape window,
// and clear of every row of the menu.
TEST_F(HudTest, CreditsReadWholeBelowTheMenu) {
  auto squeezed = [](std::string t) {
    std::erase(t, ' ');
    return t;
  };
  const eng::Vec2 sizes[] = {{1280, 720}, {1920, 1080}, {1000, 1000}, {720, 1280}, {480, 854}};
  for (const char* lang : {"en", "ru"}) {
    for (eng::Vec2 size : sizes) {
      for (bool saved : {false, true}) {
        profile.lang = lang;
        profile.best_score = 987654321;
        profile.best_wave = 120;
        profile.run = saved ? eng::Json{{"wave", 120}, {"score", 987654321}} : eng::Json::object();
        Hud& h = start(size.x, size.y);
        std::string where = std::string(lang) + " " + std::to_string(int(size.x)) + "x" +
                            std::to_string(int(size.y)) + (saved ? " saved" : "");
        const eng::Label* c = h.credits_lbl;
        ASSERT_TRUE(c->visible) << where;
        std::string shown;
        for (const auto& line : c->lines()) {
          EXPECT_LE(line.width, c->size.x + 0.5) << where;
          shown += line.text;
        }
        EXPECT_EQ(squeezed(shown), squeezed(c->text)) << where << ": the credits lose text";
        if (size.x >= size.y) {
          EXPECT_LE(c->lines().size(), 2u) << where;
        }
        EXPECT_GE(c->text_size(), CREDITS_MIN_SIZE) << where;

        eng::Rect2 credits{c->global_transform().apply({0, 0}), c->size};
        EXPECT_LE(credits.end().y, size.y - CREDITS_BOTTOM + 0.5) << where;
        std::vector<eng::Control*> shown_controls;
        visible_controls(h.menu, shown_controls);
        for (auto* k : shown_controls) {
          if (k == c || (!dynamic_cast<eng::Label*>(k) && !dynamic_cast<eng::Button*>(k))) continue;
          double bottom = k->global_transform().apply(k->size).y;
          EXPECT_LE(bottom, credits.position.y + 0.5)
              << where << ": " << k->name() << " reaches into the credits";
        }
      }
    }
  }
}

// One layer through a language switch and window changes: the credits follow each of them.
TEST_F(HudTest, CreditsFitAgainAfterALanguageSwitchAndAResize) {
  Hud& h = start(1280, 720);
  auto fits = [&](const char* when) {
    step();
    const eng::Label* c = h.credits_lbl;
    EXPECT_EQ(c->text, bind_words(profile.t("credits"))) << when;
    EXPECT_LE(c->lines().size(), h.size.x >= h.size.y ? 2u : 3u) << when;
    for (const auto& line : c->lines()) EXPECT_LE(line.width, c->size.x + 0.5) << when;
    EXPECT_LE(c->size.x, h.size.x - 2 * CREDITS_SIDE + 0.5) << when;
    EXPECT_LE(c->content_min_size().y, c->size.y + 0.5) << when << ": lines taller than the strip";
    EXPECT_LE(c->global_transform().apply(c->size).y, h.size.y - CREDITS_BOTTOM + 0.5) << when;
  };
  fits("landscape");
  click(h.lang_btn);
  fits("in Russian");
  h.set_viewport({720, 1280, 1});
  fits("portrait");
  click(h.lang_btn);
  fits("portrait in English");
  h.set_viewport({1280, 720, 1});
  fits("landscape again");
}

TEST(BindWords, NumbersAndDashesStayWithTheWordBefore) {
  const std::pair<const char*, const char*> cases[] = {
      {"wave %d · %d points", "wave\u00A0%d ·\u00A0%d points"},
      {"mice — a slam — a combo", "mice\u00A0— a slam\u00A0— a combo"},
      {"%d at the start, -%d and x%d", "%d at the start, -%d and x%d"},
      {"plain words", "plain words"},
      {"", ""},
  };
  for (const auto& [text, bound] : cases) EXPECT_EQ(bind_words(text), bound) << text;
  // Wrapped where "(wave" would end a line (without a font a character is 11 px at 20 px),
  // the bound number goes down with its word.
  auto lines = eng::wrap_text(nullptr, bind_words("the current run (wave %d)"), 20, 120);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().text, "(wave\u00A0%d)");
}

TEST_F(HudTest, OptionButtonsFlipSaveAndSound) {
  use_save_file();
  Hud& h = start();
  int changed = 0;
  h.settings_changed.connect([&] { ++changed; });

  struct Case {
    eng::Button* Hud::*btn;
    bool Game::*flag;  // null: the language
    const char* text_after;
  };
  const Case cases[] = {
      {&Hud::motion_btn, &Game::cam_motion, "Camera: still"},
      {&Hud::music_btn, &Game::music_on, "Music: off"},
      {&Hud::sound_btn, &Game::sound_on, "Sound: off"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(save_file);
    bool before = profile.*c.flag;
    hush();
    EXPECT_TRUE(click(h.*c.btn));
    EXPECT_EQ(profile.*c.flag, !before) << c.text_after;
    EXPECT_EQ((h.*c.btn)->text, c.text_after);
    EXPECT_TRUE(std::filesystem::exists(save_file)) << c.text_after << ": not saved";
    // Switching sound off is silent; the others play the toggle.
    std::vector<Played> want;
    if (profile.sound_on) want = {{"toggle", -6}};
    EXPECT_EQ(playing(), want) << c.text_after;
  }
  // Sound back on: the toggle is heard.
  hush();
  click(h.sound_btn);
  EXPECT_EQ(playing(), (std::vector<Played>{{"toggle", -6}}));
  EXPECT_EQ(changed, 0);

  // The saved file holds the flipped options.
  Game reread;
  reread.save_path = save_file;
  reread.load_save();
  EXPECT_FALSE(reread.cam_motion);
  EXPECT_FALSE(reread.music_on);
  EXPECT_TRUE(reread.sound_on);
}

TEST_F(HudTest, MusicButtonsStopAndRestartTheMusic) {
  Hud& h = start();
  sfx->set_music("menu");
  ASSERT_TRUE(sfx->music->playing());
  click(h.music_btn);
  EXPECT_FALSE(sfx->music->playing());
  click(h.music_btn);
  EXPECT_TRUE(sfx->music->playing());

  h.show_menu(false);
  h.show_pause(true);
  step();
  auto buttons = visible_of<eng::Button>(h.pause_panel);
  ASSERT_EQ(buttons.size(), 5u);
  click(buttons[2]);
  EXPECT_FALSE(sfx->music->playing());
  click(buttons[2]);
  EXPECT_TRUE(sfx->music->playing());
}

TEST_F(HudTest, AnUnknownLanguageShowsEnglishAndTheButtonSwitchesToRussian) {
  profile.lang = "de";
  Hud& h = start();
  int changed = 0;
  h.settings_changed.connect([&] { ++changed; });
  EXPECT_EQ(h.title_lbl->text, "TARVOLINE");
  click(h.lang_btn);
  EXPECT_EQ(profile.lang, "ru");
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(h.title_lbl->text, "ТАРВОЛИНА");
  EXPECT_EQ(h.lang_btn->text, "English");
  EXPECT_EQ(h.sound_btn->text, "Звук: вкл");
  click(h.lang_btn);
  EXPECT_EQ(profile.lang, "en");
  EXPECT_EQ(h.play_btn->text, "PLAY");
  EXPECT_EQ(changed, 2);
}

TEST_F(HudTest, AchievementsCountHeldIdsOnlyAndUpdateAtOnce) {
  profile.ach["double"] = 0;
  profile.ach["not_an_achievement"] = 0;
  profile.ach["wave50"] = 0;
  Hud& h = start();
  EXPECT_EQ(h.ach_btn->text, "Achievements  2/31");
  profile.unlock(game::Ach::FIRST_SQUASH);
  EXPECT_EQ(h.ach_btn->text, "Achievements  3/31");
}

TEST_F(HudTest, MenuButtonsRaiseTheirEventsWithTheirSounds) {
  Hud& h = start();
  int play = 0;
  h.play_pressed.connect([&] { ++play; });
  hush();
  press(h.play_btn);
  EXPECT_EQ(play, 1);
  EXPECT_EQ(playing(), (std::vector<Played>{{"hover", -16}, {"confirm", -4}}));
}

TEST_F(HudTest, NewGameAsksFirstAndCancelKeepsTheRun) {
  profile.run = {{"wave", 9}, {"score", 700}};
  Hud& h = start();
  int fresh = 0;
  h.new_game_pressed.connect([&] { ++fresh; });

  hush();
  click(h.new_btn);
  step();
  EXPECT_EQ(playing(), (std::vector<Played>{{"click", -6}}));
  ASSERT_TRUE(h.popup->visible);
  auto texts = label_texts(h.popup);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "New game");
  EXPECT_EQ(texts[1], "Start over? The current run (wave\u00A09) will be lost.");
  auto buttons = visible_of<eng::Button>(h.popup);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->text, "START OVER");
  EXPECT_EQ(buttons[1]->text, "Cancel");

  hush();
  click(buttons[1]);
  step();
  EXPECT_FALSE(h.popup->visible);
  EXPECT_EQ(fresh, 0);
  EXPECT_TRUE(playing().empty());
  EXPECT_TRUE(h.menu->visible);

  // Asking twice leaves one question; yes starts over once.
  click(h.new_btn);
  h._confirm_new_game();
  step();
  buttons = visible_of<eng::Button>(h.popup);
  ASSERT_EQ(buttons.size(), 2u);
  hush();
  click(buttons[0]);
  EXPECT_EQ(fresh, 1);
  EXPECT_FALSE(h.popup->visible);
  EXPECT_EQ(playing(), (std::vector<Played>{{"confirm", -4}}));
}

TEST_F(HudTest, ARunThatBeginsClosesTheQuestion) {
  profile.run = {{"wave", 2}, {"score", 10}};
  Hud& h = start();
  h._confirm_new_game();
  h.show_menu(false);
  step();
  EXPECT_FALSE(h.popup->visible);
  EXPECT_TRUE(visible_of<eng::Button>(h.popup).empty());
}

// Escape and Backspace close what lies on top: the popup first, then the page, each as its
// cancel or back button would; with nothing open they are left to the game (Escape pauses).
TEST_F(HudTest, PageKeysCloseThePopupThenThePage) {
  using eng::InputEvent;
  using eng::Key;
  profile.run = {{"wave", 4}, {"score", 90}};
  Hud& h = start();
  auto key = [&](Key k, bool echo = false) { return h.input(InputEvent::key_down(k, echo)); };

  struct Case {
    const char* what;
    Key key;
  };
  for (const Case& c : {Case{"escape", Key::ESCAPE}, Case{"backspace", Key::BACKSPACE}}) {
    h.show_leaders();
    step();
    ASSERT_TRUE(h.pages->page_open()) << c.what;
    hush();
    EXPECT_FALSE(key(c.key, /*echo=*/true)) << c.what;  // a held key's repeats do nothing
    EXPECT_TRUE(h.pages->page_open()) << c.what;
    EXPECT_TRUE(key(c.key)) << c.what;
    step();
    EXPECT_FALSE(h.pages->page_open()) << c.what;
    EXPECT_TRUE(h.menu->visible) << c.what;
    EXPECT_EQ(playing(), (std::vector<Played>{{"back", -4}})) << c.what;

    h._confirm_new_game();
    step();
    ASSERT_TRUE(h.popup->visible) << c.what;
    EXPECT_TRUE(key(c.key)) << c.what;
    step();
    EXPECT_FALSE(h.popup->visible) << c.what;
    EXPECT_TRUE(h.menu->visible) << c.what;
  }

  // The name dialog over the leaderboard: Backspace edits the name, Escape closes the dialog,
  // a second Escape the page under it.
  profile.pname = "Mo";
  h.show_leaders();
  h.pages->_rename_dialog(nullptr);
  step();
  step();
  auto fields = visible_of<eng::TextField>(h.popup);
  ASSERT_EQ(fields.size(), 1u);
  ASSERT_EQ(h.focused(), fields[0]);
  EXPECT_TRUE(key(Key::BACKSPACE));
  EXPECT_EQ(fields[0]->text(), "M");
  EXPECT_TRUE(h.popup->visible);
  EXPECT_TRUE(key(Key::ESCAPE));
  step();
  EXPECT_FALSE(h.popup->visible);
  EXPECT_TRUE(h.pages->page_open());
  EXPECT_TRUE(key(Key::ESCAPE));
  step();
  EXPECT_FALSE(h.pages->page_open());

  // Nothing open: the keys pass on, in the menu and in play.
  EXPECT_FALSE(key(Key::ESCAPE));
  EXPECT_FALSE(key(Key::BACKSPACE));
  h.show_menu(false);
  step();
  EXPECT_FALSE(key(Key::ESCAPE));
}

}  // namespace
}  // namespace game::hud_test

namespace game::hud_test {
namespace {

// Progress that is not being saved is said where the player looks: the menu's note for a copy
// that does not save, and for a failing save a toast of its reason (once) with the same note.
TEST_F(HudTest, TheMenuAndAToastSayWhenProgressIsNotSaved) {
  Hud& h = start();
  EXPECT_FALSE(h.save_note_lbl->visible);

  profile.read_only = true;
  h.refresh_texts();
  EXPECT_TRUE(h.save_note_lbl->visible);
  EXPECT_EQ(h.save_note_lbl->text,
            bind_words("The game is open twice: progress is saved only in the other window"));

  profile.read_only = false;
  profile.save_path = "/dev/null/tarvoline.cfg";  // its folder is a file
  EXPECT_FALSE(profile.save());
  EXPECT_FALSE(profile.save());  // the same reason again: no second toast
  // The texts of the labels under each toast.
  std::function<void(const eng::Node*, std::string&)> texts = [&](const eng::Node* n,
                                                                  std::string& out) {
    if (auto* l = dynamic_cast<const eng::Label*>(n)) out += l->text;
    for (size_t i = 0; i < n->child_count(); ++i) texts(n->child(i), out);
  };
  std::vector<std::string> toasts;
  for (size_t i = 0; i < h.pages->toasts->child_count(); ++i) {
    toasts.emplace_back();
    texts(h.pages->toasts->child(i), toasts.back());
  }
  EXPECT_EQ(toasts, std::vector<std::string>{
                        "Progress cannot be saved: a file stands where its folder should be"});
  h.refresh_texts();
  EXPECT_TRUE(h.save_note_lbl->visible);
  EXPECT_EQ(h.save_note_lbl->text, bind_words(profile.save_problem_text()));

  profile.lang = "ru";
  h.refresh_texts();
  EXPECT_EQ(h.save_note_lbl->text,
            bind_words("Прогресс не сохраняется: на месте папки лежит файл"));
}

}  // namespace
}  // namespace game::hud_test
