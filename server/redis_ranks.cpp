/*
 * Keeps the boards in Redis, each as a sorted set of members whose text order is the tie rule,
 * plus a hash from player to that player's current member. Every access to a board is a Lua
 * script, so set and hash are read or changed together. The reading scripts answer NOTBUILT until
 * the "built" key exists. An offer that fails sets dirty_; the keeper thread then removes "built"
 * and fills the sets again from storage. Failures in offers and reads also set a flag for the
 * calling thread, which ready() reports and clears.
 */
#include "server/redis_ranks.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "server/keys.h"
#include "server/periods.h"

namespace srv {
namespace {

// Set by each call for the calling thread: true when Redis did not answer it soundly.
thread_local bool call_failed = false;

// The scripts above and below spell this out as 60, so a change of the key's layout must be made
// in both. Twenty digits are enough for the largest uint64_t.
constexpr size_t SORT_KEY_SIZE = 60;  // three fields of 20 digits

// Offers (player, member, ttl) triples to (set, hash) key pairs: a row changes only to a member
// whose sort key comes first. Lua compares the keys as text; they are digits only, which order
// alike in every collation.
constexpr const char* OFFER_LUA = R"lua(
for i = 1, #ARGV / 3 do
  local z, h = KEYS[2 * i - 1], KEYS[2 * i]
  local p, m, ttl = ARGV[3 * i - 2], ARGV[3 * i - 1], tonumber(ARGV[3 * i])
  local old = redis.call('HGET', h, p)
  if not old or string.sub(m, 1, 60) < string.sub(old, 1, 60) then
    if old then redis.call('ZREM', z, old) end
    redis.call('ZADD', z, 0, m)
    redis.call('HSET', h, p, m)
  end
  if ttl > 0 then
    redis.call('PEXPIRE', z, ttl)
    redis.call('PEXPIRE', h, ttl)
  end
end
return 1
)lua";

// KEYS: built, set, hash. ARGV: player, the entry's sort key. -> {entries ahead, total}
constexpr const char* RANK_OF_LUA = R"lua(
if redis.call('EXISTS', KEYS[1]) == 0 then return redis.error_reply('NOTBUILT') end
local ahead = redis.call('ZLEXCOUNT', KEYS[2], '-', '(' .. ARGV[2])
local own = redis.call('HGET', KEYS[3], ARGV[1])
if own and string.sub(own, 1, 60) < ARGV[2] then ahead = ahead - 1 end
return {ahead, redis.call('ZCARD', KEYS[2])}
)lua";

// KEYS: built, set, hash. ARGV: player. -> {} or {rank, member}
constexpr const char* ROW_OF_LUA = R"lua(
if redis.call('EXISTS', KEYS[1]) == 0 then return redis.error_reply('NOTBUILT') end
local own = redis.call('HGET', KEYS[3], ARGV[1])
if not own then return {} end
local r = redis.call('ZRANK', KEYS[2], own)
if not r then return {} end
return {r + 1, own}
)lua";

// KEYS: built, set. ARGV: last index. -> {total, members...}
constexpr const char* TOP_LUA = R"lua(
if redis.call('EXISTS', KEYS[1]) == 0 then return redis.error_reply('NOTBUILT') end
local rows = redis.call('ZRANGE', KEYS[2], 0, tonumber(ARGV[1]))
table.insert(rows, 1, redis.call('ZCARD', KEYS[2]))
return rows
)lua";

// KEYS: lock. ARGV: token, ms. Keeps the lock alive while it is ours.
constexpr const char* LOCK_KEEP_LUA = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('PEXPIRE', KEYS[1], ARGV[2]) end
return 0
)lua";

// KEYS: lock. ARGV: token. Lets the lock go when it is ours.
constexpr const char* LOCK_FREE_LUA = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0
)lua";

// KEYS: built, epoch. ARGV: the epoch the fill began at. The sets count as built only when no
// process lost an offer (and moved the epoch on) while they were being filled.
constexpr const char* MARK_BUILT_LUA = R"lua(
local now = redis.call('GET', KEYS[2]) or '0'
if now ~= ARGV[1] then return 0 end
redis.call('SET', KEYS[1], now)
return 1
)lua";

// KEYS: built, epoch. A lost offer: the sets must be filled again.
constexpr const char* MARK_STALE_LUA = R"lua(
redis.call('INCR', KEYS[2])
redis.call('DEL', KEYS[1])
return 1
)lua";

