/*
 * Turns each request into a reply by checking it in steps, cheapest first: address limit, body
 * parsing, key lookup, then the work itself. Scores go through the writer's queue and wait on a
 * future, while names, greetings and achievements are written to the store directly on the
 * request's thread. Boards are read from the rank index, which start() fills if needed before the
 * writer thread begins. Two small caches, each under its own mutex, keep achievement statistics
 * and platform counts from being queried on every call. Failures of the store or the ranks are
 * mostly answered as "busy", so that the client keeps its entry and tries again.
 */
#include "server/service.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "game/achievements.h"
#include "server/keys.h"
#include "server/names.h"
#include "server/periods.h"
#include "server/plausibility.h"

namespace srv {
namespace {

using json = nlohmann::json;

// Compact output (indent -1). With the replace handler, bytes that are not valid UTF-8 become
// U+FFFD; the default handler would throw out of the request instead.
std::string dump(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Also accepts the null value that health() passes as {}: the first keyed write turns a null json
// into an object, giving {"ok":true}.
Reply ok_reply(json j) {
  j["ok"] = true;
  return {200, dump(j)};
}

bool known_achievement(const std::string& id) {
  return std::any_of(game::ACHIEVEMENTS.begin(), game::ACHIEVEMENTS.end(),
                     [&](const char* a) { return id == a; });
}

// Drops unknown ids and repeats, keeping the order of first appearance: known a and b in {a, zzz,
// b, a} come out as {a, b}. The result may be empty, which callers test before writing.
std::vector<std::string> known_only(const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  for (const std::string& id : ids)
    if (known_achievement(id) && std::find(out.begin(), out.end(), id) == out.end())
      out.push_back(id);
  return out;
}

// A name for a new player who asked for none, or for one that is taken: "Mouse" and digits.
std::string generated_name(int digits) {
  std::string token = random_token(8);
  std::string n = "Mouse ";
  // Maps each character's code to a digit by its remainder: 'a' is 97 and gives 7. The token's
  // length caps the number of digits, whatever the caller asks for.
  for (int i = 0; i < digits && i < static_cast<int>(token.size()); ++i)
    n.push_back(static_cast<char>('0' + static_cast<unsigned char>(token[i]) % 10));
  return n;
}

}  // namespace

// The writer keeps a reference to metrics_, so metrics_ has to stay declared before writer_ in the
// class: members are built in that order and destroyed in reverse, whatever the order written
// here.
Service::Service(Storage& storage, RankIndex& ranks, const Clock& clock, ServiceOptions options)
    : storage_(storage),
      ranks_(ranks),
      clock_(clock),
      opt_(options),
      writer_(storage, ranks, clock, metrics_, options.max_group, options.max_queue),
      by_address_(options.address_rate, options.address_burst, options.rate_table),
      by_key_(options.key_rate, options.key_burst, options.rate_table),
      new_players_(options.new_player_rate, options.new_player_burst, options.rate_table) {}

Service::~Service() {
  stop();
}

// The rebuild comes before the writer starts, so no new entry is offered to the index while the
// stored ones are being replayed. When the rebuild fails the writer is not started and error says
// why.
bool Service::start(std::string& error) {
  if (ranks_.needs_rebuild() && !rebuild_ranks(error)) return false;
  writer_.start();
  return true;
}

void Service::stop() {
  writer_.stop();
}

// Replays the stored scores into the index. The boards are chosen from one reading of the clock,
// so day and week belong to the same moment even if midnight passes during the scan.
bool Service::rebuild_ranks(std::string& error) {
  const int64_t now = clock_.now_ms();
  const Period day = day_period(now), week = week_period(now);
  // Every entry counts on the all-time board; only this day's and this week's on theirs.
  const bool ok =
      storage_.scan_scores(all_period().from_ms, all_period().to_ms, [&](const ScoreRecord& r) {
        // Periods include their start and exclude their end. An entry from yesterday, in a week
        // that began before it, goes to "all" and to the week's board but not to the day's.
        const RankEntry e{r.player_id, r.score, r.wave, r.at_ms};
        ranks_.offer("all", e);
        if (r.at_ms >= week.from_ms && r.at_ms < week.to_ms) ranks_.offer(week.board, e);
        if (r.at_ms >= day.from_ms && r.at_ms < day.to_ms) ranks_.offer(day.board, e);
      });
  // Drops the boards of days and weeks that are over, leaving the three just filled.
  ranks_.retain({"all", day.board, week.board});
  if (!ok) error = "the stored scores could not be read";
  return ok;
}

// The reason doubles as the metric's label and the client's error code. Status 200 is deliberate:
// the client acts on "ok" being false, not on the status.
Reply Service::refuse(const char* reason, const std::string& detail) {
  metrics_.refusal(reason);
  return {200, dump(json{{"ok", false}, {"error", reason}, {"detail", detail}})};
}

// Ask this straight after the lookup it is about, on the same thread; another storage call in
// between would replace the outcome being asked for. The health check runs only if the last call
// reported no failure.
bool Service::store_failed() {
  // The last call on this thread, for a store that can tell; else a round trip now.
  return storage_.last_call_failed() || !storage_.healthy();
}

Reply Service::unknown_key() {
  // A store out of reach finds nobody: that is worth a retry, not a refusal.
  if (store_failed()) return busy("storage", 5);
  return refuse("unknown_key", "no player has this key");
}

// The error sent is "busy" whatever the cause; the cause goes into the detail and the metric.
// Callers that name no delay get the header's default of 1 second.
Reply Service::busy(const char* why, int retry_after_s) {
  metrics_.refusal(why);
  return {503, dump(json{{"ok", false}, {"error", "busy"}, {"detail", why}}), retry_after_s};
}

Reply Service::handle(const Request& r) {
  // Health and metrics are answered before the address limiter, so monitoring uses up no tokens.
  // Everything after it does, including a path that ends in 404.
  const bool get = r.method == "GET", post = r.method == "POST";
  if (get && r.path == "/health") return health();
  if (get && r.path == "/metrics")
    return {200, metrics_.text() + platforms_text(), 0, "text/plain; version=0.0.4"};
  // Filled by take() when it says no, and sent on as the seconds to wait.
  int wait = 0;
  if (!by_address_.take(r.address, clock_.now_ms(), wait)) {
    metrics_.refusal("rate_limited");
    return {429, dump(json{{"ok", false}, {"error", "rate_limited"}}), wait};
  }
  if (post && r.path == "/hello") return hello(r);
  if (post && r.path == "/score") return score(r);
  if (get && r.path == "/top") return top(r);
  if (post && r.path == "/name") return name(r);
  if (post && r.path == "/ach") return ach(r);
  return {404, dump(json{{"ok", false}, {"error", "not_found"}})};
}

Reply Service::health() {
  if (!storage_.healthy()) return busy("storage", 5);
  return ok_reply({});
}

// Answers a known key with the stored identity, and otherwise creates a player. The stored name
// wins for a known player: q.name is used only for a new one.
Reply Service::hello(const Request& r) {
  HelloRequest q;
  std::string detail;
  if (!read_hello(r.body, opt_.requests, q, detail)) return refuse("bad_request", detail);
  const Greeting greeting{q.os, q.lang, q.version, clock_.now_ms()};
  if (key_well_formed(q.key)) {
    if (auto p = storage_.player_by_key_hash(key_hash(q.key))) {
      // The greeting is kept before the answer, so a retry after a failure repeats it whole.
      if (!storage_.record_greeting(p->id, greeting)) return busy("storage", 5);
      json a = storage_.achievements_of(p->id);
      return ok_reply({{"key", q.key}, {"name", p->name}, {"ach", a}});
    }
    // Not found, or the store did not answer: a store in trouble must not hand out a new
    // identity to a player it already knows.
    if (store_failed()) return busy("storage", 5);
  }
  // An empty or unknown key: a new player, with a key of ours.
  int wait = 0;
  // A second, stricter limit that only creations spend; a returning player has already been
  // answered above.
  if (!new_players_.take(r.address, clock_.now_ms(), wait)) {
    metrics_.refusal("rate_limited");
    return {429, dump(json{{"ok", false}, {"error", "rate_limited"}}), wait};
  }
  const std::string key = new_key();
  if (key.empty()) return busy("random");
  const std::string hash = key_hash(key);
  std::optional<NormalName> wanted = normalise_name(q.name);
  Player p;
  // Attempt 0 tries the wanted name, if it is valid; the others use generated ones. Digits grow by
  // one every four attempts: attempts 0 to 3 ask for 4, attempts 4 to 7 for 5, and 20 to 23 for 9,
  // so a crowded range of names is left behind. The same key and hash serve all attempts, since a
  // taken name creates no player.
  for (int attempt = 0; attempt < 24; ++attempt) {
    NormalName n = wanted && attempt == 0 ? *wanted : NormalName{};
    if (n.name.empty()) {
      auto g = normalise_name(generated_name(4 + attempt / 4));
      if (!g) continue;
      n = *g;
    }
    const NameResult res =
        storage_.create_player(hash, n.name, n.key, clock_.now_ms(), greeting, p);
    if (res == NameResult::ok)
      return ok_reply({{"key", key}, {"name", p.name}, {"ach", json::array()}});
    // Only a taken name is worth another round; a failing store ends the loop at once.
    if (res == NameResult::failed) return busy("storage");
  }
  return busy("names");
}

// Ranks the entry itself, not the player's best one. Takes the stored copy, so for a repeated
// entry the boards follow the time it was first stored.
std::string Service::ranks_json(const ScoreRecord& r) {
  const int64_t now = clock_.now_ms();
  const RankEntry e{r.player_id, r.score, r.wave, r.at_ms};
  json out = json::object();
  auto board = [&](const char* field, const std::string& name) {
    int64_t total = 0;
    const RankedRow row = ranks_.rank_of_entry(name, e, total);
    out[field] = {{"rank", row.rank}, {"total", total}};
  };
  // An entry counts on its own day and week only while they last.
  const Period day = day_period(r.at_ms), week = week_period(r.at_ms);
  // Compares board names rather than times. An entry first stored yesterday and sent again today
  // gets no "day" field, but still gets "week" if the week is the same.
  if (day.board == day_period(now).board) board("day", day.board);
  if (week.board == week_period(now).board) board("week", week.board);
  board("all", "all");
  out["ok"] = true;
  return dump(out);
}

Reply Service::score(const Request& r) {
  ScoreRequest q;
  std::string detail;
  if (!read_score(r.body, opt_.requests, q, detail)) return refuse("bad_request", detail);
  // The limiter is given the hash, so the key itself stays out of its table. It runs before the
  // lookup, which spares the store a query for a caller over the limit.
  const std::string hash = key_hash(q.key);
  int wait = 0;
  if (!by_key_.take(hash, clock_.now_ms(), wait)) {
    metrics_.refusal("rate_limited");
    return {429, dump(json{{"ok", false}, {"error", "rate_limited"}}), wait};
  }
  const auto p = key_well_formed(q.key) ? storage_.player_by_key_hash(hash) : std::nullopt;
  // A refusal drops the entry on the client: only when the store really has no such key.
  if (!p) return unknown_key();
  // Comes before any write, so an implausible entry stores neither its score nor its achievements.
  if (!plausible(q, detail)) return refuse("implausible", detail);

  // The achievements held ride along with every entry; store the ones not yet known.
  const std::vector<std::string> ach = known_only(q.ach);
  if (!ach.empty()) {
    const std::vector<std::string> held = storage_.achievements_of(p->id);
    std::vector<std::string> fresh;
    for (const std::string& id : ach)
      if (std::find(held.begin(), held.end(), id) == held.end()) fresh.push_back(id);
    // The cached statistics are dropped only when something new was stored; entries that repeat
    // known achievements leave the cache alone. A failed write does not stop the score, as the
    // next entry carries the ids again.
    if (!fresh.empty() && storage_.add_achievements(p->id, fresh)) {
      std::lock_guard lock(stats_mutex_);
      stats_.reset();
    }
  }

  ScoreRecord rec;
  // The client's id is what makes a retry harmless: the store recognises the same player and id.
  // Without one a random id is made, so sending the entry again counts as another entry.
  rec.entry_id = q.id.empty() ? random_token(18) : q.id;
  rec.player_id = p->id;
  rec.score = q.score;
  rec.wave = q.wave;
  rec.kills = q.kills;
  rec.revives = q.revives;
  rec.secs = q.secs;
  rec.final = q.final;
  // The server's clock decides the day and week, not a time from the client.
  rec.at_ms = clock_.now_ms();
  auto fut = writer_.submit(rec);
  if (!fut) return busy("queue_full");
  // Giving up here does not cancel the entry, which may still be committed afterwards. The
  // client's retry, sent with the same id, then gets the stored copy.
  if (fut->wait_for(std::chrono::milliseconds(opt_.commit_wait_ms)) != std::future_status::ready)
    return busy("commit_slow");
  const WriteResult res = fut->get();
  if (!res.stored) return busy("commit_failed");
  // Stored; when the ranks cannot be told now, the retry finds the entry and answers them.
  ranks_.ready();
  std::string body = ranks_json(res.outcome.stored);
  // Asked again after the reads, because the index may have failed while body was being built;
  // such a body is thrown away.
  if (!ranks_.ready()) return busy("ranks");
  return {200, std::move(body)};
}

Reply Service::top(const Request& r) {
  TopRequest q;
  std::string detail;
  if (!read_top(r.period, r.key, q, detail)) return refuse("bad_request", detail);
  const int64_t now = clock_.now_ms();
  const std::string board = q.period == "day"    ? day_period(now).board
                            : q.period == "week" ? week_period(now).board
                                                 : std::string("all");
  std::optional<Player> me;
  if (key_well_formed(q.key)) me = storage_.player_by_key_hash(key_hash(q.key));
  // A board with names missing for want of the store is no answer: 503, and the game retries.
  bool names_failed = !me && storage_.last_call_failed();
  ranks_.ready();
  json rows = json::array();
  bool me_listed = false;
  // Builds one row and, through the captured flag, remembers whether a name was missing because
  // the store failed. A player who is simply absent gives an empty name and no error.
  auto row_json = [&](const RankedRow& row) {
    const auto p = storage_.player_by_id(row.entry.player_id);
    names_failed = names_failed || (!p && storage_.last_call_failed());
    json j = {{"rank", row.rank},
              {"name", p ? p->name : std::string()},
              {"score", row.entry.score},
              {"wave", row.entry.wave}};
    return j;
  };
  for (const RankedRow& row : ranks_.top(board, opt_.top_rows)) {
    json j = row_json(row);
    if (me && row.entry.player_id == me->id) {
      j["me"] = true;
      me_listed = true;
    }
    rows.push_back(std::move(j));
  }
  json out = {{"rows", rows}, {"total", ranks_.total(board)}};
  // "me" has two forms: true inside a listed row, or a whole row beside the list when the player
  // is ranked below it. With 20 rows, a player at rank 35 gets the second form.
  if (me && !me_listed) {
    if (auto own = ranks_.row_of(board, me->id)) out["me"] = row_json(*own);
  }
  // Both checks wait until the last row is built, since the caller's own row can also set the
  // flags.
  if (!ranks_.ready()) return busy("ranks");
  if (names_failed) return busy("storage");
  return ok_reply(std::move(out));
}

Reply Service::name(const Request& r) {
  NameRequest q;
  std::string detail;
  if (!read_name(r.body, opt_.requests, q, detail)) return refuse("bad_request", detail);
  const auto p =
      key_well_formed(q.key) ? storage_.player_by_key_hash(key_hash(q.key)) : std::nullopt;
  if (!p) return unknown_key();
  const auto n = normalise_name(q.name);
  if (!n) return refuse("invalid", "2-18 letters, digits, spaces");
  switch (storage_.rename_player(p->id, n->name, n->key)) {
    case NameResult::ok:
      // Answers the normalised name, which may differ from what was typed, so the client can show
      // what was stored.
      return ok_reply({{"name", n->name}});
    case NameResult::taken:
      return refuse("taken", "another player has this name");
    case NameResult::failed:
      break;
  }
  return busy("storage");
}

std::optional<AchStats> Service::ach_stats() {
  std::lock_guard lock(stats_mutex_);
  const int64_t now = clock_.now_ms();
  // Reads again when nothing is cached, when the copy is too old, or when the clock has gone back.
  // With 2000 ms, a copy from 10000 serves until 12000 and is replaced at 12001. The lock is held
  // during the query, so simultaneous callers wait and share one result. A failed read leaves
  // stats_ empty and the next call tries again.
  if (!stats_ || now - stats_at_ms_ > opt_.ach_stats_ttl_ms || now < stats_at_ms_) {
    stats_ = storage_.achievement_stats();
    stats_at_ms_ = now;
  }
  return stats_;
}

std::string Service::platforms_text() {
  std::lock_guard lock(platforms_mutex_);
  const int64_t now = clock_.now_ms();
  if (!platforms_ || now - platforms_at_ms_ > opt_.platform_stats_ttl_ms ||
      now < platforms_at_ms_) {
    // Counts players whose last greeting is within 24 hours, that is 86,400,000 ms.
    platforms_ = storage_.platforms_seen(now - 24 * 3600 * 1000);
    platforms_at_ms_ = now;
  }
  // A store out of reach leaves the counts out rather than failing the other metrics.
  return platforms_ ? platform_metrics(*platforms_) : std::string();
}

Reply Service::ach(const Request& r) {
  AchRequest q;
  std::string detail;
  if (!read_ach(r.body, opt_.requests, q, detail)) return refuse("bad_request", detail);
  const auto p =
      key_well_formed(q.key) ? storage_.player_by_key_hash(key_hash(q.key)) : std::nullopt;
  if (!p) return unknown_key();
  const std::vector<std::string> ids = known_only(q.ids);
  if (!ids.empty()) {
    if (!storage_.add_achievements(p->id, ids)) return busy("storage");
    // The guard ends with this block. That matters: ach_stats() below locks the same mutex, which
    // is not recursive. Dropping the cache first lets the reply count the ids just stored.
    std::lock_guard lock(stats_mutex_);
    stats_.reset();
  }
  const auto stats = ach_stats();
  if (!stats) return busy("storage");
  json counts = json::object();
  for (const auto& [id, n] : stats->counts) counts[id] = n;
  return ok_reply({{"stats", {{"players", stats->players}, {"counts", counts}}}});
}

}  // namespace srv
