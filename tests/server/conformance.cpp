// The service's behaviour over HTTP, the same for every store back-end: each endpoint and its
// refusals, retries, ranks against a brute-force oracle, the day and week edges, names, limits,
// plausibility, and that no key is ever logged or stored.
#include <algorithm>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "harness.h"

namespace srvtest {
namespace {

json entry(const std::string& key, int64_t score, const std::string& id = "", int64_t wave = 10,
           int64_t kills = 120, int64_t secs = 600) {
  json e = {{"key", key},   {"score", score}, {"wave", wave},  {"kills", kills},
            {"revives", 0}, {"secs", secs},   {"final", true}, {"ach", json::array()}};
  if (!id.empty()) e["id"] = id;
  return e;
}

std::string entry_id(int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "entry-%010d-abcdef", n);
  return buf;
}

bool ok(const Answer& a) {
  return a.status == 200 && a.body.value("ok", false) == true;
}
std::string error_of(const Answer& a) {
  return a.body.is_object() ? a.body.value("error", "") : std::string();
}

TEST_P(Conformance, HelloIssuesAKeyAndTheStoredNameWins) {
  Harness h(GetParam(), open_limits());
  std::string name;
  const std::string key = h.new_player("  Сырная   Мышь ", &name);
  ASSERT_GE(key.size(), 22u);  // at least 128 bits
  EXPECT_EQ(
      key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos);
  EXPECT_EQ(name, "Сырная Мышь");

  // A known key: the stored name, whatever the game sends.
  Answer again = h.post("/hello", {{"key", key}, {"name", "Other"}, {"lang", "ru"}});
  ASSERT_TRUE(ok(again)) << again.body.dump();
  EXPECT_EQ(again.body["key"], key);
  EXPECT_EQ(again.body["name"], "Сырная Мышь");
  EXPECT_TRUE(again.body["ach"].is_array());

  // An unknown key or an empty one: a new player with a key of ours and a valid name.
  for (const std::string& k : {std::string("not-a-key-we-issued"), std::string()}) {
    Answer fresh = h.post("/hello", {{"key", k}, {"name", ""}});
    ASSERT_TRUE(ok(fresh)) << fresh.body.dump();
    EXPECT_NE(fresh.body["key"], k);
    EXPECT_NE(fresh.body["key"], key);
    EXPECT_GE(fresh.body["name"].get<std::string>().size(), 2u);
  }
  // A wanted name that is taken gives the new player another one.
  std::string second;
  h.new_player("сырная мышь", &second);
  EXPECT_NE(second, "Сырная Мышь");
  EXPECT_FALSE(second.empty());
}

TEST_P(Conformance, RefusalsNameTheirReason) {
  Harness h(GetParam(), open_limits());
  const std::string key = h.new_player("Refusals");
  struct Case {
    const char* path;
    std::string body;
    const char* error;
  };
  const std::string good = entry(key, 100).dump();
  const Case cases[] = {
      {"/score", "not json", "bad_request"},
      {"/score", "[1,2]", "bad_request"},
      {"/score", R"({"key":"x","score":"12"})", "bad_request"},
      {"/score",
       json{{"key", key}, {"score", -1}, {"wave", 1}, {"kills", 0}, {"revives", 0}, {"secs", 0}}
           .dump(),
       "bad_request"},
      {"/score",
       json{{"key", key}, {"score", 1.5}, {"wave", 1}, {"kills", 0}, {"revives", 0}, {"secs", 0}}
           .dump(),
       "bad_request"},
      {"/score",
       json{{"key", key},
            {"score", 10},
            {"wave", 1},
            {"kills", 1},
            {"revives", 0},
            {"secs", 5},
            {"final", "yes"}}
           .dump(),
       "bad_request"},
      {"/score",
       json{{"key", key},
            {"score", 10},
            {"wave", 1},
            {"kills", 1},
            {"revives", 0},
            {"secs", 5},
            {"id", "short"}}
           .dump(),
       "bad_request"},
      {"/score", std::string(20, '[') + std::string(20, ']'), "bad_request"},
      {"/score", entry("unknown-key", 100).dump(), "unknown_key"},
      {"/score", entry(key, 999999999, "", 3, 20, 60).dump(), "implausible"},
      {"/name", json{{"key", key}}.dump(), "bad_request"},
      {"/name", json{{"key", "nobody"}, {"name", "Fine Name"}}.dump(), "unknown_key"},
      {"/name", json{{"key", key}, {"name", "x"}}.dump(), "invalid"},
      {"/ach", json{{"key", key}, {"ids", "first_squash"}}.dump(), "bad_request"},
      {"/ach", json{{"key", ""}, {"ids", json::array()}}.dump(), "unknown_key"},
      {"/hello", json{{"key", 12}}.dump(), "bad_request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body.substr(0, 80));
    const Answer a = h.post_raw(c.path, c.body);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body.value("ok", true), false);
    EXPECT_EQ(error_of(a), c.error);
    EXPECT_FALSE(a.body.value("detail", "").empty());
  }
  EXPECT_TRUE(ok(h.post_raw("/score", good)));
  const Answer bad_period = h.get("/top?period=month&key=" + key);
  EXPECT_EQ(error_of(bad_period), "bad_request");
  EXPECT_EQ(h.get("/nowhere").status, 404);
}

// The oracle: every player's best by the tie rule, then the rank of an entry among the others.
struct Oracle {
  std::map<int64_t, srv::RankEntry> best;  // by player
  void offer(const srv::RankEntry& e) {
    auto it = best.find(e.player_id);
    if (it == best.end() || srv::ranks_ahead(e, it->second)) best[e.player_id] = e;
  }
  int64_t rank_of(const srv::RankEntry& e) const {
    int64_t ahead = 0;
    for (const auto& [p, b] : best)
      if (p != e.player_id && srv::ranks_ahead(b, e)) ++ahead;
    return ahead + 1;
  }
  std::vector<srv::RankEntry> order() const {
    std::vector<srv::RankEntry> v;
    for (const auto& [p, b] : best) v.push_back(b);
    std::sort(v.begin(), v.end(), srv::ranks_ahead);
    return v;
  }
};

TEST_P(Conformance, RanksMatchABruteForceOracleWithTies) {
  Harness h(GetParam(), open_limits());
  std::mt19937 rng(15);
  struct P {
    std::string key, name;
    int64_t id = 0;
  };
  std::vector<P> players(24);
  for (size_t i = 0; i < players.size(); ++i) {
    players[i].key = h.new_player("Player " + std::to_string(i), &players[i].name);
    players[i].id = h.storage().player_by_key_hash(srv::key_hash(players[i].key))->id;
  }
  Oracle all;
  // Few distinct scores and a clock that often stands still: ties on score and on time.
  for (int n = 0; n < 160; ++n) {
    if (rng() % 3 == 0) h.clock().advance(1 + rng() % 5);
    const P& p = players[rng() % players.size()];
    const int64_t score = 100 * (1 + rng() % 8);
    const Answer a = h.post("/score", entry(p.key, score, entry_id(n)));
    ASSERT_TRUE(ok(a)) << a.body.dump();
    const srv::RankEntry e{p.id, score, 10, h.clock().now_ms()};
    all.offer(e);
    ASSERT_EQ(a.body["all"]["rank"], all.rank_of(e)) << "entry " << n;
    ASSERT_EQ(a.body["all"]["total"], static_cast<int64_t>(all.best.size()));
    ASSERT_EQ(a.body["day"], a.body["all"]);  // one day, one week: the same boards
    ASSERT_EQ(a.body["week"], a.body["all"]);
  }
  const std::vector<srv::RankEntry> order = all.order();
  for (const P& me : players) {
    const Answer t = h.top("all", me.key);
    ASSERT_TRUE(ok(t));
    ASSERT_EQ(t.body["total"], static_cast<int64_t>(order.size()));
    const json& rows = t.body["rows"];
    ASSERT_EQ(rows.size(), std::min<size_t>(20, order.size()));
    bool listed = false;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i]["rank"], static_cast<int64_t>(i + 1));
      EXPECT_EQ(rows[i]["score"], order[i].score);
      const auto owner = std::find_if(players.begin(), players.end(),
                                      [&](const P& q) { return q.id == order[i].player_id; });
      EXPECT_EQ(rows[i]["name"], owner->name);
      const bool mine = rows[i].value("me", false);
      EXPECT_EQ(mine, order[i].player_id == me.id);
      listed = listed || mine;
    }
    auto pos = std::find_if(order.begin(), order.end(),
                            [&](const srv::RankEntry& e) { return e.player_id == me.id; });
    if (pos == order.end()) continue;
    if (!listed) {
      ASSERT_TRUE(t.body.contains("me"));
      EXPECT_EQ(t.body["me"]["rank"], pos - order.begin() + 1);
      EXPECT_EQ(t.body["me"]["name"], me.name);
    } else {
      EXPECT_FALSE(t.body.contains("me"));
    }
  }
  // A restart rebuilds the same ranks from the store.
  const Answer before = h.top("all", players[0].key);
  h.restart();
  EXPECT_EQ(h.top("all", players[0].key).body, before.body);
}