// The lock expires by itself, so a process that dies while filling blocks the others for at most
// this long; fill() extends it with every batch.
constexpr int64_t LOCK_MS = 15000;

// Order-keeping unsigned forms of signed values.
uint64_t ordered(int64_t v) {
  // Flipping the sign bit shifts the range up by 2^63: -1 becomes 2^63 - 1 and 0 becomes 2^63, so
  // negative values stay below positive ones when compared unsigned.
  return static_cast<uint64_t>(v) ^ 0x8000000000000000ULL;
}
int64_t unordered(uint64_t u) {
  return static_cast<int64_t>(u ^ 0x8000000000000000ULL);
}

// Reverses member(). The shortest valid text is 62 characters: the sort key, the colon and one
// digit of wave. Each field is cut out before parsing because strtoull would otherwise read on
// into the digits of the next one.
bool parse_member(const std::string& m, RankEntry& out) {
  if (m.size() < SORT_KEY_SIZE + 2 || m[SORT_KEY_SIZE] != ':') return false;
  const uint64_t score = ~std::strtoull(m.substr(0, 20).c_str(), nullptr, 10);
  out.score = unordered(score);
  out.at_ms = unordered(std::strtoull(m.substr(20, 20).c_str(), nullptr, 10));
  out.player_id = unordered(std::strtoull(m.substr(40, 20).c_str(), nullptr, 10));
  out.wave = std::strtoll(m.c_str() + SORT_KEY_SIZE + 1, nullptr, 10);
  return true;
}

// Owns one reply. No reply at all (the connection broke) counts as error() too, so a caller that
// has tested error() may use -> without a null check.
struct ReplyPtr {
  redisReply* r = nullptr;
  ~ReplyPtr() {
    if (r) freeReplyObject(r);
  }
  redisReply* operator->() const { return r; }
  explicit operator bool() const { return r != nullptr; }
  bool error() const { return !r || r->type == REDIS_REPLY_ERROR; }
};

}  // namespace

bool parse_redis_url(const std::string& url, RedisOptions& out) {
  const std::string scheme = "redis://";
  if (url.rfind(scheme, 0) != 0) return false;
  std::string rest = url.substr(scheme.size());
  const size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  if (slash != std::string::npos) {
    const std::string db = rest.substr(slash + 1);
    if (!db.empty()) {
      char* end = nullptr;
      const long n = std::strtol(db.c_str(), &end, 10);
      if (*end || n < 0 || n > 1000) return false;
      out.db = static_cast<int>(n);
    }
  }
  // Split at the last '@', so the password may contain one itself. Without a colon the whole part
  // before it is the password; a user name is dropped.
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    const std::string user = authority.substr(0, at);
    const size_t colon = user.find(':');
    out.password = colon == std::string::npos ? user : user.substr(colon + 1);
    authority = authority.substr(at + 1);
  }
  const size_t colon = authority.rfind(':');
  if (colon != std::string::npos) {
    char* end = nullptr;
    const long p = std::strtol(authority.c_str() + colon + 1, &end, 10);
    if (*end || p < 1 || p > 65535) return false;
    out.port = static_cast<int>(p);
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return false;
  out.host = authority;
  // The environment is asked only when neither the URL nor the caller's options gave a password.
  if (out.password.empty())
    if (const char* pw = std::getenv("TARVOLINE_REDIS_PASSWORD")) out.password = pw;
  return true;
}

// One connection to Redis.
class RedisRanks::Ctx {
 public:
  explicit Ctx(redisContext* c) : c_(c) {}
  ~Ctx() {
    if (c_) redisFree(c_);
  }
  Ctx(const Ctx&) = delete;
  Ctx& operator=(const Ctx&) = delete;

  // hiredis keeps an error in the context for good, so a connection that failed once cannot be
  // used again and has to be replaced.
  bool broken() const { return !c_ || c_->err != 0; }
  const char* error() const { return c_ ? c_->errstr : "out of memory"; }
  void set_timeout(const timeval& tv) { redisSetTimeout(c_, tv); }

