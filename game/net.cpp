/*
 * Exchanges JSON with the score service over HTTP and keeps Game's profile in step with the
 * replies. Requests go through request(), which reduces each outcome to a flag and an object
 * before the callback runs. A successful greeting stores the key, then sends the queued scores and
 * syncs the achievements. A submitted score is saved in Game's pending list first and leaves it
 * when answered, while sending_ marks the ids in flight so that a flush does not send them again.
 */
#include "game/net.h"

#include <sys/random.h>

#include <algorithm>
#include <random>

#include "engine/core/log.h"
#include "engine/net/url.h"
#include "game/achievements.h"
#include "game/game.h"

namespace game {

eng::Json ScoreEntry::to_json() const {
  eng::Json j = eng::Json::object();
  j["score"] = score;
  j["wave"] = wave;
  j["kills"] = kills;
  j["revives"] = revives;
  j["secs"] = secs;
  j["final"] = final;
  if (!id.empty()) j["id"] = id;
  return j;
}

double Net::ach_percent(const std::string& id) const {
  const eng::Json* players = eng::json_member(ach_stats, "players");
  int64_t n = players ? eng::json_int(*players).value_or(0) : 0;
  if (n <= 0) return -1;
  // An achievement missing from the counts stays at 0 percent, which differs from the -1 for no
  // statistics. With 3 holders among 40 players the result is 7.5.
  int64_t held = 0;
  if (const eng::Json* counts = eng::json_member(ach_stats, "counts"))
    if (const eng::Json* c = eng::json_member(*counts, id)) held = eng::json_int(*c).value_or(0);
  return 100.0 * double(held) / double(n);
}

namespace {

using eng::Json;

const Json& empty_object() {
  // Static, so the reference handed to failure callbacks stays valid after the call.
  static const Json e = Json::object();
  return e;
}

// (ok, data) of a finished transfer: data is the reply object, or empty when the transfer
// failed, the status was not 200 or the body was not a JSON object.
std::pair<bool, Json> read_reply(const eng::HttpResponse& r) {
  if (!r.completed || r.status != 200) return {false, Json::object()};
  std::optional<Json> parsed = eng::parse_json(r.body);
  if (!parsed || !parsed->is_object()) return {false, Json::object()};
  const Json* ok = eng::json_member(*parsed, "ok");
  // A reply with "ok" false still returns its object, which lets on_score() tell a refusal from a
  // lost reply.
  bool good = ok && eng::json_bool(*ok).value_or(false);
  return {good, std::move(*parsed)};
}

// The member's text, or empty when it is absent or not text.
std::string text_member(const Json& obj, std::string_view k) {
  const Json* v = eng::json_member(obj, k);
  return v ? eng::json_text(*v).value_or("") : std::string();
}

// A board where the entry ranks in the top ten among at least ten players.
bool top_ten_on(const Json& reply, std::string_view board) {
  const Json* b = eng::json_member(reply, board);
  if (!b || !b->is_object()) return false;
  const Json* rank = eng::json_member(*b, "rank");
  const Json* total = eng::json_member(*b, "total");
  std::optional<int64_t> r = rank ? eng::json_int(*rank) : std::nullopt;
  std::optional<int64_t> t = total ? eng::json_int(*total) : std::nullopt;
  // Rank 3 of 12 counts, but rank 3 of 9 does not, because the board is too small.
  return r && t && *r >= 1 && *r <= 10 && *t >= 10;
}

Json ids_json(const std::vector<std::string>& ids) {
  Json list = Json::array();
  for (const std::string& id : ids) list.push_back(id);
  return list;
}

}  // namespace

std::string new_entry_id() {
  unsigned char bytes[16] = {};
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked for, so the loop continues from where it stopped.
  // On an error the fallback below refills all 16 bytes.
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) break;
    got += size_t(n);
  }
  if (got < sizeof bytes) {  // no getrandom: the standard library's device
    std::random_device dev;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(dev());
  }
  static const char* HEX = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    // High half first, and each byte always gives two digits (0x0a becomes "0a"), so the id has a
    // fixed length of 32.
    id += HEX[b >> 4];
    id += HEX[b & 15];
  }
  return id;
}

