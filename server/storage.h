#pragma once
// The score service's record: players, their achievements and every accepted score entry.
// One interface so that the embedded SQLite store and a networked database can sit behind the
// same request handlers. Ranks are not kept here: a RankIndex (ranks.h) is rebuilt from
// scan_scores and kept in step after each commit.
//
// Contract for every implementation:
// - every method is safe to call from many threads at once;
// - commit_scores stores a whole group in one transaction and returns only after it is durable;
//   an entry whose id the same player already stored is not stored again (a unique constraint
//   on (player, entry id) decides, not a read before the write) and comes back as a duplicate
//   with the stored copy;
// - player names are unique after case folding (name_key), enforced by the store itself;
// - keys are never stored: only their hashes (key_hash) are;
// - failures return false / empty values with a reason, never throw.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace srv {

// What a player's game said of itself in its last "/hello": the platform ("Web" in a browser,
// else the operating system's name), the interface language and the game's version, as sent.
// A field the game left out is empty here and keeps what was stored before.
struct Greeting {
  std::optional<std::string> os, lang, version;
  int64_t at_ms = 0;  // when it was seen; 0 for a player never greeted since these were kept
};

struct Player {
  int64_t id = 0;
  std::string name;      // as shown: valid UTF-8, normalised (names.h)
  std::string name_key;  // the name case-folded: what uniqueness is decided on
  int64_t created_ms = 0;
  Greeting greeting;  // the last one
};

// Players by the platform their last greeting named (empty when it named none), most first.
using PlatformCounts = std::vector<std::pair<std::string, int64_t>>;

// One accepted score entry. at_ms is the service's clock when the entry was accepted; it
// decides which day and week boards the entry belongs to and who reached a score first.
struct ScoreRecord {
  std::string entry_id;  // the client's id for this entry (retries repeat it)
  int64_t player_id = 0;
  int64_t score = 0;
  int64_t wave = 0;
  int64_t kills = 0;
  int64_t revives = 0;
  int64_t secs = 0;
  bool final = false;
  int64_t at_ms = 0;
};

// The outcome of one entry of a committed group.
struct CommitOutcome {
  bool duplicate = false;  // the id was already stored: nothing was written for it
  ScoreRecord stored;      // the entry as stored (the earlier copy for a duplicate)
};

enum class NameResult { ok, taken, failed };

struct AchStats {
  int64_t players = 0;
  std::vector<std::pair<std::string, int64_t>> counts;  // achievement id -> players holding it
};

class Storage {
 public:
  virtual ~Storage() = default;

  // Opens the store, creating or migrating its schema. A store written by a newer version of
  // the service is refused. False with a reason in error on failure.
  virtual bool open(std::string& error) = 0;
  // A cheap round trip to the store, for /health.
  virtual bool healthy() = 0;
  // Whether this thread's last call failed for want of the store (rather than finding
  // nothing), so that the service answers 503 instead of a refusal the client would act on.
  virtual bool last_call_failed() { return false; }

  virtual std::optional<Player> player_by_key_hash(const std::string& key_hash) = 0;
  virtual std::optional<Player> player_by_id(int64_t id) = 0;
  // Makes a player who greeted with greeting. taken when name_key is in use; the key hash is
  // unique too (then failed).
  virtual NameResult create_player(const std::string& key_hash, const std::string& name,
                                   const std::string& name_key, int64_t now_ms,
                                   const Greeting& greeting, Player& out) = 0;
  // Keeps a returning player's greeting: the fields it holds replace the stored ones, and
  // at_ms the time it was seen. False when no such player was updated.
  virtual bool record_greeting(int64_t player_id, const Greeting& greeting) = 0;
  // Players last seen at or after since_ms, counted by the platform they named.
  virtual std::optional<PlatformCounts> platforms_seen(int64_t since_ms) = 0;
  // Renames a player; taken when another player holds name_key.
  virtual NameResult rename_player(int64_t id, const std::string& name,
                                   const std::string& name_key) = 0;

  // Stores a group of entries in one transaction. An empty optional when the transaction
  // failed (nothing of the group is stored); else one outcome per entry, in order.
  virtual std::optional<std::vector<CommitOutcome>> commit_scores(
      const std::vector<ScoreRecord>& group) = 0;
  // Looks up a player's stored entry by its id.
  virtual std::optional<ScoreRecord> score_by_entry_id(int64_t player_id,
                                                       const std::string& entry_id) = 0;
  // Calls fn for every entry with from_ms <= at_ms < to_ms, in the order they were stored.
  virtual bool scan_scores(int64_t from_ms, int64_t to_ms,
                           const std::function<void(const ScoreRecord&)>& fn) = 0;

  // Adds achievement ids to a player's set (ids already held are kept once).
  virtual bool add_achievements(int64_t player_id, const std::vector<std::string>& ids) = 0;
  virtual std::vector<std::string> achievements_of(int64_t player_id) = 0;
  virtual std::optional<AchStats> achievement_stats() = 0;
};

}  // namespace srv