  // Replies come back in the order the commands were sent. Call this only when no reply to an
  // earlier append() is waiting, or it returns that one instead.
  ReplyPtr run(const std::vector<std::string>& args) {
    append(args);
    return reply();
  }
  // Only queues the command: hiredis copies the arguments into its output buffer, so they may be
  // temporaries, and reply() sends what is queued. The explicit lengths let an argument hold any
  // bytes.
  void append(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const std::string& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    redisAppendCommandArgv(c_, static_cast<int>(argv.size()), argv.data(), lens.data());
  }
  ReplyPtr reply() {
    ReplyPtr r;
    void* raw = nullptr;
    if (redisGetReply(c_, &raw) == REDIS_OK) r.r = static_cast<redisReply*>(raw);
    return r;
  }
  // A Lua script with its keys and arguments.
  ReplyPtr eval(const char* script, const std::vector<std::string>& keys,
                const std::vector<std::string>& args) {
    // EVAL needs the number of keys to tell where KEYS end and ARGV begin.
    std::vector<std::string> all = {"EVAL", script, std::to_string(keys.size())};
    all.insert(all.end(), keys.begin(), keys.end());
    all.insert(all.end(), args.begin(), args.end());
    return run(all);
  }

 private:
  redisContext* c_;
};

RedisRanks::RedisRanks(RedisOptions options, Storage& storage, const Clock& clock)
    : opt_(std::move(options)), storage_(storage), clock_(clock) {}

RedisRanks::~RedisRanks() {
  {
    // Set under the mutex the keeper waits with, so the wake-up cannot fall between its check of
    // closing_ and its sleep. The join then waits for a round in progress, which still uses the
    // members.
    std::lock_guard lock(keep_mutex_);
    closing_ = true;
  }
  keep_wake_.notify_all();
  if (keeper_.joinable()) keeper_.join();
}

// The score is complemented so that a higher one gives smaller digits: score 0 prints as
// 09223372036854775807 and score 1 as 09223372036854775806. Zero padding to a fixed width makes
// text order equal number order. The 60 digits and the terminator fit in buf.
std::string RedisRanks::sort_key(const RankEntry& e) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%020llu%020llu%020llu",
                static_cast<unsigned long long>(~ordered(e.score)),
                static_cast<unsigned long long>(ordered(e.at_ms)),
                static_cast<unsigned long long>(ordered(e.player_id)));
  return buf;
}

// The wave only travels along behind the sort key; the scripts compare the first 60 characters, so
// it never decides whether a row is replaced.
std::string RedisRanks::member(const RankEntry& e) {
  return sort_key(e) + ":" + std::to_string(e.wave);
}

// Hands out an idle connection or makes a new one, null when that fails. The pool mutex is not
// held while connecting, so a slow Redis does not hold up threads returning theirs.
std::unique_ptr<RedisRanks::Ctx> RedisRanks::take() {
  {
    std::lock_guard lock(pool_mutex_);
    if (!pool_.empty()) {
      auto c = std::move(pool_.back());
      pool_.pop_back();
      return c;
    }
  }
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
  const timeval tv{opt_.timeout_ms / 1000, (opt_.timeout_ms % 1000) * 1000};
  auto c = std::make_unique<Ctx>(redisConnectWithTimeout(opt_.host.c_str(), opt_.port, tv));
  if (c->broken()) return nullptr;
  c->set_timeout(tv);
  // AUTH goes first, since a server that wants a password refuses SELECT without it. Both last as
  // long as the connection, so pooled ones skip them.
  if (!opt_.password.empty() && c->run({"AUTH", opt_.password}).error()) return nullptr;
  if (opt_.db != 0 && c->run({"SELECT", std::to_string(opt_.db)}).error()) return nullptr;
  return c;
}

// Broken connections are closed here instead of pooled. The 32 limits the idle ones kept, not how
// many may be open at once. A connection must come back with no replies unread.
void RedisRanks::give_back(std::unique_ptr<Ctx> c) {
  if (!c || c->broken()) return;
  std::lock_guard lock(pool_mutex_);
  if (pool_.size() < 32) pool_.push_back(std::move(c));
}

bool RedisRanks::open(std::string& error) {
  auto c = take();
  if (!c) {
    error = "redis at " + opt_.host + ":" + std::to_string(opt_.port) + " does not answer";
    return false;
  }
  const ReplyPtr pong = c->run({"PING"});
  if (pong.error()) {
    error = pong ? std::string(pong->str, pong->len) : std::string(c->error());
    return false;
  }
  give_back(std::move(c));
  // The result is ignored on purpose: when the fill fails or another process is doing it, the
  // keeper tries again, and reads report failure until then.
  fill_if_missing();
  std::lock_guard lock(keep_mutex_);
  if (!keeper_.joinable()) keeper_ = std::thread([this] { keep_loop(); });
  return true;
}

