#pragma once
// The score service client's interface. Every request completes through its callback exactly
// once, with (ok, data); data is an empty object when nothing useful came back. OnlineNet
// implements it over HTTP; OfflineNet answers every request at once with a failure.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/net/http.h"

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
  // Names the entry to the service, so a resent one is never counted twice; empty until the
  // client gives it one (128 random bits as hex).
  std::string id;

  // The wire fields in order; "id" only when set.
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

class Game;

// How OnlineNet reaches the service.
struct NetSetup {
#ifdef TARVOLINE_API
  std::string api = TARVOLINE_API;  // the built-in base address; the "api" option replaces it
#else
  std::string api = "http://127.0.0.1:8787";
#endif
  double timeout_s = 12;     // per transfer
  std::string os = "Linux";  // the platform's name, sent with the greeting ("Web" in a browser)
  bool web = false;          // in a browser the page's own fetch decodes gzip
};

// Entries kept for a later send, at most; the oldest goes first.
inline constexpr size_t PENDING_MAX = 10;

// The score service client. It reads and writes the identity ("key", "name"), the entries not
// yet answered ("pending") and the achievements in Game's profile.
//
// Guarantees: every callback runs exactly once; offline, or when a request cannot start, before
// the call returns, otherwise from the HTTP client's poll (or from close()). The key travels only
// over https, or plain http to this computer: any other address makes every request fail at
// once. A score entry stays in "pending" (saved) from the moment it is submitted until the
// service answers it, carries an "id" the service uses to ignore a repeat, and is never in
// flight twice at once. A reply is read field by field, each checked for its type.
class OnlineNet : public Net {
 public:
  OnlineNet(Game& game, eng::HttpClient& http, NetSetup setup = {});
  ~OnlineNet() override;
  OnlineNet(const OnlineNet&) = delete;
  OnlineNet& operator=(const OnlineNet&) = delete;

  // Start-up: under "offline", or "autotest" without "net", sets the "offline" option so that
  // every request fails at once; otherwise greets the service.
  void start();
  // Ends the requests in flight, each completing (false, {}) now; later ones fail at once.
  void close();

  std::string api() const override;
  // One request: "GET" or "POST" to api() + path, a POST carrying body as JSON. ok only for a
  // status 200 whose body is a JSON object with "ok" true; data is that object, or empty.
  void request(const std::string& method, const std::string& path, const eng::Json& body,
               NetCallback cb);

  void hello() override;
  void submit(const ScoreEntry& entry, NetCallback cb = nullptr) override;
  void top(const std::string& period, NetCallback cb) override;
  void rename(const std::string& name, NetCallback cb) override;
  void sync_ach(NetCallback cb = nullptr) override;

  bool busy_hello() const { return _busy_hello; }
  // Ids of the entries in flight.
  const std::set<std::string>& sending() const { return sending_; }

 private:
  void on_hello(bool ok, const eng::Json& data);
  void queue(const eng::Json& entry);
  void flush();
  void send(const eng::Json& entry, NetCallback cb);
  void on_score(const std::string& id, bool ok, const eng::Json& data);
  void forget(const std::string& id);

  Game& game_;
  eng::HttpClient& http_;
  NetSetup setup_;
  bool api_ok_ = false;
  bool closed_ = false;
  bool _busy_hello = false;
  std::set<std::string> sending_;
};

// 128 random bits from the operating system, as 32 hex digits.
std::string new_entry_id();

}  // namespace game