OnlineNet::OnlineNet(Game& game, eng::HttpClient& http, NetSetup setup)
    : game_(game), http_(http), setup_(std::move(setup)) {
  // Reads the "api" option, so Game's options must be loaded before this object is built.
  api_ok_ = eng::url_keeps_secrets(api());
}

OnlineNet::~OnlineNet() {
  // The request callbacks capture this object, so they have to finish while its members still
  // exist.
  close();
}

void OnlineNet::start() {
  if (game_.flag("offline") || (game_.flag("autotest") && !game_.flag("net"))) {
    game_.args["offline"] = true;
    return;
  }
  if (!api_ok_)
    eng::log_warn("net",
                  "the score service must be reached over https (or http to this computer); "
                  "playing offline");
  // Called even when the address was rejected: the request then fails at once and hello_done still
  // reaches its listeners.
  hello();
}

void OnlineNet::close() {
  // Set before the cancelling, so that a callback run by it cannot start a new transfer.
  closed_ = true;
  http_.cancel_all();
}

std::string OnlineNet::api() const {
  std::string given = game_.arg_text("api");
  return game_.flag("api") ? given : setup_.api;
}

void OnlineNet::request(const std::string& method, const std::string& path, const Json& body,
                        NetCallback cb) {
  // Takes care of a null callback, so every exit below can report its result the same way.
  auto finish = [cb](bool ok, const Json& data) {
    if (cb) cb(ok, data);
  };
  // This path runs the callback before request() returns, so callers must set their own state
  // before calling.
  if (game_.flag("offline") || closed_ || !api_ok_) return finish(false, empty_object());
  eng::HttpRequest r;
  r.method = method;
  std::string base = api();
  while (!base.empty() && base.back() == '/') base.pop_back();  // "https://host/" as given
  r.url = base + path;
  r.headers = {"Content-Type: application/json"};
  if (method == "POST") r.body = eng::dump_json(body);
  r.timeout_s = setup_.timeout_s;
  r.accept_gzip = !setup_.web;
  bool started = http_.start(std::move(r), [finish](const eng::HttpResponse& response) {
    auto [ok, data] = read_reply(response);
    finish(ok, data);
  });
  if (!started) finish(false, empty_object());
}

void OnlineNet::hello() {
  if (_busy_hello) return;  // the greeting in flight raises its own event
  // Has to precede request(), which may fail at once and run on_hello() inside the call. Set
  // afterwards, the flag would stay true and block every later greeting.
  _busy_hello = true;
  Json body = Json::object();
  body["key"] = game_.key;
  body["name"] = game_.pname;
  body["lang"] = game_.lang;
  body["os"] = setup_.web ? "Web" : setup_.os;
  body["version"] = game_.version();
  request("POST", "/hello", body, [this](bool ok, const Json& data) { on_hello(ok, data); });
}

void OnlineNet::on_hello(bool ok, const Json& data) {
  // Cleared before hello_done is raised, so a listener may greet again straight away.
  _busy_hello = false;
  // Without a key the greeting did not give us an identity: taking an empty one would send
  // every score back into another greeting.
  std::string key = ok ? text_member(data, "key") : std::string();
  ok = ok && !key.empty();
  if (ok) {
    game_.key = key;
    if (const Json* n = eng::json_member(data, "name"); n && n->is_string())
      game_.pname = n->get<std::string>();
    if (const Json* ach = eng::json_member(data, "ach"); ach && ach->is_array())
      for (const Json& id : *ach)
        if (id.is_string() && is_achievement(id.get<std::string>()) &&
            !game_.has_ach(id.get<std::string>()))
          game_.ach[id.get<std::string>()] = 0;  // known to the service: no toast
    // The new key must be in the profile by now, since flush() and sync_ach() both put it in their
    // request bodies.
    game_.save();
    flush();
    sync_ach();
  }
  hello_done.emit(ok);
}

void OnlineNet::submit(const ScoreEntry& entry, NetCallback cb) {
  // An offline score is not queued, so it will not be sent in a later session.
  if (game_.flag("offline")) {
    if (cb) cb(false, empty_object());
    return;
  }
  Json e = entry.to_json();
  // The id must exist before queueing, because on_score() finds the queued entry by it.
  if (entry.id.empty()) e["id"] = new_entry_id();
  // Saved before it is sent, so neither a lost reply nor a crash loses it.
  queue(e);
  if (game_.key.empty()) {
    hello();  // a successful greeting sends the queue
    // Here false means "not sent yet": the entry remains queued.
    if (cb) cb(false, empty_object());
    return;
  }
  send(e, std::move(cb));
}

