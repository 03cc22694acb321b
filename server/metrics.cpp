/*
 * Counts what the service does and renders the counts as Prometheus text. Calls such as request()
 * and commit() each add to fields of Metrics under one mutex, and text() takes the same mutex
 * while it writes them out, so the numbers in one output belong together. The queue depth is the
 * exception: it is an atomic, set and read outside the mutex's protection. platform_metrics()
 * keeps no state and works from the counts it is handed.
 */
#include "server/metrics.h"

#include <cstdio>

namespace srv {
namespace {

// One metric of a single value, with its help and type lines.
void metric(std::string& out, const char* name, const char* help, const char* type,
            long long value) {
  // Room enough for the space, a long long of up to 20 characters, the line feed and the closing
  // zero byte; the name and help go into out as strings and need no limit.
  char line[64];
  std::snprintf(line, sizeof line, " %lld\n", value);
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" +
         name + line;
}

// A label value in the text format: backslash, quote and line feed escaped.
std::string label_value(const std::string& v) {
  std::string out;
  for (char c : v) {
    // The backslash goes in before the character itself, which the last line of the loop adds: a"b
    // becomes a\"b. Without it a quote would end the label early and spoil the output.
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

std::string platform_metrics(const std::vector<std::pair<std::string, int64_t>>& counts,
                             size_t labelled) {
  std::string out =
      "# HELP tarvoline_players_seen Players whose last greeting, in the last day, named this "
      "platform.\n# TYPE tarvoline_players_seen gauge\n";
  int64_t rest = 0;
  // Goes by position, so counts must come sorted with the largest first. With labelled = 2 and
  // counts 50, 30, 5 and 4, the first two get their own lines and rest becomes 9.
  for (size_t i = 0; i < counts.size(); ++i) {
    if (i >= labelled) {
      rest += counts[i].second;
      continue;
    }
    out += "tarvoline_players_seen{os=\"" + label_value(counts[i].first) + "\"} " +
           std::to_string(counts[i].second) + "\n";
  }
  metric(out, "tarvoline_players_seen_other",
         "Players seen in the last day whose platform is not among those labelled.", "gauge",
         static_cast<long long>(rest));
  return out;
}

void Metrics::request(const std::string& path, int status) {
  std::lock_guard lock(mutex_);
  ++requests_[{path, status}];
}

void Metrics::refusal(const std::string& reason) {
  std::lock_guard lock(mutex_);
  ++refusals_[reason];
}

void Metrics::commit(double seconds, size_t entries) {
  std::lock_guard lock(mutex_);
  ++commits_;
  committed_entries_ += entries;
  commit_seconds_ += seconds;
  // Buckets are cumulative, as a Prometheus histogram expects: 0.003 s raises the 0.005 bucket and
  // each larger one. A commit slower than 1 s raises none of them and shows only in commits_.
  for (size_t i = 0; i < BUCKETS.size(); ++i)
    if (seconds <= BUCKETS[i]) ++commit_buckets_[i];
}

void Metrics::commit_failed() {
  std::lock_guard lock(mutex_);
  ++commit_failures_;
}

std::string Metrics::text() const {
  std::lock_guard lock(mutex_);
  std::string out;
  char line[256];
  out += "# HELP tarvoline_requests_total Requests answered, by path and status.\n";
  out += "# TYPE tarvoline_requests_total counter\n";
  for (const auto& [key, n] : requests_) {
    std::snprintf(line, sizeof line, "tarvoline_requests_total{path=\"%s\",status=\"%d\"} %llu\n",
                  key.first.c_str(), key.second, static_cast<unsigned long long>(n));
    out += line;
  }
  out += "# HELP tarvoline_refusals_total Requests refused, by reason.\n";
  out += "# TYPE tarvoline_refusals_total counter\n";
  for (const auto& [reason, n] : refusals_) {
    std::snprintf(line, sizeof line, "tarvoline_refusals_total{reason=\"%s\"} %llu\n",
                  reason.c_str(), static_cast<unsigned long long>(n));
    out += line;
  }
  out += "# HELP tarvoline_commit_seconds Time to commit one group of score entries.\n";
  out += "# TYPE tarvoline_commit_seconds histogram\n";
  for (size_t i = 0; i < BUCKETS.size(); ++i) {
    std::snprintf(line, sizeof line, "tarvoline_commit_seconds_bucket{le=\"%g\"} %llu\n",
                  BUCKETS[i], static_cast<unsigned long long>(commit_buckets_[i]));
    out += line;
  }
  // The +Inf bucket has to equal the count, so both print commits_; it also covers the commits
  // that were slower than the last bound.
  std::snprintf(line, sizeof line,
                "tarvoline_commit_seconds_bucket{le=\"+Inf\"} %llu\n"
                "tarvoline_commit_seconds_sum %.6f\ntarvoline_commit_seconds_count %llu\n",
                static_cast<unsigned long long>(commits_), commit_seconds_,
                static_cast<unsigned long long>(commits_));
  out += line;
  metric(out, "tarvoline_committed_entries_total", "Score entries stored.", "counter",
         static_cast<long long>(committed_entries_));
  metric(out, "tarvoline_commit_failures_total", "Groups whose commit failed.", "counter",
         static_cast<long long>(commit_failures_));
  metric(out, "tarvoline_write_queue", "Entries waiting for their commit.", "gauge",
         static_cast<long long>(queue_depth_.load()));
  return out;
}

}  // namespace srv