TEST_P(Conformance, ARetriedEntryIsStoredOnceAndAnsweredWithRanks) {
  Harness h(GetParam(), open_limits());
  const std::string a = h.new_player("Alpha"), b = h.new_player("Bravo");
  ASSERT_TRUE(ok(h.post("/score", entry(b, 500, entry_id(1)))));
  const Answer first = h.post("/score", entry(a, 300, entry_id(2)));
  ASSERT_TRUE(ok(first));
  EXPECT_EQ(first.body["all"]["rank"], 2);
  // Bravo falls behind; the retry answers the ranks as they are now.
  ASSERT_TRUE(ok(h.post("/score", entry(b, 200, entry_id(3)))));
  h.clock().advance(1000);
  const Answer retry = h.post("/score", entry(a, 300, entry_id(2)));
  ASSERT_TRUE(ok(retry)) << retry.body.dump();
  EXPECT_EQ(retry.body["all"]["rank"], 2);
  EXPECT_EQ(retry.body["all"]["total"], 2);
  // The same id from another player is that player's own entry.
  ASSERT_TRUE(ok(h.post("/score", entry(b, 900, entry_id(2)))));
  int stored = 0;
  h.storage().scan_scores(INT64_MIN, INT64_MAX, [&](const srv::ScoreRecord&) { ++stored; });
  EXPECT_EQ(stored, 4);
  // The retry changed nothing: Alpha's entry keeps its first time.
  const auto pa = h.storage().player_by_key_hash(srv::key_hash(a));
  const auto kept = h.storage().score_by_entry_id(pa->id, entry_id(2));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->at_ms, srv::utc_ms(2026, 12, 30, 12));
}