// The time a board has left, taken from the entry's own time, so board must be the one at_ms falls
// in. Zero means no expiry and a negative value a board past its margin. With a margin of 3600000
// ms, a day that ended 600000 ms ago has 3000000 ms left.
int64_t RedisRanks::ttl_ms(const std::string& board, int64_t at_ms) const {
  if (board.rfind("day:", 0) == 0)
    return day_period(at_ms).to_ms + opt_.margin_ms - clock_.now_ms();
  if (board.rfind("week:", 0) == 0)
    return week_period(at_ms).to_ms + opt_.margin_ms - clock_.now_ms();
  return 0;  // all time: kept
}

void RedisRanks::offer(const std::string& board, const RankEntry& entry) {
  offer_group({{board, entry}});
}

// Sends the whole group as one script call, so no reader sees it half applied. Each offer adds two
// keys and three arguments, the stride by which the script finds them. The script removes a
// player's old member before adding the better one, or the player would count twice.
void RedisRanks::offer_group(const std::vector<std::pair<std::string, RankEntry>>& offers) {
  std::vector<std::string> keys, args;
  for (const auto& [board, e] : offers) {
    const int64_t ttl = ttl_ms(board, e.at_ms);
    if (ttl < 0) continue;  // a day or a week over long ago: nobody reads it
    keys.push_back(opt_.prefix + "z:" + board);
    keys.push_back(opt_.prefix + "h:" + board);
    args.push_back(std::to_string(e.player_id));
    args.push_back(member(e));
    args.push_back(std::to_string(ttl));
  }
  if (keys.empty()) return;
  auto c = take();
  const bool ok = c && !c->eval(OFFER_LUA, keys, args).error();
  if (!ok) {
    call_failed = true;
    // exchange() tells whether the flag was already set, so an outage is logged once and not for
    // every offer. The keeper clears it.
    if (!dirty_.exchange(true))
      std::fprintf(stderr, "server: redis: ranks not updated (%s); rebuilt once it answers\n",
                   c ? c->error() : "no connection");
  }
  give_back(std::move(c));
}

// The script counts the members that sort before the entry's key, then takes one off if the
// player's own better row is among them: 4 ahead including their own gives 3, so rank 4. On
// failure the row is a placeholder with rank 1 and total 0, and ready() tells the caller not to
// use it.
RankedRow RedisRanks::rank_of_entry(const std::string& board, const RankEntry& entry,
                                    int64_t& total) {
  total = 0;
  auto c = take();
  if (!c) {
    call_failed = true;
    return {1, entry};
  }
  const ReplyPtr r = c->eval(
      RANK_OF_LUA, {opt_.prefix + "built", opt_.prefix + "z:" + board, opt_.prefix + "h:" + board},
      {std::to_string(entry.player_id), sort_key(entry)});
  give_back(std::move(c));
  if (r.error() || r->type != REDIS_REPLY_ARRAY || r->elements != 2) {
    call_failed = true;
    return {1, entry};
  }
  total = r->element[1]->integer;
  return {r->element[0]->integer + 1, entry};
}

std::optional<RankedRow> RedisRanks::row_of(const std::string& board, int64_t player_id) {
  auto c = take();
  if (!c) {
    call_failed = true;
    return std::nullopt;
  }
  const ReplyPtr r = c->eval(
      ROW_OF_LUA, {opt_.prefix + "built", opt_.prefix + "z:" + board, opt_.prefix + "h:" + board},
      {std::to_string(player_id)});
  give_back(std::move(c));
  if (r.error() || r->type != REDIS_REPLY_ARRAY) {
    call_failed = true;
    return std::nullopt;
  }
  RankedRow row;
  // An empty array means the player has no row on this board, which is an answer and not a
  // failure, so call_failed stays as it is.
  if (r->elements != 2 ||
      !parse_member(std::string(r->element[1]->str, r->element[1]->len), row.entry))
    return std::nullopt;
  row.rank = r->element[0]->integer;
  return row;
}

std::vector<RankedRow> RedisRanks::top(const std::string& board, int n) {
  std::vector<RankedRow> out;
  if (n <= 0) return out;
  auto c = take();
  if (!c) {
    call_failed = true;
    return out;
  }
  // ZRANGE includes its last index, hence n - 1. The script puts the total in element 0, so the
  // member at index i has rank i.
  const ReplyPtr r = c->eval(TOP_LUA, {opt_.prefix + "built", opt_.prefix + "z:" + board},
                             {std::to_string(n - 1)});
  give_back(std::move(c));
  if (r.error() || r->type != REDIS_REPLY_ARRAY || r->elements < 1) {
    call_failed = true;
    return out;
  }
  for (size_t i = 1; i < r->elements; ++i) {
    RankedRow row;
    row.rank = static_cast<int64_t>(i);
    if (parse_member(std::string(r->element[i]->str, r->element[i]->len), row.entry))
      out.push_back(row);
  }
  return out;
}

