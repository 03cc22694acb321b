#pragma once
// A score service for tests. Each request either answers at once (with the reply set for its
// kind, successful or failed) or, in HOLD mode, waits until the test fires it. Calls are
// recorded.
#include <deque>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/net.h"

namespace game::test {

class FakeNet : public Net {
 public:
  enum class Mode { ANSWER, HOLD };
  struct Reply {
    bool ok = false;
    eng::Json data = eng::Json::object();
  };
  struct Held {
    std::string what;  // "top:all", "rename:NAME", "sync_ach", "submit"
    NetCallback cb;
  };

  explicit FakeNet(Game* game = nullptr) : game_(game) {}

  Mode mode = Mode::ANSWER;
  Reply top_reply, rename_reply, sync_reply, submit_reply;
  bool hello_ok = false;
  std::string hello_name;   // the name a successful greeting gives the player
  eng::Json stats_on_sync;  // becomes ach_stats when sync_ach succeeds (unless null)

  // What was asked.
  std::vector<std::string> tops, renames;
  int hellos = 0, syncs = 0;
  std::deque<Held> held;
  int held_hellos = 0;

  std::string api() const override { return "fake:"; }

  void hello() override {
    ++hellos;
    if (mode == Mode::HOLD) {
      ++held_hellos;
      return;
    }
    finish_hello();
  }
  void submit(const ScoreEntry&, NetCallback cb) override { answer("submit", submit_reply, cb); }
  void top(const std::string& period, NetCallback cb) override {
    tops.push_back(period);
    answer("top:" + period, top_reply, cb);
  }
  void rename(const std::string& name, NetCallback cb) override {
    renames.push_back(name);
    Reply r = rename_reply;
    NetCallback wrapped = [this, name, cb](bool ok, const eng::Json& data) {
      if (ok && game_) {
        const eng::Json* n = eng::json_member(data, "name");
        game_->pname = n && n->is_string() ? n->get<std::string>() : name;
      }
      if (cb) cb(ok, data);
    };
    answer("rename:" + name, r, wrapped);
  }
  void sync_ach(NetCallback cb) override {
    ++syncs;
    NetCallback wrapped = [this, cb](bool ok, const eng::Json& data) {
      if (ok && !stats_on_sync.is_null()) ach_stats = stats_on_sync;
      if (cb) cb(ok, data);
    };
    answer("sync_ach", sync_reply, wrapped);
  }

  // Completes the oldest held request with its kind's reply (or the one given).
  void fire() { fire_with(nullptr); }
  void fire(bool ok, eng::Json data = eng::Json::object()) {
    Reply r{ok, std::move(data)};
    fire_with(&r);
  }
  // Completes the held greeting.
  void finish_hello() {
    if (hello_ok && game_) game_->pname = hello_name;
    hello_done.emit(hello_ok);
  }

 private:
  void answer(const std::string& what, const Reply& r, const NetCallback& cb) {
    if (mode == Mode::HOLD) {
      held.push_back({what, cb});
      replies_.push_back(r);
      return;
    }
    if (cb) cb(r.ok, r.data);
  }
  void fire_with(const Reply* given) {
    if (held.empty()) return;
    Held h = std::move(held.front());
    Reply r = given ? *given : replies_.front();
    held.pop_front();
    replies_.pop_front();
    if (h.cb) h.cb(r.ok, r.data);
  }

  Game* game_;
  std::deque<Reply> replies_;
};

}  // namespace game::test
