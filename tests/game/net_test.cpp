// The score client's own rules over a scripted HTTP client: start-up, the greeting and its
// guard, the queue of unanswered entries and its flush, ranks, renames and achievement shares,
// and every callback exactly once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "engine/core/log.h"
#include "tests/game/net_fixture.h"

namespace {

using eng::Json;
using net_test::Answer;
using net_test::entry;
using net_test::NetRig;

// The option "autotest" switches the client off by itself, and adding "net" switches it back on.
// The last argument labels each case in the trace.
TEST(NetStart, OfflineUnderTheOptionsThatAskForItElseOneGreeting) {
  struct Case {
    std::vector<std::string> args;
    bool offline;
  };
  const Case cases[] = {
      {{"api=" + net_test::API}, false},
      {{"api=" + net_test::API, "offline"}, true},
      {{"api=" + net_test::API, "autotest"}, true},
      {{"api=" + net_test::API, "autotest", "net"}, false},
  };
  for (const Case& c : cases) {
    NetRig rig(c.args);
    rig.net->start();
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(rig.game.flag("offline"), c.offline);
    if (c.offline) {
      EXPECT_TRUE(rig.http.sent.empty());
      rig.net->hello();
      // One event in total for start() and hello() together, and it is there without any poll.
      EXPECT_EQ(rig.hellos, std::vector<bool>{false});  // before hello returned
    } else {
      ASSERT_EQ(rig.http.sent.size(), 1u);
      EXPECT_EQ(rig.path(0), "/hello");
      EXPECT_TRUE(rig.hellos.empty());
    }
  }
}

TEST(NetStart, OfflineEveryCallFailsAtOnceAndNothingIsQueued) {
  NetRig rig({"api=" + net_test::API, "offline"});
  rig.net->start();
  Answer submit, top, rename, sync;
  rig.net->submit(entry(100), submit.cb());
  rig.net->top("all", top.cb());
  rig.net->rename("Somebody", rename.cb());
  // Without a key sync_ach fails at once anyway. Setting one leaves the offline option as the only
  // cause of the failure.
  rig.game.key = "K";  // even with a key
  rig.net->sync_ach(sync.cb());
  rig.net->hello();
  for (Answer* a : {&submit, &top, &rename, &sync}) {
    EXPECT_EQ(a->calls, 1);
    EXPECT_FALSE(a->ok);
    EXPECT_EQ(a->data, Json::object());
  }
  // An offline game drops the entry, unlike one whose address is refused for being unencrypted,
  // where the entry is kept.
  EXPECT_TRUE(rig.game.pending.empty());
  EXPECT_TRUE(rig.http.sent.empty());
  EXPECT_EQ(rig.hellos, std::vector<bool>{false});
}

// Plain http is accepted for the loopback address the other tests use, but not for another host.
// There the client sends nothing, logs one line, and fails the greeting and the calls that follow.
TEST(NetStart, AKeyNeverTravelsInTheClearToAnotherComputer) {
  NetRig rig({"api=http://scores.example.org"});
  rig.game.key = "secret";
  std::string said;
  {
    eng::LogCapture log;
    rig.net->start();
    ASSERT_EQ(log.lines().size(), 1u);
    // Copied out so that the text can be examined after the capture has ended.
    said = log.lines()[0].message;
  }
  // The message has to point the player to https, yet must not repeat the key it protects.
  EXPECT_NE(said.find("https"), std::string::npos);
  EXPECT_EQ(said.find("secret"), std::string::npos);
  // Here start() itself reports the failed greeting; no separate hello() was called.
  EXPECT_EQ(rig.hellos, std::vector<bool>{false});
  Answer top, submit;
  rig.net->top("day", top.cb());
  rig.net->submit(entry(5), submit.cb());
  EXPECT_EQ(top.calls, 1);
  EXPECT_EQ(submit.calls, 1);
  EXPECT_FALSE(submit.ok);
  EXPECT_TRUE(rig.http.sent.empty());
  EXPECT_EQ(rig.game.pending.size(), 1u);  // kept for a service it may reach later
}

TEST(NetStart, TheAddressGivenIsUsedWithOrWithoutATrailingSlash) {
  NetRig rig({"api=https://scores.example.org/"});
  rig.net->start();
  ASSERT_EQ(rig.http.sent.size(), 1u);
  EXPECT_EQ(rig.http.sent[0].url, "https://scores.example.org/hello");
  EXPECT_EQ(rig.net->api(), "https://scores.example.org/");
}

TEST(NetHello, SendsWhoThePlayerIsAndTakesTheIdentityItGets) {
  NetRig rig;
  rig.game.unlock(game::Ach::FIRST_SQUASH);
  rig.net->start();
  Json sent = rig.body(0);
  // The whole object is compared, so an extra field would fail as well. Key and name are empty
  // because the profile is new, and the language is the front of the rig's locale: en_GB.UTF-8
  // gives en.
  EXPECT_EQ(sent, (Json{{"key", ""},
                        {"name", ""},
                        {"lang", "en"},
                        {"os", "Linux"},
                        {"version", rig.game.version()}}));
  EXPECT_EQ(rig.http.sent[0].headers, std::vector<std::string>{"Content-Type: application/json"});
  EXPECT_EQ(rig.http.sent[0].method, "POST");

  rig.greet("K1", "Котик");
  EXPECT_EQ(rig.hellos, std::vector<bool>{true});
  EXPECT_EQ(rig.game.key, "K1");
  EXPECT_EQ(rig.game.pname, "Котик");
  // Read through a second Game, so this shows that the greeting's reply was saved, not merely held
  // in memory.
  game::Game disk = rig.reloaded();
  EXPECT_EQ(disk.key, "K1");
  EXPECT_EQ(disk.pname, "Котик");
  // The profile holding the key is the owner's alone.
  struct stat st {};
  ASSERT_EQ(stat(rig.game.save_path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The greeting is followed by the achievement upload.
  ASSERT_EQ(rig.open_at("/ach"), 0);
  // Index 1 here but 0 in open_at above: sent keeps every request, while an answered one leaves
  // the open list.
  EXPECT_EQ(rig.body(1), (Json{{"key", "K1"}, {"ids", {"first_squash"}}}));
}

// The second call joins the greeting already in flight, so one reply raises one event. A failed
// reply lowers the guard just as a good one does.
TEST(NetHello, TwoCallsInARowSendOneGreetingAndRaiseOneEvent) {
  NetRig rig;
  rig.net->hello();
  rig.net->hello();
  EXPECT_EQ(rig.http.sent.size(), 1u);
  rig.reply("/hello", {{"ok", false}});
  EXPECT_EQ(rig.hellos, std::vector<bool>{false});
  rig.net->hello();  // the guard is down again
  EXPECT_EQ(rig.http.sent.size(), 2u);
}

// A 200 reply with ok true is not enough: the key must be a non-empty string. The replies here
// lack it, leave it empty or give it another type, and then the name that came along is not taken
// either.
TEST(NetHello, AReplyWithoutAUsableKeyIsAFailedGreeting) {
  const Json replies[] = {
      {{"ok", true}, {"name", "A"}},
      {{"ok", true}, {"key", ""}, {"name", "A"}},
      {{"ok", true}, {"key", 12345}, {"name", "A"}},
      {{"ok", true}, {"key", {"x"}}},
  };
  for (const Json& r : replies) {
    NetRig rig;
    SCOPED_TRACE(eng::dump_json(r));
    Answer a;
    rig.net->submit(entry(10), a.cb());  // no key yet: queued, greeting started
    rig.reply("/hello", r);
    EXPECT_EQ(rig.hellos, std::vector<bool>{false});
    EXPECT_EQ(rig.game.key, "");
    EXPECT_EQ(rig.game.pname, "");
    // Nothing else was sent: no flush, no loop of greetings.
    EXPECT_EQ(rig.http.sent.size(), 1u);
    EXPECT_TRUE(rig.http.open.empty());
    // The entry that caused the greeting survives its failure and waits for a later one.
    EXPECT_EQ(rig.game.pending.size(), 1u);
  }
}

TEST(NetHello, LearnsOnlyKnownAchievementsItDoesNotHoldWithoutAToast) {
  NetRig rig;
  rig.game.unlock(game::Ach::FIRST_SQUASH);
  // Kept for comparison: the greeting lists this achievement too, and must not overwrite the value
  // stored when it was unlocked.
  int64_t when = rig.game.ach["first_squash"];
  std::vector<std::string> toasts;
  rig.game.achievement.connect([&](std::string id) { toasts.push_back(id); });
  rig.net->hello();
  rig.reply("/hello", {{"ok", true},
                       {"key", "K"},
                       {"name", "N"},
                       {"ach", {"first_squash", "not_an_achievement", 7, "top10"}}});
  EXPECT_EQ(rig.game.ach["first_squash"], when);
  // An achievement learned from the service is stored with the value 0. The unknown id and the
  // number 7 are skipped without spoiling the rest of the list, which leaves 2 entries.
  EXPECT_EQ(rig.game.ach.at("top10"), 0);
  EXPECT_FALSE(rig.game.has_ach("not_an_achievement"));
  EXPECT_EQ(rig.game.ach.size(), 2u);
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(rig.reloaded().ach.size(), 2u);
}

TEST(NetSubmit, BeforeAnyGreetingTheEntryWaitsAndGoesWithTheNewKey) {
  NetRig rig;
  rig.game.unlock(game::Ach::FIRST_SQUASH);
  Answer a;
  rig.net->submit(entry(420, true), a.cb());
  EXPECT_EQ(a.calls, 1);  // before submit returned
  // A failed callback does not mean a lost entry. It says that no answer was had now, while the
  // entry itself stays in the queue.
  EXPECT_FALSE(a.ok);
  ASSERT_EQ(rig.game.pending.size(), 1u);
  // The entry was built without an id, so submit has made one: 32 lower-case hexadecimal digits.
  // It is the same id that travels later, which lets the service recognise a repeat.
  std::string id = rig.game.pending[0]["id"];
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(rig.reloaded().pending.size(), 1u);  // on disk before anything was sent
  ASSERT_EQ(rig.path(0), "/hello");

  rig.greet("K9");
  // Looked up by path, because the greeting also opens an achievement upload and the order of the
  // two does not matter here.
  int score = rig.open_at("/score");
  ASSERT_GE(score, 0);
  Json body = eng::parse_json(rig.http.open[size_t(score)].request.body).value();
  // The key is the one that arrived after the entry was queued, so it is filled in when the entry
  // is sent. The achievements held go along with it.
  EXPECT_EQ(body, (Json{{"score", 420},
                        {"wave", 3},
                        {"kills", 20},
                        {"revives", 0},
                        {"secs", 90},
                        {"final", true},
                        {"id", id},
                        {"key", "K9"},
                        {"ach", {"first_squash"}}}));
  EXPECT_EQ(rig.game.pending.size(), 1u);  // until the service answers
  rig.reply("/score", {{"ok", true}, {"all", {{"rank", 40}, {"total", 80}}}});
  EXPECT_TRUE(rig.game.pending.empty());
  EXPECT_TRUE(rig.reloaded().pending.empty());
}

// No greeting is answered, so nothing leaves the queue by being sent. The eleventh entry pushes
// out the first, and scores 2 to 11 remain in order.
TEST(NetSubmit, TheQueueKeepsTheTenNewest) {
  NetRig rig;
  for (int i = 1; i <= 11; ++i) rig.net->submit(entry(i));
  ASSERT_EQ(rig.game.pending.size(), 10u);
  EXPECT_EQ(rig.game.pending.front()["score"], 2);
  EXPECT_EQ(rig.game.pending.back()["score"], 11);
  EXPECT_EQ(rig.http.sent.size(), 1u);  // one greeting for all of them
  EXPECT_EQ(rig.reloaded().pending.size(), 10u);
}

// An entry is dropped only when a 200 reply holds an object whose ok is a real boolean, true or
// false alike. Anything else counts as no answer: even "ok":"false" as a string keeps the entry,
// since it may not have been judged.
TEST(NetSubmit, ARefusalDropsTheEntryAndNoAnswerKeepsIt) {
  struct Case {
    const char* what;
    long status;
    std::string body;
    bool kept;
    bool ok;
  };
  const Case cases[] = {
      {"accepted", 200, R"({"ok":true})", false, true},
      {"refused", 200, R"({"ok":false,"error":"implausible"})", false, false},
      {"busy", 429, R"({"ok":false})", true, false},
      {"server error", 500, "", true, false},
      {"not JSON", 200, "<html>", true, false},
      {"empty object", 200, "{}", true, false},
      {"ok of the wrong type", 200, R"({"ok":"false"})", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetRig rig;
    rig.game.key = "K";
    Answer a;
    rig.net->submit(entry(50), a.cb());
    // With a key set the entry is sent at once, and the callback waits for the reply.
    EXPECT_EQ(a.calls, 0);
    rig.http.answer(0, c.status, c.body);
    rig.http.poll();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.ok, c.ok);
    EXPECT_EQ(rig.game.pending.size(), c.kept ? 1u : 0u);
    EXPECT_EQ(rig.reloaded().pending.size(), c.kept ? 1u : 0u);
    // Holds for kept entries as well. One still marked as in flight would be passed over by the
    // next flush.
    EXPECT_TRUE(rig.net->sending().empty());
  }
}

TEST(NetSubmit, AnEntryInFlightIsNotSentAgainByAFlush) {
  NetRig rig;
  rig.game.key = "K";
  rig.net->submit(entry(1));                       // in flight
  rig.game.pending.push_back(entry(2).to_json());  // one an older build kept, without an id
  // The key is already there, so submit started no greeting; this one is asked for because its
  // reply triggers the flush under test.
  rig.net->hello();
  rig.greet("K");
  // A multiset keeps duplicates, so an id sent twice would show up as a count of 2. A plain set
  // would hide it.
  std::multiset<std::string> ids;
  for (size_t i = 0; i < rig.http.sent.size(); ++i)
    if (rig.path(i) == "/score") ids.insert(rig.body(i)["id"].get<std::string>());
  EXPECT_EQ(ids.size(), 2u);
  for (const std::string& id : ids) EXPECT_EQ(ids.count(id), 1u) << id;
  // The old entry got an id of its own, kept in the profile.
  EXPECT_EQ(rig.reloaded().pending.size(), 2u);
  // Index 1 is the entry pushed by hand above; the flush has to save its new id, or a restart
  // would send it under another one.
  EXPECT_EQ(rig.reloaded().pending[1]["id"].get<std::string>().size(), 32u);
}

TEST(NetSubmit, ACrashAfterTheFlushLosesNothingAndResendsTheSameIds) {
  NetRig rig;
  for (int i = 1; i <= 3; ++i) rig.net->submit(entry(i * 100));
  rig.greet("K");  // the flush sends all three
  std::vector<std::string> first;
  for (size_t i = 0; i < rig.http.sent.size(); ++i)
    if (rig.path(i) == "/score") first.push_back(rig.body(i)["id"]);
  ASSERT_EQ(first.size(), 3u);

  // The game dies with the three in flight: what the next start reads is the file.
  game::Game after = rig.reloaded();
  // The reloaded game holds only what the profile stores, so the arguments with the service
  // address are copied by hand.
  after.args = rig.game.args;
  ASSERT_EQ(after.pending.size(), 3u);
  eng::FakeHttp http;
  game::OnlineNet net(after, http);
  net.hello();
  // Only the greeting is open at this point, so index 0 is certain to be it.
  http.answer(0, 200, R"({"ok":true,"key":"K","name":"N"})");
  http.poll();
  std::vector<std::string> again;
  for (auto& r : http.sent)
    if (r.url == net_test::API + "/score") again.push_back(eng::parse_json(r.body).value()["id"]);
  // Compares order as well as ids: the queue is sent again from its front, as in the first run.
  EXPECT_EQ(again, first);
  // Answers the achievement upload along with the scores; the same plain reply will do for both.
  http.answer_all(200, R"({"ok":true})");
  http.poll();
  EXPECT_TRUE(after.pending.empty());
  rig.http.open.clear();  // the first run's requests died with it
}

// One board is enough, with a rank from 1 to 10 and a total of at least 10. Rank 3 of 9 fails and
// 10 of 10 passes; 11 of 500 for the day fails, but 1 of 10 overall still earns it. A number such
// as 2.0 counts, the string "1" does not, and a refused entry earns nothing whatever ranks it
// shows.
TEST(NetSubmit, TopTenNeedsARankOfTenOrBetterAmongTenOrMore) {
  struct Case {
    Json reply;
    bool top10;
  };
  const Case cases[] = {
      {{{"ok", true}, {"day", {{"rank", 3}, {"total", 9}}}}, false},
      {{{"ok", true}, {"day", {{"rank", 10}, {"total", 10}}}}, true},
      {{{"ok", true},
        {"day", {{"rank", 11}, {"total", 500}}},
        {"all", {{"rank", 1}, {"total", 10}}}},
       true},
      {{{"ok", true}, {"week", {{"rank", "1"}, {"total", 50}}}}, false},
      {{{"ok", true}, {"week", {{"rank", 0}, {"total", 50}}}}, false},
      {{{"ok", true}, {"week", {{"rank", 2.0}, {"total", 50.0}}}}, true},
      {{{"ok", true}, {"day", "1st"}, {"all", nullptr}}, false},
      {{{"ok", false}, {"day", {{"rank", 1}, {"total", 100}}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::dump_json(c.reply));
    NetRig rig;
    rig.game.key = "K";
    Answer a;
    rig.net->submit(entry(9000, true), a.cb());
    rig.reply("/score", c.reply);
    EXPECT_EQ(rig.game.has_ach("top10"), c.top10);
    EXPECT_EQ(a.calls, 1);
    // The reply reaches the caller as it came, even where its ranks have the wrong type.
    EXPECT_EQ(a.data, c.reply);
  }
}

TEST(NetRequests, BoardsRenamesAndSharesReadTheirRepliesByType) {
  NetRig rig;
  rig.game.key = "a b/c+d";
  Answer board;
  rig.net->top("week", board.cb());
  // The key has characters with a meaning in a query, so they are escaped: the space as %20, the
  // slash as %2F and the plus as %2B. In the JSON body of a rename further down the same key goes
  // unescaped.
  EXPECT_EQ(rig.path(0), "/top?period=week&key=a%20b%2Fc%2Bd");
  EXPECT_EQ(rig.http.sent[0].method, "GET");
  EXPECT_EQ(rig.http.sent[0].body, "");
  Json rows = {{"ok", true}, {"rows", {{{"rank", "1"}, {"name", 5}}}}, {"total", "many"}};
  rig.reply("/top", rows);
  EXPECT_EQ(board.calls, 1);
  EXPECT_EQ(board.data, rows);  // handed over unchanged

  Answer taken, renamed, odd;
  rig.game.pname = "Old";
  rig.net->rename("Taken Name", taken.cb());
  EXPECT_EQ(rig.body(1), (Json{{"key", "a b/c+d"}, {"name", "Taken Name"}}));
  rig.reply("/name", {{"ok", false}, {"error", "taken"}});
  EXPECT_FALSE(taken.ok);
  EXPECT_EQ(taken.data["error"], "taken");
  // A refused rename leaves the old name alone; the new one is not shown ahead of the answer.
  EXPECT_EQ(rig.game.pname, "Old");
  rig.net->rename("new name", renamed.cb());
  rig.reply("/name", {{"ok", true}, {"name", "New Name"}});
  EXPECT_TRUE(renamed.ok);
  // The name comes from the reply and not from the call, which asked for "new name".
  EXPECT_EQ(rig.game.pname, "New Name");
  EXPECT_EQ(rig.reloaded().pname, "New Name");
  rig.net->rename("x", odd.cb());
  rig.reply("/name", {{"ok", true}, {"name", 42}});
  // The reply says ok but its name is a number, so the current name stays.
  EXPECT_EQ(rig.game.pname, "New Name");

  // -1 stands for "not known", as opposed to 0 for an achievement nobody holds.
  EXPECT_EQ(rig.net->ach_percent("first_squash"), -1);
  Answer shares;
  rig.net->sync_ach(shares.cb());
  rig.reply("/ach",
            {{"ok", true}, {"stats", {{"players", 200}, {"counts", {{"first_squash", 3}}}}}});
  // 3 holders among 200 players: 100 * 3 / 200 = 1.5.
  EXPECT_DOUBLE_EQ(rig.net->ach_percent("first_squash"), 1.5);
  // An id missing from the counts reads as 0 once the statistics themselves are usable.
  EXPECT_DOUBLE_EQ(rig.net->ach_percent("top10"), 0);
  rig.net->sync_ach(shares.cb());
  rig.reply("/ach", {{"ok", true}, {"stats", {{"players", "200"}, {"counts", 3}}}});
  // Both fields have the wrong type, so the share is unknown again; the earlier 1.5 is not kept.
  EXPECT_EQ(rig.net->ach_percent("first_squash"), -1);
  rig.net->sync_ach(shares.cb());
  rig.reply("/ach", {{"ok", true}});
  // A reply without statistics leaves an empty object, so readers never meet a null.
  EXPECT_EQ(rig.net->ach_stats, Json::object());
  EXPECT_EQ(shares.calls, 3);

  rig.game.key.clear();
  size_t before = rig.http.sent.size();
  Answer none;
  rig.net->sync_ach(none.cb());
  EXPECT_EQ(none.calls, 1);
  // Without a key there is nobody to record achievements for, so the call fails before anything is
  // sent.
  EXPECT_EQ(rig.http.sent.size(), before);
}

TEST(NetRequests, ClosingEndsWhatIsInFlightOnceAndKeepsUnansweredEntries) {
  NetRig rig;
  rig.game.key = "K";
  Answer board, score, late;
  rig.net->top("all", board.cb());
  rig.net->submit(entry(7), score.cb());
  rig.net->close();
  // Both callbacks ran inside close(), before it returned. A request made after that fails at once
  // instead of being left open.
  EXPECT_EQ(board.calls, 1);
  EXPECT_EQ(score.calls, 1);
  EXPECT_FALSE(score.ok);
  EXPECT_EQ(score.data, Json::object());
  EXPECT_EQ(rig.reloaded().pending.size(), 1u);
  rig.net->top("day", late.cb());
  EXPECT_EQ(late.calls, 1);
  rig.http.poll();
  // One call for each of the three, so the poll delivered nothing a second time.
  EXPECT_EQ(board.calls + score.calls + late.calls, 3);
}

TEST(NetRequests, ACompletionMayAskForMoreDuringThePoll) {
  NetRig rig;
  rig.game.key = "K";
  Answer second;
  int first = 0;
  // The callback starts a new request while the poll that delivered the first is still running, so
  // the handling of finished requests must allow for new ones being added.
  rig.net->top("day", [&](bool, const Json&) {
    ++first;
    rig.net->top("week", second.cb());
  });
  rig.reply("/top?period=day", {{"ok", true}});
  EXPECT_EQ(first, 1);
  // The nested request has only been opened; it gets its own answer through the next reply.
  EXPECT_EQ(second.calls, 0);
  rig.reply("/top?period=week", {{"ok", true}});
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(first, 1);
}

TEST(NetRequests, ARequestThatCannotStartFailsAtOnce) {
  NetRig rig;
  // When the transfer is refused there will be no completion from the HTTP client, so OnlineNet
  // has to call back itself.
  rig.http.refuse_start = true;
  rig.game.key = "K";
  Answer a;
  rig.net->top("all", a.cb());
  EXPECT_EQ(a.calls, 1);
  rig.net->hello();
  EXPECT_EQ(rig.hellos, std::vector<bool>{false});
  // The guard must come down even though no greeting got under way, or every later hello() would
  // wait for a reply that cannot come.
  EXPECT_FALSE(rig.net->busy_hello());
}

}  // namespace