TEST_P(Conformance, DayAndWeekBoardsTurnOverInUtc) {
  Harness h(GetParam(), open_limits());
  const std::string a = h.new_player("Sunday"), b = h.new_player("Monday");
  // Sunday 2027-01-03 is the last day of 2026-W53.
  h.clock().set(srv::utc_ms(2027, 1, 3, 23, 59, 59) + 999);
  const Answer sun = h.post("/score", entry(a, 400, entry_id(1)));
  ASSERT_TRUE(ok(sun));
  EXPECT_EQ(sun.body["week"]["total"], 1);
  h.clock().advance(1);  // Monday 00:00:00.000: a new day and a new week
  EXPECT_EQ(h.top("day", a).body["total"], 0);
  EXPECT_EQ(h.top("week", a).body["total"], 0);
  EXPECT_EQ(h.top("all", a).body["total"], 1);
  const Answer mon = h.post("/score", entry(b, 100, entry_id(2)));
  ASSERT_TRUE(ok(mon));
  EXPECT_EQ(mon.body["day"]["rank"], 1);
  EXPECT_EQ(mon.body["week"]["rank"], 1);
  EXPECT_EQ(mon.body["all"]["rank"], 2);
  // Sunday's entry, retried on Monday, no longer counts on a day or a week.
  const Answer late = h.post("/score", entry(a, 400, entry_id(1)));
  ASSERT_TRUE(ok(late));
  EXPECT_FALSE(late.body.contains("day"));
  EXPECT_FALSE(late.body.contains("week"));
  EXPECT_EQ(late.body["all"]["rank"], 1);
  // Wednesday: the same week, another day.
  h.clock().set(srv::utc_ms(2027, 1, 6, 8));
  EXPECT_EQ(h.top("week", b).body["rows"][0]["me"], true);
  EXPECT_EQ(h.top("day", b).body["total"], 0);
  // A restart keeps this week's board and drops the days that are over.
  h.restart();
  EXPECT_EQ(h.top("week", b).body["total"], 1);
  EXPECT_EQ(h.top("all", b).body["total"], 2);
}