void OnlineNet::queue(const Json& entry) {
  game_.pending.push_back(entry);
  while (game_.pending.size() > PENDING_MAX) game_.pending.erase(game_.pending.begin());
  game_.save();
}

void OnlineNet::flush() {
  bool named = false;
  for (Json& e : game_.pending)
    if (e.is_object() && text_member(e, "id").empty()) {
      e["id"] = new_entry_id();  // kept by an older build
      named = true;
    }
  // Saved before sending, so a resend after a crash carries the same id and can be recognised as a
  // repeat.
  if (named) game_.save();
  std::vector<Json> entries = game_.pending;  // sending may change the queue
  for (const Json& e : entries)
    if (e.is_object() && !sending_.count(text_member(e, "id"))) send(e, nullptr);
}

void OnlineNet::send(const Json& entry, NetCallback cb) {
  std::string id = text_member(entry, "id");
  // Marked before the request, because on_score() may run inside it and remove the mark. Inserted
  // later, the id would linger and flush() would skip the entry from then on.
  sending_.insert(id);
  // The key and achievements go into a copy, so the queued entry stays free of them and a resend
  // picks up the current ones.
  Json body = entry;
  body["key"] = game_.key;
  body["ach"] = ids_json(game_.ach_ids());
  request("POST", "/score", body, [this, id, cb](bool ok, const Json& data) {
    // Runs before the caller's callback, which therefore sees the queue and any unlock already
    // updated.
    on_score(id, ok, data);
    if (cb) cb(ok, data);
  });
}

void OnlineNet::on_score(const std::string& id, bool ok, const Json& data) {
  sending_.erase(id);
  // Answered: accepted, or refused with "ok" false. Anything else (no reply, another status,
  // a body that is no object or no answer) leaves the entry queued for the next greeting.
  const Json* flag = eng::json_member(data, "ok");
  bool refused = !ok && flag && flag->is_boolean();
  if (ok || refused) forget(id);
  if (ok && (top_ten_on(data, "day") || top_ten_on(data, "week") || top_ten_on(data, "all")))
    game_.unlock(Ach::TOP10);
}

void OnlineNet::forget(const std::string& id) {
  auto& p = game_.pending;
  auto it =
      std::find_if(p.begin(), p.end(), [&](const Json& e) { return text_member(e, "id") == id; });
  // The entry may have been pushed out of a full queue while its request was in flight.
  if (it == p.end()) return;
  p.erase(it);
  game_.save();
}

void OnlineNet::top(const std::string& period, NetCallback cb) {
  // Both values are encoded so that a character such as "&" cannot split the query. Unlike
  // sync_ach(), this goes out even with an empty key.
  std::string path =
      "/top?period=" + eng::percent_encode(period) + "&key=" + eng::percent_encode(game_.key);
  request("GET", path, Json::object(), std::move(cb));
}

void OnlineNet::rename(const std::string& name, NetCallback cb) {
  Json body = Json::object();
  body["key"] = game_.key;
  body["name"] = name;
  request("POST", "/name", body, [this, cb](bool ok, const Json& data) {
    if (ok) {
      if (const Json* n = eng::json_member(data, "name"); n && n->is_string()) {
        // The profile takes the name from the reply, not the one asked for, and is untouched if
        // the request fails.
        game_.pname = n->get<std::string>();
        game_.save();
      }
    }
    if (cb) cb(ok, data);
  });
}

void OnlineNet::sync_ach(NetCallback cb) {
  if (game_.key.empty()) {
    if (cb) cb(false, empty_object());
    return;
  }
  Json body = Json::object();
  body["key"] = game_.key;
  body["ids"] = ids_json(game_.ach_ids());
  request("POST", "/ach", body, [this, cb](bool ok, const Json& data) {
    if (ok) {
      const Json* stats = eng::json_member(data, "stats");
      // A successful reply without statistics clears the old ones, and ach_percent() then gives
      // -1; a failed request keeps them.
      ach_stats = stats && stats->is_object() ? *stats : Json::object();
    }
    if (cb) cb(ok, data);
  });
}

}  // namespace game
