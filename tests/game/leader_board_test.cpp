// What the pages read from the score service's replies: rows, the own row, totals, digit
// grouping, shares, and untrusted names and numbers.
#include "game/leader_board.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/text/utf8.h"

namespace {

using eng::Json;
using game::read_leader_board;

Json row(int64_t rank, const std::string& name, int64_t score) {
  return Json{{"rank", rank}, {"name", name}, {"score", score}};
}

TEST(LeaderBoardTest, OwnRowIsTakenFromRowsOrFromTheMeMap) {
  struct Case {
    const char* what;
    Json data;
    size_t rows;
    bool extra_me;
    int64_t me_rank;
  };
  // Carries the own-row mark inside the list, unlike the plain rows made by row().
  Json mine = row(2, "me", 50);
  mine["me"] = true;
  // A marked row among the rows wins over the "me" map, so the player is not listed twice. The map
  // is used when no row is marked, even with an empty list. me_rank is read just where extra_me is
  // true; the zeros are fillers.
  const Case cases[] = {
      {"own row among rows", Json{{"rows", {row(1, "a", 90), mine}}, {"me", row(2, "me", 50)}}, 2,
       false, 0},
      {"me map only", Json{{"rows", {row(1, "a", 90)}}, {"me", row(812, "me", 5)}}, 1, true, 812},
      {"empty rows with a me map", Json{{"rows", Json::array()}, {"me", row(7, "me", 5)}}, 0, true,
       7},
      {"me that is no map", Json{{"rows", {row(1, "a", 90)}}, {"me", "me"}}, 1, false, 0},
      {"no rows at all", Json::object(), 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game::LeaderBoard b = read_leader_board(c.data);
    EXPECT_EQ(b.rows.size(), c.rows);
    // Stops on a mismatch, because b.me is dereferenced below.
    ASSERT_EQ(b.me.has_value(), c.extra_me);
    if (c.extra_me) {
      // The map itself has no "me" mark, so the reader has to set it.
      EXPECT_TRUE(b.me->me);
      EXPECT_EQ(b.me->rank, c.me_rank);
    }
  }
}

TEST(LeaderBoardTest, MalformedEntriesAndNumbersAreSkippedOrAbsent) {
  Json rows = Json::array();
  rows.push_back(42);     // not a map: skipped
  rows.push_back("row");  // not a map: skipped
  rows.push_back(Json{{"rank", 3.0}, {"name", 7}, {"score", "100"}, {"wave", 2.5}});
  // 2^63 is one more than the largest int64_t, so the rank is absent. The score may be negative,
  // but a negative wave becomes 0, and the text "true" does not count as a boolean.
  rows.push_back(Json{{"rank", uint64_t(1) << 63}, {"score", -5}, {"wave", -3}, {"me", "true"}});
  rows.push_back(
      Json{{"rank", 4}, {"name", "ok"}, {"score", 1000}, {"wave", 6}, {"country", "RU"}});
  Json data{{"rows", rows}, {"total", 12.0}};
  game::LeaderBoard b = read_leader_board(data);
  // Five entries less the two that are no maps, so index 0 is the third one pushed. A bad field
  // costs that field, not its row.
  ASSERT_EQ(b.rows.size(), 3u);
  // A real (even a whole one), a text or a number outside int64_t counts as absent.
  EXPECT_FALSE(b.rows[0].rank);
  EXPECT_EQ(b.rows[0].name, "");
  EXPECT_FALSE(b.rows[0].score);
  EXPECT_EQ(b.rows[0].wave, 0);
  EXPECT_FALSE(b.rows[1].rank);
  EXPECT_EQ(b.rows[1].score, -5);
  EXPECT_EQ(b.rows[1].wave, 0);
  EXPECT_FALSE(b.rows[1].me);
  EXPECT_EQ(b.rows[2].rank, 4);
  EXPECT_EQ(b.rows[2].wave, 6);
  EXPECT_EQ(b.rows[2].country, "RU");
  EXPECT_EQ(b.total, 0);
  // Rows of the wrong type do not keep the total from being read.
  EXPECT_EQ(read_leader_board(Json{{"rows", "many"}, {"total", 9}}).total, 9);
  EXPECT_TRUE(read_leader_board(Json::array()).rows.empty());
}

TEST(LeaderBoardTest, AtMostTwoHundredRowsAreKept) {
  Json rows = Json::array();
  for (int i = 0; i < 500; ++i) rows.push_back(row(i + 1, "p", 1000 - i));
  game::LeaderBoard b = read_leader_board(Json{{"rows", rows}});
  ASSERT_EQ(b.rows.size(), game::MAX_LEADER_ROWS);
  // Ranks run from 1 to 500 in order, so a last rank of 200 shows that the front of the list is
  // kept.
  EXPECT_EQ(b.rows.back().rank, 200);
}

TEST(LeaderBoardTest, ServiceTextsLoseControlAndDirectionCharacters) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Line breaks become one space, with \r\n counted as a single break, while other control and
  // direction characters vanish without one. Some literals are split because a hex escape swallows
  // all hex digits after it: \x07 followed directly by "de" would be read as one longer escape.
  const Case cases[] = {
      {"two\nlines", "two lines"},
      {"crlf\r\nend", "crlf end"},
      {"para\xE2\x80\xA8sep", "para sep"},  // U+2028
      {"\xE2\x80\xAE"
       "evil\xE2\x80\xAC",
       "evil"},                                // right-to-left override and pop
      {"\xE2\x81\xA6iso\xE2\x81\xA9", "iso"},  // isolates
      {"tab\tbell\x07"
       "del\x7F",
       "tabbelldel"},
      {"\xC2\x9B"
       "c1",
       "c1"},  // a C1 control
      {"Вася Пупкин", "Вася Пупкин"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::clean_service_text(c.in), c.out) << c.in;
  std::string longest(300, 'x');
  EXPECT_EQ(eng::utf8::length(game::clean_service_text(longest)), game::MAX_SERVICE_TEXT);
  // The limit counts characters, not bytes: three Cyrillic letters take six bytes in UTF-8.
  EXPECT_EQ(game::clean_service_text("абвгд", 3), "абв");
}

TEST(LeaderBoardTest, DigitsAreGroupedByThrees) {
  struct Case {
    int64_t n;
    const char* text;
  };
  // The sign is not a digit for grouping, so -999 gets no space. The smallest int64_t has no
  // positive counterpart in its type, so plain negation would overflow there.
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1 000"},
      {10000, "10 000"},
      {250000, "250 000"},
      {1234567, "1 234 567"},
      {-1000, "-1 000"},
      {-999, "-999"},
      {std::numeric_limits<int64_t>::max(), "9 223 372 036 854 775 807"},
      {std::numeric_limits<int64_t>::min(), "-9 223 372 036 854 775 808"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::_fmt(c.n), c.text) << c.n;
}

TEST(LeaderBoardTest, SharesShowOneDecimalBelowTenAndWholeNumbersAbove) {
  struct Case {
    double p;
    const char* text;
  };
  // The unrounded value picks the format: 9.99 is below ten, keeps one decimal and reads "10.0",
  // while 10 reads "10". Zero drops its decimal, halves such as 10.5 round up, values above 100
  // are capped, and negative or NaN shares give an empty text.
  const Case cases[] = {
      {3.33, "3.3"},
      {0, "0"},
      {57.6, "58"},
      {9.99, "10.0"},
      {10, "10"},
      {2.5, "2.5"},
      {10.5, "11"},
      {99.5, "100"},
      {150, "100"},
      {-1, ""},
      {std::numeric_limits<double>::quiet_NaN(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(game::share_text(c.p), c.text) << c.p;
}

}  // namespace
