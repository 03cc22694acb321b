// The score client over the real HTTP client, against peers on loopback: a scripted server for
// every kind of outcome, and the score service itself when it has been built.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/net/curl_http.h"
#include "game/game.h"
#include "game/net.h"
#include "tests/io/temp_dir.h"
#include "tests/net/loopback_peers.h"

// posix_spawn wants the child's environment as an argument, and POSIX leaves it to the program to
// declare this variable. Service passes it on unchanged.
extern char** environ;

namespace {

using eng::Json;
using net_test::pump_until;
using net_test::RawPeer;
using net_test::ScriptedServer;

// Hands every transfer to the real client but loses the replies to "/score" on the way back,
// as a dropped connection, or a game that dies once it has sent them, would.
class LosingScoreReplies : public eng::HttpClient {
 public:
  // Only a reference is kept, so the inner client must outlive this one. Rig sees to that by
  // declaring http before losing.
  explicit LosingScoreReplies(eng::HttpClient& inner) : inner_(inner) {}
  bool start(eng::HttpRequest request, eng::HttpCallback done) override {
    // Decided before the request is moved into the inner client; after the move the URL may no
    // longer be there to read.
    bool lose = request.url.find("/score") != std::string::npos;
    return inner_.start(std::move(request), [done, lose](const eng::HttpResponse& r) {
      // The transfer itself has run to its end, so the service has received the entry. Only the
      // answer is swapped for a default-made response, and done is still called, so the client
      // sees a failed request rather than one that hangs.
      done(lose ? eng::HttpResponse{} : r);
    });
  }
  void poll() override { inner_.poll(); }
  void cancel_all() override { inner_.cancel_all(); }
  size_t in_flight() const override { return inner_.in_flight(); }

 private:
  eng::HttpClient& inner_;
};

// The member order matters: net is declared last and so destroyed first, while the game and the
// HTTP clients it refers to still exist.
struct Rig {
  test_io::TempDir dir;
  game::Game game;
  std::vector<bool> hellos;  // outlives the client, which may still end a greeting as it goes
  eng::CurlHttp http;
  LosingScoreReplies losing{http};
  std::unique_ptr<game::OnlineNet> net;

