/*
 * Commits scores in groups on one background thread, so that many callers share a storage write. A
 * caller queues a record under the mutex and gets a future; the thread takes a group, stores it,
 * offers the stored rows to the rank boards and only then resolves the futures. Nothing is drained
 * until the thread is started, and stopping it commits what is still queued.
 */
#include "server/score_writer.h"

#include <chrono>

#include "server/periods.h"

namespace srv {

void offer_to_boards(RankIndex& ranks, const ScoreRecord& r) {
  // Day and week come from the record's own time, not from the present, so an old record goes to
  // the boards of its own period.
  const RankEntry e{r.player_id, r.score, r.wave, r.at_ms};
  ranks.offer("all", e);
  ranks.offer(day_period(r.at_ms).board, e);
  ranks.offer(week_period(r.at_ms).board, e);
}

ScoreWriter::ScoreWriter(Storage& storage, RankIndex& ranks, const Clock& clock, Metrics& metrics,
                         size_t max_group, size_t max_queue)
    : storage_(storage),
      ranks_(ranks),
      clock_(clock),
      metrics_(metrics),
      max_group_(max_group < 1 ? 1 : max_group),
      max_queue_(max_queue < 1 ? 1 : max_queue) {}

ScoreWriter::~ScoreWriter() {
  stop();
}

void ScoreWriter::start() {
  std::lock_guard lock(mutex_);
  // A second start is ignored while the thread has not been joined; after stop() a new one can
  // begin.
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
}

void ScoreWriter::stop() {
  {
    // Set under the mutex, or the thread could test the condition, miss the change and sleep
    // through the notify.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined without the lock, which run() needs to finish the queue.
  if (thread_.joinable()) thread_.join();
}

std::optional<std::future<WriteResult>> ScoreWriter::submit(const ScoreRecord& r) {
  std::lock_guard lock(mutex_);
  if (stopping_ || queue_.size() >= max_queue_) return std::nullopt;
  queue_.push_back({r, {}});
  // Taken before the lock is released, as the thread may then move the entry away.
  auto fut = queue_.back().done.get_future();
  metrics_.set_queue_depth(static_cast<int64_t>(queue_.size()));
  wake_.notify_one();
  return fut;
}

void ScoreWriter::run() {
  for (;;) {
    std::deque<Pending> group;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing is left to commit
      // With max_group_ 64, a queue of 150 goes out as 64, 64 and 22.
      while (!queue_.empty() && group.size() < max_group_) {
        group.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      metrics_.set_queue_depth(static_cast<int64_t>(queue_.size()));
    }
    // Runs unlocked, so submit() goes on filling the next group meanwhile.
    commit(group);
  }
}

void ScoreWriter::commit(std::deque<Pending>& group) {
  std::vector<ScoreRecord> records;
  records.reserve(group.size());
  for (const Pending& p : group) records.push_back(p.record);
  const auto t0 = std::chrono::steady_clock::now();
  auto outcomes = storage_.commit_scores(records);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!outcomes) {
    metrics_.commit_failed();
    // The group fails as a whole and nothing is offered.
    for (Pending& p : group) p.done.set_value({false, {}});
    return;
  }
  metrics_.commit(secs, group.size());
  // Repeats too: the process that stored the first copy may have died before offering it.
  std::vector<std::pair<std::string, RankEntry>> offers;
  for (const CommitOutcome& o : *outcomes) {
    // The stored row, not the submitted one, is ranked.
    const ScoreRecord& r = o.stored;
    const RankEntry e{r.player_id, r.score, r.wave, r.at_ms};
    offers.push_back({"all", e});
    offers.push_back({day_period(r.at_ms).board, e});
    offers.push_back({week_period(r.at_ms).board, e});
  }
  ranks_.offer_group(offers);
  // The day and the week that are over leave memory.
  const int64_t now = clock_.now_ms();
  ranks_.retain({"all", day_period(now).board, week_period(now).board});
  // Resolved last, so a caller that sees true knows its offers were made. Outcomes are matched by
  // position and must follow the order of records.
  for (size_t i = 0; i < group.size(); ++i) group[i].done.set_value({true, (*outcomes)[i]});
}

}  // namespace srv
