// The leaderboard and achievements pages: what each reply shows, the period tabs, the own row,
// late replies after the page closed or changed, and the page frame in every window shape.
#include "game/hud_pages.h"

#include <gtest/gtest.h>

#include "game/achievements.h"
#include "game/badge.h"
#include "tests/game/pages_fixture.h"

namespace game::test {
namespace {

using eng::Json;

// The least a row carries. Tests add "wave", "country" or "me" themselves where they matter.
Json row(int64_t rank, const std::string& name, int64_t score) {
  return Json{{"rank", rank}, {"name", name}, {"score", score}};
}

// The list's rows as one line each: row panels as "[*]rank name ... score" (* for the own row),
// other labels as their text.
std::vector<std::string> shown(eng::Control* list) {
  std::vector<std::string> out;
  for (size_t i = 0; i < list->child_count(); ++i) {
    eng::Node* n = list->child(i);
    // Children that are no longer live are skipped, so discarded rows do not show among the
    // current ones.
    if (!n->is_live()) continue;
    if (auto* p = dynamic_cast<eng::Panel*>(n)) {
      // The own row is known by its border colour alone, so a change of the page's highlight
      // colour has to be followed here.
      bool me = p->style.border_color == C_EDGE;
      std::string line;
      // A flag and not a test for an empty line: a row without a rank has an empty first text and
      // must keep its leading bar, as in "|no rank|1".
      bool first = true;
      for (const std::string& t : texts_of(p)) {
        line += (first ? "" : "|") + t;
        first = false;
      }
      out.push_back(me ? "*" + line : line);
    } else if (auto* l = dynamic_cast<eng::Label*>(n)) {
      out.push_back(l->text);
    }
  }
  return out;
}

// Counts panels only, so separators and messages between the rows do not shift the index. The
// first label in a row is taken as its rank, and an index past the last row gives null.
eng::Label* rank_label(eng::Control* list, size_t row_index) {
  size_t k = 0;
  for (auto* p : all_of<eng::Panel>(list))
    if (k++ == row_index) return all_of<eng::Label>(p).front();
  return nullptr;
}

TEST_F(PagesTest, RepliesFillTheListInOrder) {
  // This row carries the flag inside "rows". The first case sends the "me" map as well, and the
  // player must still appear once, highlighted in place, with no separator.
  Json mine = row(2, "me", 5000);
  mine["me"] = true;
  struct Case {
    const char* what;
    Json data;
    std::vector<std::string> lines;
  };
  // Scores are grouped by thousands, 250000 as "250 000", while the rank 4812 and the total 5000
  // stay plain. A reply without "total" gets no players line.
  const Case cases[] = {
      {"own row among rows: highlighted, nothing after",
       Json{{"rows", {row(1, "ann", 250000), mine}}, {"me", row(2, "me", 5000)}, {"total", 2}},
       {"1|ann|250 000", "*2|me|5 000", "players: 2"}},
      {"me map only: separator and own row after the top rows",
       Json{{"rows", {row(1, "ann", 999)}}, {"me", row(4812, "me", 10)}, {"total", 5000}},
       {"1|ann|999", "···", "*4812|me|10", "players: 5000"}},
      {"empty rows with a me map",
       Json{{"rows", Json::array()}, {"me", row(3, "me", 0)}},
       {"No scores yet. Be the first!", "···", "*3|me|0"}},
      {"nothing", Json::object(), {"No scores yet. Be the first!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reply is set before the page opens, because the list is filled by the time
    // show_leaders() returns and no frame is run before it is read.
    net.top_reply = {true, c.data};
    pages->show_leaders();
    EXPECT_EQ(shown(list()), c.lines);
  }
}

TEST_F(PagesTest, OfflineShowsTheOfflineLineAtOnceAndTheNameStaysEmpty) {
  OfflineNet offline;
  services.net = &offline;
  // The pages are built again so that they work with the offline service. The "page" nodes still
  // on the root are queued for deletion first, so lookups meet the new page.
  pages = nullptr;
  for (size_t i = 0; i < root->child_count(); ++i)
    if (root->child(i)->name() == "page") root->child(i)->queue_free();
  pages = std::make_unique<HudPages>(*root, services, hooks());
  pages->show_leaders();
  EXPECT_EQ(shown(list()), std::vector<std::string>{"No connection to the server"});
  EXPECT_EQ(pages->name_label->text, "…");
  EXPECT_FALSE(menu->visible);

  pages->show_achievements();
  // The share labels exist for every achievement even offline; they just hold no text.
  for (const char* id : ACHIEVEMENTS)
    EXPECT_EQ(pages->page->find_as<eng::Label>(std::string("share_") + id)->text, "");
}

TEST_F(PagesTest, RowColumnsFollowRankWaveAndCountry) {
  Json rows = Json::array();
  for (int64_t r = 1; r <= 4; ++r) rows.push_back(row(r, "p", 100));
  // Wave 0 and an empty country count as not given and add no column. A rank of 0 is still printed
  // as "0", unlike a missing one, which leaves its text empty.
  rows[0]["wave"] = 12;
  rows[1]["wave"] = 0;
  rows[2]["country"] = "";
  rows[3]["country"] = "DE";
  rows.push_back(row(0, "zero", 1));
  rows.push_back(Json{{"name", "no rank"}, {"score", 1}});
  net.top_reply = {true, Json{{"rows", rows}}};
  pages->show_leaders();
  EXPECT_EQ(shown(list()), (std::vector<std::string>{"1|p|wave 12|100", "2|p|100", "3|p|100",
                                                     "4|p|DE|100", "0|zero|1", "|no rank|1"}));
  // Ranks 1 to 3 have colours of their own. Rank 4, rank 0 and the missing rank all share the
  // plain translucent white.
  const eng::Color expected[] = {{1, 0.82, 0.2},  {0.85, 0.88, 0.95}, {0.9, 0.55, 0.28},
                                 {1, 1, 1, 0.85}, {1, 1, 1, 0.85},    {1, 1, 1, 0.85}};
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(rank_label(list(), i)->style.color, expected[i]) << "row " << i;
}

TEST_F(PagesTest, TabsSelectThePeriodAndOnlyTheLatestReplyFills) {
  // In this mode replies wait until fire(), which answers the oldest request first. That lets the
  // test deliver the "all" reply after the day tab was chosen.
  net.mode = FakeNet::Mode::HOLD;
  pages->show_leaders();
  EXPECT_EQ(net.tops, std::vector<std::string>{"all"});
  EXPECT_EQ(shown(list()), std::vector<std::string>{"Loading…"});

  eng::Button* day = button(pages->page, "Today");
  ASSERT_TRUE(day);
  EXPECT_TRUE(click(day));
  frame();
  EXPECT_EQ(pages->period, "day");
  // Opening the page asked for "all" and the tab adds a second request; the first one is not
  // withdrawn and is still waiting.
  EXPECT_EQ(net.tops, (std::vector<std::string>{"all", "day"}));
  ASSERT_EQ(played("click").size(), 1u);
  EXPECT_DOUBLE_EQ(played("click")[0].db, -8);
  for (const char* p : {"day", "week", "all"}) {
    auto* tab = pages->page->find_as<eng::Button>(p);
    EXPECT_EQ(tab->style_normal.bg_color, std::string(p) == "day" ? C_BTN : SECONDARY) << p;
  }

  // The all-time reply comes late: the day tab is selected now, so it is dropped.
  net.fire(true, Json{{"rows", {row(1, "all-time", 9)}}});
  EXPECT_EQ(shown(list()), std::vector<std::string>{"Loading…"});
  net.fire(true, Json{{"rows", {row(1, "today", 3)}}});
  EXPECT_EQ(shown(list()), std::vector<std::string>{"1|today|3"});
}

TEST_F(PagesTest, LateRepliesAfterClosingOrReopeningFillNothingOld) {
  net.mode = FakeNet::Mode::HOLD;
  pages->show_leaders();  // the name is empty: a greeting is asked too
  EXPECT_EQ(net.hellos, 1);
  pages->close_page();
  EXPECT_TRUE(menu->visible);
  EXPECT_EQ(refreshes, 1);
  // The frame lets the closed page's controls go before the replies arrive, so these find no list
  // and no name label.
  frame();
  net.fire(true, Json{{"rows", {row(1, "late", 1)}}});
  net.hello_ok = true;
  net.hello_name = "Greeted";
  net.finish_hello();  // the page's label is gone: nothing to fill
  EXPECT_FALSE(pages->page->visible);
  // The late replies have not built anything on the hidden page either.
  EXPECT_EQ(pages->page->child_count(), 0u);

  // Reopened: the old reply for the first list does not reach the new one.
  game.pname.clear();
  pages->show_leaders();
  pages->show_leaders();  // replaced at once, before the frame ends
  frame();
  // Both openings ask for the same period, so here the period cannot tell the stale reply from the
  // current one. The first reply belongs to the replaced list and must be dropped for that reason
  // alone.
  ASSERT_EQ(net.held.size(), 2u);
  net.fire(true, Json{{"rows", {row(1, "first page", 1)}}});
  EXPECT_EQ(shown(list()), std::vector<std::string>{"Loading…"});
  net.fire(true, Json{{"rows", {row(1, "second page", 1)}}});
  EXPECT_EQ(shown(list()), std::vector<std::string>{"1|second page|1"});
  // The greeting still answers with the name set above, and this time there is an open page whose
  // label can take it.
  net.finish_hello();
  EXPECT_EQ(pages->name_label->text, "Greeted");
}

TEST_F(PagesTest, ServiceNamesAreMadeSafeAndCutAtTheirWidth) {
  std::string long_name;
  for (int i = 0; i < 40; ++i) long_name += "Щ";
  // The line break in the name becomes a space and the three-byte character before "c" is dropped,
  // giving "a bc". The literal is split there because "c" is a hex digit and would otherwise be
  // read as part of the escape.
  net.top_reply = {true, Json{{"rows",
                               {row(1,
                                    "a\nb\xE2\x80\xAE"
                                    "c",
                                    1),
                                row(2, long_name, 2)}}}};
  // Carriage return and line feed together give one space, not two.
  game.pname = "Me\r\nToo";
  pages->show_leaders();
  EXPECT_EQ(pages->name_label->text, "Me Too");
  EXPECT_EQ(shown(list())[0], "1|a bc|1");
  // Sizes and transforms are read below, so the layout has to be brought up to date first.
  ui->layout();
  // The long name is cut inside its row, which stays inside the page's panel.
  auto rows = all_of<eng::Panel>(list());
  ASSERT_EQ(rows.size(), 2u);
  double right = rows[1]->global_transform().apply(rows[1]->size).x;
  // The first panel found on the page is its frame; the row panels lie inside it.
  eng::Control* frame_panel = all_of<eng::Panel>(pages->page).front();
  EXPECT_LE(right, frame_panel->global_transform().apply(frame_panel->size).x);
}

TEST_F(PagesTest, AchievementsPageCountsKnownIdsAndFillsShares) {
  game.ach[ACHIEVEMENTS[0]] = 1;
  game.ach["no_such_id"] = 1;  // a profile may carry ids this game does not know
  game.ach[ACHIEVEMENTS[1]] = 1;
  // 10 of 300 players reads as 3.3%. 600 of 300 would be 200% and is held at 100%, and an id
  // missing from the counts reads as 0%.
  net.ach_stats =
      Json{{"players", 300}, {"counts", {{ACHIEVEMENTS[0], 10}, {ACHIEVEMENTS[1], 600}}}};
  net.mode = FakeNet::Mode::HOLD;
  pages->show_achievements();
  // Counted over the known ids, so "no_such_id" adds nothing to the number expected in the header.
  int held = 0;
  for (const char* id : ACHIEVEMENTS) held += game.has_ach(id);
  EXPECT_TRUE(label(pages->page, std::to_string(held) + " of 31"))
      << testing::PrintToString(texts_of(pages->page));
  auto share = [&](const char* id) {
    return pages->page->find_as<eng::Label>(std::string("share_") + id)->text;
  };
  // From the statistics already held, at once; shares above 100 % are clamped.
  EXPECT_EQ(share(ACHIEVEMENTS[0]), "3.3% of players");
  EXPECT_EQ(share(ACHIEVEMENTS[1]), "100% of players");
  EXPECT_EQ(share(ACHIEVEMENTS[2]), "0% of players");
  EXPECT_EQ(net.syncs, 1);

  // Fresh statistics when the service answers.
  net.stats_on_sync = Json{{"players", 1000}, {"counts", {{ACHIEVEMENTS[0], 576}}}};
  net.fire(true);
  EXPECT_EQ(share(ACHIEVEMENTS[0]), "58% of players");

  // Badges and highlights follow the unlocked ids.
  auto badges = all_of<Badge>(pages->page);
  // Badges are matched to ids by position, so their number has to agree before the loop indexes
  // them.
  ASSERT_EQ(badges.size(), ACHIEVEMENTS.size());
  for (size_t i = 0; i < ACHIEVEMENTS.size(); ++i)
    EXPECT_EQ(badges[i]->got, game.has_ach(ACHIEVEMENTS[i])) << ACHIEVEMENTS[i];

  // A reply after the page closed touches nothing.
  pages->show_achievements();
  pages->close_page();
  frame();
  net.fire(true);
  EXPECT_EQ(pages->page->child_count(), 0u);
}

// Every share, 100 % included, reads on one line in both window shapes and languages, and the
// column is as wide in every row.
TEST_F(PagesTest, SharesReadOnOneLineInOneColumn) {
  Json counts = Json::object();
  // With 1000 players each count is a share in tenths of a percent: 1000 is 100%, 71 is 7.1% and 0
  // is 0%. The cycle mixes short and long texts, which would show a column sized row by row.
  const int per_thousand[] = {1000, 71, 576, 0, 99, 999};
  for (size_t i = 0; i < ACHIEVEMENTS.size(); ++i) counts[ACHIEVEMENTS[i]] = per_thousand[i % 6];
  net.ach_stats = Json{{"players", 1000}, {"counts", counts}};
  for (const char* lang : {"en", "ru"})
    for (eng::Vec2 size : {eng::Vec2{1280, 720}, eng::Vec2{720, 1280}}) {
      SCOPED_TRACE(std::string(lang) + " " + std::to_string(int(size.x)));
      game.lang = lang;
      // The window is resized before the page opens, because an open page keeps the size it was
      // opened with.
      resize(size);
      pages->show_achievements();
      frame();
      // Negative until the first share is measured. It starts again for each language and window,
      // since the column only has to agree within one page.
      double width = -1;
      for (const char* id : ACHIEVEMENTS) {
        auto* share = pages->page->find_as<eng::Label>(std::string("share_") + id);
        ASSERT_TRUE(share) << id;
        // An empty label could pass the checks below without showing that a share fits.
        ASSERT_FALSE(share->text.empty()) << id;
        EXPECT_EQ(share->lines().size(), 1u) << share->text;
        if (width < 0) width = share->size.x;
        EXPECT_DOUBLE_EQ(share->size.x, width) << share->text;
      }
    }
}

TEST_F(PagesTest, SharesStayEmptyWithoutStatistics) {
  // With no players there is nothing to divide by. The text stays empty, since "0% of players"
  // would claim that the achievement had been counted and nobody held it.
  net.ach_stats = Json{{"players", 0}};
  pages->show_achievements();
  EXPECT_EQ(pages->page->find_as<eng::Label>(std::string("share_") + ACHIEVEMENTS[0])->text, "");
}

TEST_F(PagesTest, BackButtonClosesThePageWithItsSound) {
  pages->show_achievements();
  eng::Button* back = button(pages->page, "BACK");
  ASSERT_TRUE(back);
  EXPECT_TRUE(click(back));
  // Read straight after the click with no frame between, so closing has to take effect at once.
  EXPECT_FALSE(pages->page_open());
  EXPECT_TRUE(menu->visible);
  ASSERT_EQ(played("back").size(), 1u);
  EXPECT_DOUBLE_EQ(played("back")[0].db, -4);
}

TEST_F(PagesTest, ThePageTakesTheClickAndKeepsItsSizeOnResize) {
  pages->show_leaders();
  ui->layout();
  eng::Control* panel = all_of<eng::Panel>(pages->page).front();
  // The panel is centred in the 1280 by 720 window: (1280 - 780) / 2 = 250 and (720 - 692) / 2 =
  // 14. The click at (5, 5) below therefore misses it.
  EXPECT_EQ(panel->size, (eng::Vec2{780, 692}));
  EXPECT_EQ(panel->position, (eng::Vec2{250, 14}));
  EXPECT_TRUE(click_at({5, 5}));  // on the dim layer: the game hears nothing
  resize({720, 1280});
  // The panel is now wider than the 720 window and still unchanged; a new size is chosen only when
  // a page is opened.
  EXPECT_EQ(panel->size, (eng::Vec2{780, 692}));
}

// Every control of a page lies inside the page's panel across the width, and the header inside
// it both ways, for each window shape and language.
TEST_F(PagesTest, PagesFitTheirPanelInEveryShapeAndLanguage) {
  // Long names, large scores and both optional columns fill each row, so the width is under the
  // most strain. The last score is 1234567 * 30 = 37037010.
  Json rows = Json::array();
  for (int i = 1; i <= 30; ++i) {
    Json r = row(i, "Длинноеимяигрока Ёжиков", 1234567 * i);
    r["wave"] = 40;
    r["country"] = "RU";
    rows.push_back(r);
  }
  net.top_reply = {true, Json{{"rows", rows}, {"me", row(123456, "Я", 5)}, {"total", 999999}}};
  game.pname = "ОченьДлинноеИмяИгрока";
  for (const char* lang : {"en", "ru"})
    for (eng::Vec2 size : {eng::Vec2{1280, 720}, eng::Vec2{720, 1280}, eng::Vec2{400, 800}})
      for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(std::string(lang) + " " + std::to_string(int(size.x)) + "x" +
                     std::to_string(int(size.y)) + (which ? " achievements" : " leaders"));
        game.lang = lang;
        resize(size);
        which ? pages->show_achievements() : pages->show_leaders();
        frame();
        eng::Control* panel = all_of<eng::Panel>(pages->page).front();
        double left = panel->global_transform().apply({0, 0}).x;
        double right = panel->global_transform().apply(panel->size).x;
        EXPECT_GE(left, 0);
        // The 780 wide panel of the landscape window would not fit in 720 or 400, so the page has
        // to open narrower there.
        EXPECT_LE(right, size.x);
        EXPECT_LE(panel->size.y, size.y);
        // The title breaks at most between its words, never inside them.
        eng::Label* title = label(panel, game.t(which ? "achievements" : "leaders"));
        ASSERT_TRUE(title);
        EXPECT_LE(title->lines().size(), 2u);
        // Only left and right edges are compared, since thirty rows may run on below the visible
        // part of the list.
        for (auto* c : all_of<eng::Control>(panel)) {
          if (!c->visible_in_tree()) continue;
          double l = c->global_transform().apply({0, 0}).x;
          double r = c->global_transform().apply(c->size).x;
          EXPECT_GE(l, left - 0.5) << c->name();
          EXPECT_LE(r, right + 0.5) << c->name() << " " << r << " > " << right;
        }
      }
}

TEST_F(PagesTest, ATinyWindowGivesNoNegativeSizes) {
  // Margins subtracted from a width or height of 0 would go below zero, so sizes worked out that
  // way have to stop at 0.
  resize({0, 0});
  pages->show_leaders();
  ui->layout();
  for (auto* c : all_of<eng::Control>(pages->page)) {
    EXPECT_GE(c->size.x, 0) << c->name();
    EXPECT_GE(c->size.y, 0) << c->name();
  }
}

}  // namespace
}  // namespace game::test