int64_t RedisRanks::total(const std::string& board) {
  auto c = take();
  if (!c) {
    call_failed = true;
    return 0;
  }
  const ReplyPtr r = c->eval(TOP_LUA, {opt_.prefix + "built", opt_.prefix + "z:" + board}, {"-1"});
  give_back(std::move(c));
  if (r.error() || r->type != REDIS_REPLY_ARRAY || r->elements < 1) {
    call_failed = true;
    return 0;
  }
  return r->element[0]->integer;
}

void RedisRanks::retain(const std::vector<std::string>&) {
  // Boards that are over expire in Redis by themselves.
}

// Must be asked on the thread that made the calls. Asking clears the flag, so a second call in a
// row returns true.
bool RedisRanks::ready() {
  const bool ok = !call_failed;
  call_failed = false;
  return ok;
}

// True when the sets are built already or were filled now; false when Redis fails or another
// process holds the lock.
bool RedisRanks::fill_if_missing() {
  auto c = take();
  if (!c) return false;
  const ReplyPtr built = c->run({"EXISTS", opt_.prefix + "built"});
  bool ok = !built.error();
  if (ok && built->integer == 0) ok = fill(*c);
  give_back(std::move(c));
  return ok;
}

// Rebuilds the sets from storage in a fixed order: take the lock, note the epoch, scan, write the
// best rows, mark as built. The caller's connection must have no unread replies, and it is left
// that way.
bool RedisRanks::fill(Ctx& c) {
  const std::string lock = opt_.prefix + "lock", token = random_token(12);
  // NX lets one process win and the others get nil. The random token marks the lock as ours, so
  // the scripts never extend or free one that has since passed to another process.
  const ReplyPtr got = c.run({"SET", lock, token, "NX", "PX", std::to_string(LOCK_MS)});
  if (got.error() || got->type == REDIS_REPLY_NIL) return false;  // another process fills
  const auto t0 = std::chrono::steady_clock::now();
  // Read before the scan: if any process reports a lost offer after this point, the epoch moves
  // from, say, 3 to 4 and MARK_BUILT_LUA refuses to mark the sets. A missing key counts as "0"
  // here and in the script.
  const ReplyPtr epoch_reply = c.run({"GET", opt_.prefix + "epoch"});
  std::string epoch = "0";
  if (epoch_reply && epoch_reply->type == REDIS_REPLY_STRING)
    epoch.assign(epoch_reply->str, epoch_reply->len);
  // Each player's best per board, from the record.
  const int64_t now = clock_.now_ms();
  const std::string day = day_period(now).board, week = week_period(now).board;
  std::unordered_map<std::string, std::unordered_map<int64_t, RankEntry>> best;
  // Keeps one row per player and board, so what is sent grows with the players and not with the
  // entries. try_emplace leaves an existing row alone, and it is replaced only by one that ranks
  // ahead.
  auto keep = [&](const std::string& board, const RankEntry& e) {
    auto [it, fresh] = best[board].try_emplace(e.player_id, e);
    if (!fresh && ranks_ahead(e, it->second)) it->second = e;
  };
  size_t entries = 0;
  const bool read =
      storage_.scan_scores(all_period().from_ms, all_period().to_ms, [&](const ScoreRecord& r) {
        const RankEntry e{r.player_id, r.score, r.wave, r.at_ms};
        ++entries;
        keep("all", e);
        if (day_period(r.at_ms).board == day) keep(day, e);
        if (week_period(r.at_ms).board == week) keep(week, e);
      });
  // After a failed scan the rows read so far are still written, but ok stays false and the sets
  // are not marked as built.
  bool ok = read;
  // Written as offers, in pipelined batches, so offers made meanwhile by others stay sound.
  std::vector<std::pair<std::string, RankEntry>> batch;
  size_t waiting = 0;
  auto send = [&] {
    std::vector<std::string> keys, args;
    for (const auto& [board, e] : batch) {
      keys.push_back(opt_.prefix + "z:" + board);
      keys.push_back(opt_.prefix + "h:" + board);
      args.push_back(std::to_string(e.player_id));
      args.push_back(member(e));
      args.push_back(std::to_string(std::max<int64_t>(ttl_ms(board, e.at_ms), 0)));
    }
    std::vector<std::string> all = {"EVAL", OFFER_LUA, std::to_string(keys.size())};
    all.insert(all.end(), keys.begin(), keys.end());
    all.insert(all.end(), args.begin(), args.end());
    c.append(all);
    c.append({"EVAL", LOCK_KEEP_LUA, "1", lock, token, std::to_string(LOCK_MS)});
    waiting += 2;
    batch.clear();
    while (waiting > 8) {  // a few batches in flight
      // The reply is read before ok is looked at. The other way round, && would skip the read
      // after a first failure and leave replies unread on the connection.
      ok = !c.reply().error() && ok;
      --waiting;
    }
  };
  for (const auto& [board, rows] : best) {
    for (const auto& [player, e] : rows) {
      batch.push_back({board, e});
      // Small batches keep each script short, since Redis serves nobody else while one runs. 1000
      // rows on a board go out as 400, 400 and a last 200 with whatever follows.
      if (batch.size() == 400) send();
    }
  }
  if (!batch.empty()) send();
  // Every reply has to be read before the next eval(), which would otherwise take an old one for
  // its own.
  while (waiting > 0) {
    ok = !c.reply().error() && ok;
    --waiting;
  }
  if (ok) {
    const ReplyPtr marked =
        c.eval(MARK_BUILT_LUA, {opt_.prefix + "built", opt_.prefix + "epoch"}, {epoch});
    ok = !marked.error() && marked->integer == 1;
  }
  c.eval(LOCK_FREE_LUA, {lock}, {token});
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::fprintf(stderr, "server: redis: ranks %s from %zu stored entries in %.2f s\n",
               ok ? "rebuilt" : "NOT rebuilt", entries, secs);
  return ok;
}