  explicit Rig(const std::string& api, double timeout_s = 5, bool lose_score_replies = false) {
    game::GameStart start;
    start.args = {"api=" + api};
    start.locale = "ru_RU.UTF-8";
    start.save_path = dir.file("tarvoline.cfg");
    game.start(start);
    game::NetSetup setup;
    setup.timeout_s = timeout_s;
    // The cast gives both arms of the conditional one reference type, so client names a member of
    // this rig and not a copy. Tests can pump http in either case, because losing forwards each
    // transfer to it.
    eng::HttpClient& client = lose_score_replies ? static_cast<eng::HttpClient&>(losing) : http;
    net = std::make_unique<game::OnlineNet>(game, client, setup);
    net->hello_done.connect([this](bool ok) { hellos.push_back(ok); });
  }
  // Meant for the first greeting of a rig: hellos is not cleared, so on a second call the
  // condition would already hold and an older result could be returned.
  bool greet() {
    net->hello();
    return pump_until(http, [&] { return !hellos.empty(); }) && hellos.back();
  }
};

struct Result {
  int calls = 0;
  bool ok = false;
  Json data;
};

// The table separates two kinds of failure. A refusal is a well-formed reply with ok false, and
// its data reaches the callback so that the game can read the error. The other failures all arrive
// as ok false with an empty object, whether the status, the body or the connection was at fault.
TEST(NetLoopback, EveryOutcomeCompletesOnceWithWhatTheGameMayRead) {
  ScriptedServer s;
  // Status and body are captured by value, since the handler runs long after this lambda's own
  // arguments are gone.
  auto json = [](int status, std::string body) {
    return [status, body](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    };
  };
  s.http.Post("/ok", json(200, R"({"ok":true,"name":"Кот"})"));
  s.http.Post("/refused", json(200, R"({"ok":false,"error":"taken"})"));
  s.http.Post("/busy", [](const httplib::Request&, httplib::Response& res) {
    res.status = 429;
    res.set_header("Retry-After", "5");
    res.set_content(R"({"ok":false,"error":"slow_down"})", "application/json");
  });
  // The body claims success, so the case passes only if the status is judged before the body.
  s.http.Post("/error", json(500, R"({"ok":true})"));
  s.http.Post("/html", json(200, "<html>oops</html>"));
  s.http.Post("/list", json(200, "[true]"));
  // The bytes ff and fe cannot occur in UTF-8. The rest is valid JSON with ok true, so nothing but
  // the encoding can make this reply fail.
  s.http.Post("/not_utf8", json(200, "{\"ok\":true,\"name\":\"\xff\xfe\"}"));
  s.http.Post("/cut", json(200, R"({"ok":true,"na)"));
  s.http.Post("/stall", [&](const httplib::Request&, httplib::Response& res) {
    // The reply is written only after the stall ends, which leaves the client's own limit of 0.5 s
    // to finish the request first.
    s.stall();
    res.set_content(R"({"ok":true})", "application/json");
  });
  std::string base = s.start();
  RawPeer hang_up(RawPeer::Mode::HANG_UP);
  const Json nothing = Json::object();

  struct Case {
    const char* what;
    std::string api, path;
    bool ok;
    Json data;
  };
  const Case cases[] = {
      {"success", base, "/ok", true, {{"ok", true}, {"name", "Кот"}}},
      {"refusal", base, "/refused", false, {{"ok", false}, {"error", "taken"}}},
      {"429", base, "/busy", false, nothing},
      {"500", base, "/error", false, nothing},
      {"not JSON", base, "/html", false, nothing},
      {"not an object", base, "/list", false, nothing},
      {"not UTF-8", base, "/not_utf8", false, nothing},
      {"truncated", base, "/cut", false, nothing},
      {"time-out lowered through the settings", base, "/stall", false, nothing},
      {"connection refused", net_test::refused_base(), "/ok", false, nothing},
      {"dropped", hang_up.base(), "/ok", false, nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the stalled request waits for its time-out; the others have time to spare.
    Rig rig(c.api, c.path == "/stall" ? 0.5 : 5);
    Result r;
    rig.net->request("POST", c.path, Json::object(), [&](bool ok, const Json& data) {
      ++r.calls;
      r.ok = ok;
      r.data = data;
    });
    EXPECT_EQ(r.calls, 0);  // only from the poll
    ASSERT_TRUE(pump_until(rig.http, [&] { return r.calls > 0; }));
    // The extra polls give a second completion the chance to show itself; without them a count of
    // 1 would only prove that the first one came.
    for (int i = 0; i < 10; ++i) rig.http.poll();
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.data, c.data);
  }
}

TEST(NetLoopback, AtShutdownWhatIsInFlightFailsOnceBeforeTheGameGoes) {
  ScriptedServer s;
  s.http.Post("/score", [&](const httplib::Request&, httplib::Response& res) {
    s.stall();
    res.set_content(R"({"ok":true})", "application/json");
  });
  std::string base = s.start();
  Rig rig(base);
  // With a key in place submit sends at once. Without one it would queue the entry, fail the
  // callback immediately and start a greeting, and there would be no score request in flight to
  // shut down.
  rig.game.key = "K";
  Result r;
  rig.net->submit(game::ScoreEntry{}, [&](bool ok, const Json& data) {
    ++r.calls;
    r.ok = ok;
    r.data = data;
  });
  // Lets the transfer get under way. A count still at 0 then proves that it is close() that ends
  // the request, not an earlier failure.
  for (int i = 0; i < 20; ++i) rig.http.poll();
  EXPECT_EQ(r.calls, 0);
  rig.net->close();
  // Checked with no poll in between: close() has to run the callback before it returns.
  EXPECT_EQ(r.calls, 1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.data, Json::object());
  EXPECT_EQ(rig.game.pending.size(), 1u);  // sent again after the next greeting
}

// The score service program, started on a free loopback port and stopped by its process id.
class Service {
 public:
  explicit Service(const std::string& db) {
    std::string exe = std::string(TARVOLINE_BUILD_DIR) + "/tarvoline-server";
    // Returning here leaves pid_ at 0, which built() reports as not built, so the tests skip
    // instead of failing.
    if (access(exe.c_str(), X_OK) != 0) return;
    log_ = db + ".log";
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output becomes the pipe from which the address is read. Its standard
    // error goes to the log file, so log() returns only what was written there.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    // A named string, because argv holds bare pointers that must stay valid until posix_spawn
    // returns.
    std::string a1 = "--db=" + db;
    // Port 0 lets the system pick a free port, so the real one is known only from what the program
    // prints. The list must end in a null pointer.
    std::vector<char*> argv = {exe.data(), a1.data(), const_cast<char*>("--port=0"),
                               const_cast<char*>("--listen=127.0.0.1"), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    // Must come before the read: while the parent holds the write end, a child that exits without
    // a word gives no end of file, and the wait would last its full 10 s.
    close(out[1]);
    base_ = read_address(out[0]);
    close(out[0]);
  }
  // Asks politely first and looks 200 times, 10 ms apart, so about 2 s; then it kills the child
  // and waits for it without a limit. Both tests declare their TempDir before the Service, so the
  // process is gone before its database directory is removed.
  ~Service() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      usleep(10000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool built() const { return pid_ != 0; }
  const std::string& base() const { return base_; }
  std::string log() const {
    std::ifstream f(log_);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

 private:
  // "listening on 127.0.0.1:PORT" within 10 s.
  static std::string read_address(int fd) {
    std::string line;
    // Only waits that bring no data count, at 100 ms each, so 100 of them make up the 10 s. The
    // loop also ends at the first newline, since the address may arrive in pieces.
    for (int waited = 0; waited < 100 && line.find('\n') == std::string::npos;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) {
        ++waited;
        continue;
      }
      char buf[256];
      ssize_t n = read(fd, buf, sizeof buf);
      // End of file or an error: the child has closed its output, so nothing more will come.
      if (n <= 0) break;
      line.append(buf, size_t(n));
    }
    const std::string prefix = "listening on ";
    size_t at = line.find(prefix);
    if (at == std::string::npos) return {};
    std::string addr = line.substr(at + prefix.size());
    addr = addr.substr(0, addr.find_first_of("\r\n"));
    return "http://" + addr;
  }

  // 0 means nothing was started, -1 that the spawn failed, and a positive value is a child to
  // stop. After a failed spawn built() is true but base() is empty, so the tests fail rather than
  // skip.
  pid_t pid_ = 0;
  std::string base_, log_;
};

// Hands start a callback that fills the result, then pumps until it has run. The callback refers
// to the local r, so it must not run after the return. EXPECT is used because the ASSERT macros
// cannot stand in a function that returns a value.
template <class F>
Result call(Rig& rig, F&& start) {
  Result r;
  start([&](bool ok, const Json& data) {
    ++r.calls;
    r.ok = ok;
    r.data = data;
  });
  EXPECT_TRUE(pump_until(rig.http, [&] { return r.calls > 0; }));
  return r;
}

// The steps build on each other: the greeting brings the key that the later calls need, and the
// fresh database is why the first score ranks 1 of 1.
TEST(NetService, GreetsScoresRanksRenamesAndSharesAgainstTheRealService) {
  test_io::TempDir dir;
  Service service(dir.file("scores.db"));
  if (!service.built())
    GTEST_SKIP() << "tarvoline-server is not built; the score service's "
                    "round trip is tested once it is";
  ASSERT_FALSE(service.base().empty()) << "the service did not say where it listens";

  Rig rig(service.base());
  rig.game.unlock(game::Ach::FIRST_SQUASH);
  rig.net->start();
  ASSERT_TRUE(pump_until(rig.http, [&] { return !rig.hellos.empty(); }));
  ASSERT_EQ(rig.hellos, std::vector<bool>{true});
  EXPECT_FALSE(rig.game.key.empty());
  EXPECT_FALSE(rig.game.pname.empty());
  std::string key = rig.game.key;

  game::ScoreEntry e;
  e.score = 1200;
  e.wave = 4;
  e.kills = 40;
  e.secs = 150;
  e.final = true;
  Result scored = call(rig, [&](auto cb) { rig.net->submit(e, cb); });
  ASSERT_TRUE(scored.ok) << eng::dump_json(scored.data);
  for (const char* board : {"day", "week", "all"}) {
    SCOPED_TRACE(board);
    ASSERT_TRUE(scored.data.contains(board));
    EXPECT_EQ(scored.data[board]["rank"], 1);
    EXPECT_EQ(scored.data[board]["total"], 1);
  }
  EXPECT_TRUE(rig.game.pending.empty());

  // A repeat of the same entry (its reply lost) is answered and not counted again.
  game::ScoreEntry again = e;
  // An id set by hand lets the same entry be submitted twice. The total stays at 1 although this
  // player has now sent entries under two ids.
  again.id = "0123456789abcdef0123456789abcdef";
  ASSERT_TRUE(call(rig, [&](auto cb) { rig.net->submit(again, cb); }).ok);
  Result repeat = call(rig, [&](auto cb) { rig.net->submit(again, cb); });
  EXPECT_TRUE(repeat.ok);
  EXPECT_EQ(repeat.data["all"]["total"], 1);

  Result board = call(rig, [&](auto cb) { rig.net->top("all", cb); });
  ASSERT_TRUE(board.ok) << eng::dump_json(board.data);
  EXPECT_EQ(board.data["total"], 1);
  ASSERT_TRUE(board.data["rows"].is_array());
  ASSERT_FALSE(board.data["rows"].empty());
  EXPECT_EQ(board.data["rows"][0]["name"], rig.game.pname);
  EXPECT_EQ(board.data["rows"][0]["score"], 1200);

  Result renamed = call(rig, [&](auto cb) { rig.net->rename("  Сырный   Кот ", cb); });
  ASSERT_TRUE(renamed.ok) << eng::dump_json(renamed.data);
  // The client takes the name from the reply, so this is the form with outer spaces trimmed and
  // inner ones collapsed.
  EXPECT_EQ(rig.game.pname, "Сырный Кот");
  Result invalid = call(rig, [&](auto cb) { rig.net->rename("x", cb); });
  EXPECT_FALSE(invalid.ok);
  EXPECT_EQ(invalid.data["error"], "invalid");

  Rig other(service.base());
  other.net->hello();
  ASSERT_TRUE(pump_until(other.http, [&] { return !other.hellos.empty(); }));
  // The same name in lower case from a second player: names clash regardless of case, in Cyrillic
  // too.
  Result taken = call(other, [&](auto cb) { other.net->rename("сырный кот", cb); });
  EXPECT_FALSE(taken.ok);
  EXPECT_EQ(taken.data["error"], "taken");

  Result shares = call(rig, [&](auto cb) { rig.net->sync_ach(cb); });
  ASSERT_TRUE(shares.ok) << eng::dump_json(shares.data);
  // Two players have greeted and one of them holds the achievement, which gives 1 of 2, or 50
  // percent. A count that left out the other player would give more, hence the lower bound.
  EXPECT_GE(rig.net->ach_percent("first_squash"), 50.0);

  EXPECT_EQ(service.log().find(key), std::string::npos) << "the key reached the service's log";
}

}  // namespace

namespace {

// Score entries the service has stored, read from its database (its "scores" table).
long stored_entries(const std::string& db) {
  sqlite3* c = nullptr;
  // Stays -1 when opening, preparing or stepping fails, so a failure cannot pass for an empty
  // table.
  long n = -1;
  // Read-only, because the service still has the database open; it also keeps a wrong path from
  // creating an empty file.
  if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(c, "SELECT COUNT(*) FROM scores", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
  }
  // Called after a failed open too, since SQLite usually hands out a handle even then. Closing or
  // finalizing a null pointer does nothing.
  sqlite3_close(c);
  return n;
}

TEST(NetService, EntriesWhoseRepliesWereLostAreSentAgainAndStoredOnce) {
  test_io::TempDir dir;
  Service service(dir.file("scores.db"));
  if (!service.built()) GTEST_SKIP() << "tarvoline-server is not built";
  ASSERT_FALSE(service.base().empty());

  Rig first(service.base(), 5, /*lose_score_replies=*/true);
  ASSERT_TRUE(first.greet());
  for (int i = 1; i <= 3; ++i) {
    game::ScoreEntry e;
    e.score = 100 * i;
    e.wave = 2;
    e.kills = 10 * i;
    e.secs = 60;
    first.net->submit(e);
  }
  // Waits on sending() and not on pending: with the replies lost the pending list never empties,
  // while sending() does once each request has ended.
  ASSERT_TRUE(pump_until(first.http, [&] { return first.net->sending().empty(); }));
  // Proves that the entries were stored the first time, so the later resend really is a repeat.
  EXPECT_EQ(stored_entries(dir.file("scores.db")), 3);
  ASSERT_EQ(first.game.pending.size(), 3u);  // no answer came back: all three wait

  // The next start reads them from the profile and sends them with their ids.
  game::Game second;
  // The service address comes from the arguments, not from the profile, so the second game needs a
  // copy of them.
  second.args = first.game.args;
  second.save_path = first.game.save_path;
  second.load_save();
  ASSERT_EQ(second.pending.size(), 3u);
  eng::CurlHttp http;
  game::OnlineNet net(second, http);
  bool greeted = false;
  net.hello_done.connect([&](bool ok) { greeted = ok; });
  net.start();
  // Both conditions are needed, as the queue is flushed only after the greeting has been answered.
  ASSERT_TRUE(pump_until(http, [&] { return greeted && second.pending.empty(); }));
  EXPECT_EQ(stored_entries(dir.file("scores.db")), 3) << "a resent entry was stored again";
  // A third game reads the file afresh, which shows that the emptied queue was saved and not just
  // cleared in memory.
  game::Game disk;
  disk.save_path = second.save_path;
  disk.load_save();
  EXPECT_TRUE(disk.pending.empty());
}

}  // namespace
