#pragma once
// The one writer of score entries, with group commit: request threads queue their entries, the
// writer thread takes everything waiting (up to a group's size), stores it in one transaction,
// offers the new entries to the rank index, and only then answers each request. A request is
// therefore acknowledged only after its entry is durable, and many requests share one flush
// of the disk.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "server/clock.h"
#include "server/metrics.h"
#include "server/ranks.h"
#include "server/storage.h"

namespace srv {

struct WriteResult {
  bool stored = false;    // false: the commit failed and nothing of the entry was kept
  CommitOutcome outcome;  // when stored
};

// The boards an entry counts on: all time, its day and its week.
void offer_to_boards(RankIndex& ranks, const ScoreRecord& r);

class ScoreWriter {
 public:
  ScoreWriter(Storage& storage, RankIndex& ranks, const Clock& clock, Metrics& metrics,
              size_t max_group, size_t max_queue);
  ~ScoreWriter();

  void start();
  // Commits what is queued, then ends the writer thread.
  void stop();
  // Queues an entry; empty when the queue is full (the caller answers "busy").
  std::optional<std::future<WriteResult>> submit(const ScoreRecord& r);

 private:
  struct Pending {
    ScoreRecord record;
    std::promise<WriteResult> done;
  };
  void run();
  void commit(std::deque<Pending>& group);

  Storage& storage_;
  RankIndex& ranks_;
  const Clock& clock_;
  Metrics& metrics_;
  size_t max_group_, max_queue_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace srv