TEST_P(Conformance, NamesAreNormalisedAndUniqueAfterCaseFolding) {
  Harness h(GetParam(), open_limits());
  const std::string a = h.new_player(), b = h.new_player();
  struct Case {
    std::string name;
    const char* error;   // "" for accepted
    std::string stored;  // the name as given back
  };
  const std::string e_acute_nfd = "Rene\xCC\x81";  // e + combining acute
  const Case cases[] = {
      {"  Ann   the  Quick ", "", "Ann the Quick"},
      {"Мышиный Король", "", "Мышиный Король"},
      {e_acute_nfd, "", "Ren\xC3\xA9"},  // made NFC
      {"Ab", "", "Ab"},                  // 2 code points
      {"Ёжик 2027", "", "Ёжик 2027"},
      {"абвгдеёжзийклмнопр", "", "абвгдеёжзийклмнопр"},  // 18 Cyrillic code points
      {"абвгдеёжзийклмнопрс", "invalid", ""},            // 19
      {"A", "invalid", ""},
      {"   ", "invalid", ""},
      {"Bad!Name", "invalid", ""},
      {"\xCC\x81"
       "Accent",
       "invalid", ""},  // a mark with no letter before it
      {"Tab\tName", "", "Tab Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer r = h.post("/name", {{"key", a}, {"name", c.name}});
    ASSERT_EQ(r.status, 200);
    if (*c.error) {
      EXPECT_EQ(error_of(r), c.error) << r.body.dump();
    } else {
      ASSERT_TRUE(ok(r)) << r.body.dump();
      EXPECT_EQ(r.body["name"], c.stored);
    }
  }
  // Bytes that are not UTF-8 do not make a JSON text.
  EXPECT_EQ(error_of(h.post_raw("/name", "{\"key\":\"" + a + "\",\"name\":\"Bad\xFFUtf8\"}")),
            "bad_request");
  // Twins: the NFC and NFD spellings, and another case, are one name.
  ASSERT_TRUE(ok(h.post("/name", {{"key", a}, {"name", "Ren\xC3\xA9"}})));
  EXPECT_EQ(error_of(h.post("/name", {{"key", b}, {"name", e_acute_nfd}})), "taken");
  EXPECT_EQ(error_of(h.post("/name", {{"key", b}, {"name", "RENÉ"}})), "taken");
  ASSERT_TRUE(ok(h.post("/name", {{"key", a}, {"name", "Мышь"}})));
  EXPECT_EQ(error_of(h.post("/name", {{"key", b}, {"name", "МЫШЬ"}})), "taken");
  // A player may change the case of their own name; the name freed is free for others.
  EXPECT_EQ(h.post("/name", {{"key", a}, {"name", "МЫШЬ"}}).body["name"], "МЫШЬ");
  EXPECT_TRUE(ok(h.post("/name", {{"key", b}, {"name", "RENÉ"}})));
  // The new name is what greetings and boards give back.
  EXPECT_EQ(h.post("/hello", {{"key", b}}).body["name"], "RENÉ");
}

TEST_P(Conformance, AchievementSharesCountKnownIdsOnce) {
  Harness h(GetParam(), open_limits());
  const std::string a = h.new_player(), b = h.new_player(), c = h.new_player();
  const Answer r1 = h.post("/ach", {{"key", a}, {"ids", {"first_squash", "king", "no_such_id"}}});
  ASSERT_TRUE(ok(r1)) << r1.body.dump();
  EXPECT_EQ(r1.body["stats"]["players"], 3);
  EXPECT_EQ(r1.body["stats"]["counts"]["king"], 1);
  EXPECT_FALSE(r1.body["stats"]["counts"].contains("no_such_id"));
  ASSERT_TRUE(ok(h.post("/ach", {{"key", b}, {"ids", {"first_squash", "first_squash"}}})));
  // A score entry's "ach" adds to the set as well.
  json e = entry(c, 100, entry_id(7));
  e["ach"] = {"first_squash"};
  ASSERT_TRUE(ok(h.post("/score", e)));
  const Answer r2 = h.post("/ach", {{"key", a}, {"ids", json::array()}});
  EXPECT_EQ(r2.body["stats"]["counts"]["first_squash"], 3);
  EXPECT_EQ(r2.body["stats"]["counts"]["king"], 1);
  // The greeting gives a player's achievements back.
  const json held = h.post("/hello", {{"key", a}}).body["ach"];
  EXPECT_EQ(std::set<std::string>(held.begin(), held.end()),
            (std::set<std::string>{"first_squash", "king"}));
}

TEST_P(Conformance, LimitsAnswerWithoutHarm) {
  srv::ServiceOptions o = open_limits();
  o.requests.max_list = 40;
  Harness h(GetParam(), o);
  const std::string key = h.new_player("Limits");
  // Too large a body, too long an address, too long a list.
  json big = entry(key, 10);
  big["pad"] = std::string(17 * 1024, 'x');
  EXPECT_EQ(h.post("/score", big).status, 413);
  EXPECT_EQ(h.get("/top?period=all&key=" + std::string(3000, 'k')).status, 414);
  json many = {{"key", key}, {"ids", json::array()}};
  for (int i = 0; i < 41; ++i) many["ids"].push_back("first_squash");
  EXPECT_EQ(error_of(h.post("/ach", many)), "bad_request");
  httplib::Client c("127.0.0.1", h.port());
  httplib::Headers headers;
  for (int i = 0; i < 80; ++i) headers.emplace("X-Pad-" + std::to_string(i), "1");
  auto crowded = c.Get("/health", headers);
  ASSERT_TRUE(crowded);
  EXPECT_EQ(crowded->status, 431);
  // The service still answers.
  EXPECT_TRUE(ok(h.get("/health")));
}

TEST_P(Conformance, RateLimitsAnswer429WithRetryAfter) {
  srv::ServiceOptions o = open_limits();
  o.key_rate = 0.01;
  o.key_burst = 3;
  o.new_player_rate = 0.01;
  o.new_player_burst = 2;
  Harness h(GetParam(), o);
  const std::string key = h.new_player();
  h.new_player();
  // A third new player from the same address waits.
  const Answer third = h.post("/hello", {{"key", ""}});
  EXPECT_EQ(third.status, 429);
  EXPECT_GE(std::stoi(third.retry_after), 1);
  // A known player greets whatever the new-player limit says.
  EXPECT_TRUE(ok(h.post("/hello", {{"key", key}})));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ok(h.post("/score", entry(key, 10 + i, entry_id(i)))));
  const Answer over = h.post("/score", entry(key, 99, entry_id(9)));
  EXPECT_EQ(over.status, 429);
  EXPECT_FALSE(over.retry_after.empty());
  // Time refills the bucket.
  h.clock().advance(200'000);
  EXPECT_TRUE(ok(h.post("/score", entry(key, 99, entry_id(9)))));
}

TEST_P(Conformance, AnAddressOverItsRateIsToldToWaitButHealthStillAnswers) {
  srv::ServiceOptions o = open_limits();
  o.address_rate = 0.5;
  o.address_burst = 4;
  Harness h(GetParam(), o);
  const std::string key = h.new_player();
  int answered = 0, limited = 0;
  for (int i = 0; i < 6; ++i) {  // the greeting took the first of the four
    const Answer a = h.top("all", key);
    answered += a.status == 200;
    limited += a.status == 429;
  }
  EXPECT_EQ(answered, 3);
  EXPECT_EQ(limited, 3);
  EXPECT_TRUE(ok(h.get("/health")));
  h.clock().advance(2000);  // one more request's worth
  EXPECT_EQ(h.top("all", key).status, 200);
  EXPECT_EQ(h.top("all", key).status, 429);
}

TEST_P(Conformance, PlausibilityAcceptsWhatTheRulesAllow) {
  Harness h(GetParam(), open_limits());
  const std::string key = h.new_player("Plausible");
  struct Case {
    int64_t score, wave, kills, revives, secs;
    bool accepted;
  };
  const Case cases[] = {
      {0, 1, 0, 0, 0, true},              // lost at once
      {80, 1, 8, 0, 15, true},            // wave 1 cleared
      {640, 1, 8, 0, 14, true},           // all eight greys in one slam
      {48000, 12, 400, 0, 900, true},     // a strong run
      {260000, 25, 1100, 1, 2400, true},  // a revived long run with Kings and combos
      {1000, 3, 30, 1, 120, true},        // revived at wave 3
      {10, 2, 1, 1, 60, false},           // a revive before wave 3
      {100, 10, 100, 0, 5, false},        // ten waves in five seconds
      {100, 2, 500, 0, 100, false},       // more mice than two waves hold
      {5000000, 3, 30, 0, 200, false},    // a score no three waves can give
      {10, 5, 10, 400, 300, false},       // more revives than seconds
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    json e = {{"key", key},           {"score", c.score}, {"wave", c.wave}, {"kills", c.kills},
              {"revives", c.revives}, {"secs", c.secs},   {"final", true},  {"id", entry_id(n++)}};
    const Answer a = h.post("/score", e);
    EXPECT_EQ(ok(a), c.accepted) << a.body.dump();
    if (!c.accepted) {
      EXPECT_EQ(error_of(a), "implausible");
    }
  }
}

TEST_P(Conformance, NoKeyInTheLogOrTheStore) {
  Harness h(GetParam(), open_limits());
  std::vector<std::string> keys;
  for (int i = 0; i < 3; ++i) keys.push_back(h.new_player());
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(ok(h.post("/score", entry(keys[i], 100 + i, entry_id(i)))));
    ASSERT_TRUE(ok(h.top("week", keys[i])));
    h.post("/name", {{"key", keys[i]}, {"name", "Keyless " + std::to_string(i)}});
    h.post("/ach", {{"key", keys[i]}, {"ids", {"king"}}});
  }
  h.post("/score", entry("an-unknown-key-that-is-long", 1));
  h.stop();  // every log line written, everything on disk
  const std::vector<std::string> log = h.log();
  ASSERT_FALSE(log.empty());
  const std::string bytes = h.backend().stored_bytes(h.dir());
  ASSERT_FALSE(bytes.empty());
  for (const std::string& k : keys) {
    EXPECT_EQ(bytes.find(k), std::string::npos) << "a key is stored in the clear";
    for (const std::string& line : log) EXPECT_EQ(line.find(k), std::string::npos) << line;
  }
  for (const std::string& line : log) {
    EXPECT_EQ(line.find('?'), std::string::npos) << "a query string in: " << line;
    EXPECT_EQ(line.find("an-unknown-key"), std::string::npos) << line;
  }
  // One line per request: method, path, status, time.
  EXPECT_NE(std::find_if(log.begin(), log.end(),
                         [](const std::string& l) { return l.rfind("GET /top 200 ", 0) == 0; }),
            log.end());
}

