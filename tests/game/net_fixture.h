#pragma once
// The score client over a scripted HTTP client: a Game with its own profile file, an
// OnlineNet on a FakeHttp, and helpers to read what was sent and to answer it.
#include <string>
#include <vector>

#include "engine/net/fake_http.h"
#include "game/game.h"
#include "game/net.h"
#include "tests/io/temp_dir.h"

namespace net_test {

inline const std::string API = "http://127.0.0.1:9";

struct NetRig {
  test_io::TempDir dir;
  game::Game game;
  std::vector<bool> hellos;  // every hello_done; outlives the client, which may end a greeting
                             // as it goes
  eng::FakeHttp http;
  std::unique_ptr<game::OnlineNet> net;

  explicit NetRig(std::vector<std::string> args = {"api=" + API}) {
    game::GameStart start;
    start.args = std::move(args);
    start.locale = "en_GB.UTF-8";
    start.save_path = dir.file("tarvoline.cfg");
    game.start(start);
    make_net();
  }
  // A fresh client on the same Game, as after a restart.
  void make_net() {
    net = std::make_unique<game::OnlineNet>(game, http);
    net->hello_done.connect([this](bool ok) { hellos.push_back(ok); });
  }

  // The path of the i-th request sent, after the base address.
  std::string path(size_t i) const { return http.sent.at(i).url.substr(API.size()); }
  eng::Json body(size_t i) const {
    return eng::parse_json(http.sent.at(i).body).value_or(eng::Json());
  }
  // The open request whose path starts with `prefix`, or -1.
  int open_at(const std::string& prefix) const {
    for (size_t i = 0; i < http.open.size(); ++i)
      if (http.open[i].request.url.rfind(API + prefix, 0) == 0) return int(i);
    return -1;
  }
  // Answers the first open request on `prefix` with a 200 reply and delivers it.
  void reply(const std::string& prefix, const eng::Json& data) {
    int i = open_at(prefix);
    ASSERT_GE(i, 0) << "nothing open on " << prefix;
    http.answer(size_t(i), 200, eng::dump_json(data));
    http.poll();
  }
  void greet(const std::string& key = "K1", const std::string& name = "Mouse Hunter") {
    reply("/hello", {{"ok", true}, {"key", key}, {"name", name}});
  }
  // The profile as the file on disk holds it now.
  game::Game reloaded() const {
    game::Game g;
    g.save_path = game.save_path;
    g.load_save();
    return g;
  }
};

inline game::ScoreEntry entry(int64_t score, bool final = false) {
  game::ScoreEntry e;
  e.score = score;
  e.wave = 3;
  e.kills = 20;
  e.secs = 90;
  e.final = final;
  return e;
}

// Counts the calls of one callback and keeps the last (ok, data).
struct Answer {
  int calls = 0;
  bool ok = false;
  eng::Json data;
  game::NetCallback cb() {
    return [this](bool o, const eng::Json& d) {
      ++calls;
      ok = o;
      data = d;
    };
  }
};

}  // namespace net_test
