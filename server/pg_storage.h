#pragma once
// The networked store: PostgreSQL through libpq, for many service processes on one database.
// Connections come from a small pool; each prepares its statements once when it connects and
// runs with synchronous_commit on, so a commit is durable on the database's disk when
// commit_scores returns. A group of entries is one statement in one transaction; the unique
// constraint on (player, entry id) keeps a repeat out, whichever process sent it.
//
// The schema is created and migrated by open() under an advisory lock, so processes starting
// together do it once; a database with a newer schema version is refused.
//
// A broken connection is dropped and a new one made on the next call, so a database restart
// costs the calls made while it was down (they fail, and last_call_failed() says so) and
// nothing after. The connection URL may carry a password; it is never logged.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage.h"

namespace srv {

class PgStorage final : public Storage {
 public:
  static constexpr int SCHEMA_VERSION = 2;

  // url: a libpq connection string or postgresql:// URL. pool: most connections kept open.
  explicit PgStorage(std::string url, size_t pool = 16);
  ~PgStorage() override;

  bool open(std::string& error) override;
  bool healthy() override;
  bool last_call_failed() override;

  std::optional<Player> player_by_key_hash(const std::string& key_hash) override;
  std::optional<Player> player_by_id(int64_t id) override;
  NameResult create_player(const std::string& key_hash, const std::string& name,
                           const std::string& name_key, int64_t now_ms, const Greeting& greeting,
                           Player& out) override;
  bool record_greeting(int64_t player_id, const Greeting& greeting) override;
  std::optional<PlatformCounts> platforms_seen(int64_t since_ms) override;
  NameResult rename_player(int64_t id, const std::string& name,
                           const std::string& name_key) override;

  std::optional<std::vector<CommitOutcome>> commit_scores(
      const std::vector<ScoreRecord>& group) override;
  std::optional<ScoreRecord> score_by_entry_id(int64_t player_id,
                                               const std::string& entry_id) override;
  bool scan_scores(int64_t from_ms, int64_t to_ms,
                   const std::function<void(const ScoreRecord&)>& fn) override;

  bool add_achievements(int64_t player_id, const std::vector<std::string>& ids) override;
  std::vector<std::string> achievements_of(int64_t player_id) override;
  std::optional<AchStats> achievement_stats() override;

  // Copies of whole players (with their last greeting) and their achievements, for moving a
  // database in (migrate.h): the ids are kept, so entries keep pointing at their players.
  bool import_player(const Player& p, const std::string& key_hash);
  // Moves the id sequences past the imported rows.
  bool finish_import();

  // Every player with the best of their entries on a board's period, for rank lookups as a
  // query (benchmarks compare it with the rank index): the rank of a row by the tie rule.
  std::optional<int64_t> rank_by_query(int64_t from_ms, int64_t to_ms, int64_t player_id);

  class Conn;

 private:
  std::unique_ptr<Conn> take(std::string* error = nullptr);
  void give_back(std::unique_ptr<Conn> c);
  void drop_idle();
  class Lease;

  std::string url_;
  size_t pool_size_;
  std::mutex pool_mutex_;
  std::vector<std::unique_ptr<Conn>> pool_;
};

}  // namespace srv