TEST_P(Conformance, HealthAndMetrics) {
  Harness h(GetParam(), open_limits());
  EXPECT_TRUE(ok(h.get("/health")));
  const std::string key = h.new_player();
  h.post("/score", entry(key, 10, entry_id(1)));
  h.post("/score", entry("unknown-key", 10));
  httplib::Client c("127.0.0.1", h.port());
  // A request is counted as its log line is written, just after its answer has gone.
  const std::string scores = "tarvoline_requests_total{path=\"/score\",status=\"200\"} 2";
  auto res = c.Get("/metrics");
  for (int i = 0; i < 100 && res && res->body.find(scores) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    res = c.Get("/metrics");
  }
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->get_header_value("Content-Type").find("text/plain"), std::string::npos);
  EXPECT_NE(res->body.find(scores), std::string::npos) << res->body;
  EXPECT_NE(res->body.find("tarvoline_refusals_total{reason=\"unknown_key\"} 1"),
            std::string::npos);
  EXPECT_NE(res->body.find("tarvoline_commit_seconds_count 1"), std::string::npos);
  EXPECT_NE(res->body.find("\ntarvoline_write_queue 0\n"), std::string::npos);
  // Every line is a comment or one sample: a name, its labels, a value.
  const std::regex sample(R"(^[a-z_]+(\{[a-z_]+="[^"]*"(,[a-z_]+="[^"]*")*\})? [0-9.e+-]+$)");
  std::istringstream lines(res->body);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("# ", 0) != 0) {
      EXPECT_TRUE(std::regex_match(line, sample)) << line;
    }
  }
}