// Deletes the keys under the prefix and fills again. "built" goes with them, so reads fail until
// the fill has marked the sets. The lock stays, as another process may hold it, and so does the
// epoch, which a fill under way compares. On an error the connection is closed, not pooled.
bool RedisRanks::rebuild(std::string& error) {
  auto c = take();
  if (!c) {
    error = "redis does not answer";
    return false;
  }
  // Every key of ours but the lock, found by SCAN (never KEYS, which stalls a big Redis).
  std::string cursor = "0";
  // SCAN starts at cursor 0 and is finished when it returns 0; a page may be empty before that. It
  // can name a key twice, and deleting it again does no harm.
  do {
    const ReplyPtr r = c->run({"SCAN", cursor, "MATCH", opt_.prefix + "*", "COUNT", "1000"});
    if (r.error() || r->type != REDIS_REPLY_ARRAY || r->elements != 2) {
      error = "redis: scan failed";
      return false;
    }
    cursor.assign(r->element[0]->str, r->element[0]->len);
    for (size_t i = 0; i < r->element[1]->elements; ++i) {
      const std::string key(r->element[1]->element[i]->str, r->element[1]->element[i]->len);
      if (key != opt_.prefix + "lock" && key != opt_.prefix + "epoch") c->run({"DEL", key});
    }
  } while (cursor != "0");
  if (!fill(*c)) {
    error = "the ranks could not be rebuilt (another process may be rebuilding them)";
    return false;
  }
  give_back(std::move(c));
  return true;
}

void RedisRanks::keep_loop() {
  bool reachable = true;
  std::unique_lock lock(keep_mutex_);
  // Wakes every 200 ms for a round, or at once when closing_ is set, which ends the loop. The
  // mutex is released during a round so that the destructor can set closing_ while Redis is slow.
  while (!keep_wake_.wait_for(lock, std::chrono::milliseconds(200), [&] { return closing_; })) {
    lock.unlock();
    auto c = take();
    const bool up = c && !c->run({"PING"}).error();
    if (up != reachable)
      std::fprintf(stderr, "server: redis: %s\n", up ? "answers again" : "does not answer");
    reachable = up;
    // Cleared before the script runs, so an offer lost meanwhile sets it again and is not
    // overlooked. If the script fails, the flag is put back for the next round.
    if (up && dirty_.exchange(false) &&
        c->eval(MARK_STALE_LUA, {opt_.prefix + "built", opt_.prefix + "epoch"}, {}).error())
      dirty_ = true;
    give_back(std::move(c));
    // Runs in every round, so it also refills after another process has marked the sets stale or
    // Redis has come back without its data.
    if (up) fill_if_missing();
    lock.lock();
  }
}

}  // namespace srv
