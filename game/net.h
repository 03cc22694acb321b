#pragma once
// The score service client's interface. Every request completes through its callback exactly
// once, with (ok, data); data is an empty object when nothing useful came back. The online
// client implements this over HTTP; OfflineNet answers every request at once with a failure,
// as the game does when it runs offline.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/signal.h"
#include "engine/io/json.h"

namespace game {

using NetCallback = std::function<void(bool ok, const eng::Json& data)>;

// One score submission, as the service takes it.
struct ScoreEntry {
  int64_t score = 0;
  int64_t wave = 0;
  int64_t kills = 0;
  int64_t revives = 0;
  int64_t secs = 0;
  bool final = false;

  eng::Json to_json() const;
};

class Net {
 public:
  virtual ~Net() = default;

  // The service's base address.
  virtual std::string api() const = 0;
  // The greeting; raises hello_done when it completes.
  virtual void hello() = 0;
  virtual void submit(const ScoreEntry& entry, NetCallback cb = nullptr) = 0;
  // A board: period "day", "week" or "all".
  virtual void top(const std::string& period, NetCallback cb) = 0;
  virtual void rename(const std::string& name, NetCallback cb) = 0;
  virtual void sync_ach(NetCallback cb = nullptr) = 0;

  // Share of players holding an achievement, in percent; -1 without statistics.
  double ach_percent(const std::string& id) const;

  eng::Signal<bool> hello_done;
  // "players" and "counts" of the last statistics reply; empty until then.
  eng::Json ach_stats = eng::Json::object();
};

// Every request fails at once, before it returns; nothing is queued.
class OfflineNet : public Net {
 public:
  std::string api() const override { return {}; }
  void hello() override { hello_done.emit(false); }
  void submit(const ScoreEntry&, NetCallback cb) override { fail(cb); }
  void top(const std::string&, NetCallback cb) override { fail(cb); }
  void rename(const std::string&, NetCallback cb) override { fail(cb); }
  void sync_ach(NetCallback cb) override { fail(cb); }

 private:
  static void fail(const NetCallback& cb) {
    if (cb) cb(false, eng::Json::object());
  }
};

}  // namespace game