// Each player keeps the platform, language and version of the last greeting, as sent: a new
// field replaces the stored one, a missing or null one keeps it, and a refused greeting
// changes nothing.
TEST_P(Conformance, APlayerKeepsTheLastGreeting) {
  Harness h(GetParam(), open_limits());
  const Answer made = h.post(
      "/hello",
      {{"key", ""}, {"name", "Greeter"}, {"lang", "ru"}, {"os", "Android"}, {"version", "1.2.0"}});
  ASSERT_TRUE(ok(made)) << made.body.dump();
  const std::string key = made.body["key"];
  const std::string hash = srv::key_hash(key);
  struct Step {
    json fields;  // besides the key
    bool accepted;
    std::optional<std::string> os, lang, version;  // what is stored afterwards
  };
  using O = std::optional<std::string>;
  const std::string quote_and_sql = "Lin'ux\"); DROP TABLE players; --";
  const Step steps[] = {
      {json::object(), true, O("Android"), O("ru"), O("1.2.0")},
      {{{"os", "Web"}, {"lang", "en"}, {"version", "1.3.0"}}, true, O("Web"), O("en"), O("1.3.0")},
      {{{"os", nullptr}, {"lang", "de"}}, true, O("Web"), O("de"), O("1.3.0")},
      {{{"os", quote_and_sql}}, true, O(quote_and_sql), O("de"), O("1.3.0")},
      {{{"os", ""}, {"version", "Ünïcode 2 ✓"}}, true, O(""), O("de"), O("Ünïcode 2 ✓")},
      {{{"os", std::string(65, 'x')}, {"lang", "fr"}}, false, O(""), O("de"), O("Ünïcode 2 ✓")},
      {{{"os", 12}}, false, O(""), O("de"), O("Ünïcode 2 ✓")},
      {{{"os", {"Web"}}}, false, O(""), O("de"), O("Ünïcode 2 ✓")},
      {{{"os", std::string(64, 'y')}}, true, O(std::string(64, 'y')), O("de"), O("Ünïcode 2 ✓")},
  };
  int64_t seen = h.clock().now_ms();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.fields.dump());
    h.clock().advance(1000);
    json body = step.fields;
    body["key"] = key;
    const Answer a = h.post("/hello", body);
    if (step.accepted) {
      ASSERT_TRUE(ok(a)) << a.body.dump();
      EXPECT_EQ(a.body["key"], key);
      seen = h.clock().now_ms();
    } else {
      EXPECT_EQ(error_of(a), "bad_request") << a.body.dump();
    }
    const auto p = h.storage().player_by_key_hash(hash);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "Greeter");
    EXPECT_EQ(p->greeting.os, step.os);
    EXPECT_EQ(p->greeting.lang, step.lang);
    EXPECT_EQ(p->greeting.version, step.version);
    EXPECT_EQ(p->greeting.at_ms, seen);
  }
  // A new player who said nothing of itself has nothing stored, and what it keeps survives a
  // restart of the service.
  const Answer bare = h.post("/hello", {{"key", ""}});
  ASSERT_TRUE(ok(bare));
  h.restart();
  const auto quiet = h.storage().player_by_key_hash(srv::key_hash(bare.body.value("key", "")));
  ASSERT_TRUE(quiet);
  EXPECT_EQ(quiet->greeting.os, std::nullopt);
  EXPECT_EQ(quiet->greeting.version, std::nullopt);
  EXPECT_EQ(h.storage().player_by_key_hash(hash)->greeting.os, std::string(64, 'y'));
}

