#pragma once
// The embedded store: one SQLite 3 database file in WAL mode with synchronous=FULL on every
// connection, so a commit is on disk when commit_scores returns. One connection writes (its
// calls are serialised); reads take a connection of their own from a small pool, so they never
// wait for a commit. The WAL is copied back into the database by a thread of its own, so no
// commit waits for that either. Prepared statements only.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/storage.h"

namespace srv {

class SqliteStorage final : public Storage {
 public:
  // The schema version this build writes; a database with a newer one is refused.
  static constexpr int SCHEMA_VERSION = 2;

  explicit SqliteStorage(std::string path);
  ~SqliteStorage() override;

  bool open(std::string& error) override;
  bool healthy() override;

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

 private:
  struct Connection;
  class Reader;
  std::unique_ptr<Connection> connect(std::string& error);
  std::unique_ptr<Connection> take_reader();
  void give_back(std::unique_ptr<Connection> c);
  void checkpoint_loop(std::unique_ptr<Connection> c);

  std::string path_;
  std::mutex write_mutex_;
  std::unique_ptr<Connection> writer_;
  std::mutex pool_mutex_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::mutex checkpoint_mutex_;
  std::condition_variable checkpoint_wake_;
  bool closing_ = false;
  std::thread checkpointer_;
};

}  // namespace srv