// /metrics counts the players seen in the last day by the platform they named, never naming
// a player; odd platform names are escaped, and beyond the most common ones they are summed.
TEST_P(Conformance, MetricsCountPlayersByPlatformOverTheLastDay) {
  Harness h(GetParam(), open_limits());
  auto greet = [&](const json& os) {
    json body = {{"key", ""}, {"name", ""}};
    if (!os.is_null()) body["os"] = os;
    const Answer a = h.post("/hello", body);
    EXPECT_TRUE(ok(a)) << a.body.dump();
    return a.body.value("key", "");
  };
  greet("Android");  // seen two days ago only
  const Answer named = h.post("/hello", {{"key", ""}, {"name", "Secret Mouse"}, {"os", "Android"}});
  ASSERT_TRUE(ok(named)) << named.body.dump();
  const std::string returning = named.body["key"];
  h.clock().advance(2 * 24 * 3600 * 1000);
  greet("Web");
  greet("Web");
  greet("Linux");
  greet(nullptr);
  greet("a\"b\\c\nd");
  ASSERT_TRUE(ok(h.post("/hello", {{"key", returning}})));  // still Android, seen again now
  httplib::Client c("127.0.0.1", h.port());
  const auto res = c.Get("/metrics");
  ASSERT_TRUE(res);
  for (const char* line :
       {"tarvoline_players_seen{os=\"Web\"} 2\n", "tarvoline_players_seen{os=\"Android\"} 1\n",
        "tarvoline_players_seen{os=\"Linux\"} 1\n", "tarvoline_players_seen{os=\"\"} 1\n",
        "tarvoline_players_seen{os=\"a\\\"b\\\\c\\nd\"} 1\n", "\ntarvoline_players_seen_other 0\n"})
    EXPECT_NE(res->body.find(line), std::string::npos) << line << res->body;
  EXPECT_EQ(res->body.find("Secret Mouse"), std::string::npos);
  EXPECT_EQ(res->body.find(returning), std::string::npos);

  const std::string few = srv::platform_metrics({{"Web", 5}, {"Linux", 3}, {"x", 2}, {"y", 1}}, 2);
  EXPECT_NE(few.find("{os=\"Linux\"} 3\n"), std::string::npos) << few;
  EXPECT_EQ(few.find("{os=\"x\"}"), std::string::npos) << few;
  EXPECT_NE(few.find("\ntarvoline_players_seen_other 3\n"), std::string::npos) << few;
}

}  // namespace
}  // namespace srvtest
