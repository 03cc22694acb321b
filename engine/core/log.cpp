/*
 * Filters, formats and delivers log messages. A message is checked against the threshold,
 * formatted, then passed to the sink, or to standard error while the sink is empty. Both settings
 * live in one shared object. LogCapture swaps them while it lives and restores what it found, so
 * nested captures must end in reverse order.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {
namespace {

// Names match exactly: "debug" gives DEBUG, while "Debug" falls back to WARN like an unset
// variable.
LogLevel threshold_from_environment() {
  const char* v = std::getenv("TARVOLINE_LOG");
  if (!v) return LogLevel::WARN;
  struct Name {
    const char* text;
    LogLevel level;
  };
  static const Name NAMES[] = {{"debug", LogLevel::DEBUG},
                               {"info", LogLevel::INFO},
                               {"warn", LogLevel::WARN},
                               {"error", LogLevel::ERROR},
                               {"off", LogLevel::OFF}};
  for (const Name& n : NAMES)
    if (std::strcmp(v, n.text) == 0) return n.level;
  return LogLevel::WARN;
}

struct LogState {
  LogLevel threshold = threshold_from_environment();
  LogSink sink;
};

LogState& state() {
  // Built on first use, so static initializers elsewhere can log too; the environment is read then
  // and not again.
  static LogState s;
  return s;
}

}  // namespace

LogLevel log_threshold() {
  return state().threshold;
}

void set_log_threshold(LogLevel level) {
  state().threshold = level;
}

LogSink set_log_sink(LogSink sink) {
  LogSink previous = std::move(state().sink);
  state().sink = std::move(sink);
  return previous;
}

void log_message_v(LogLevel level, const char* module, const char* fmt, va_list args) {
  // OFF is the highest value, so the threshold test alone would let a message at that level
  // through.
  if (level < state().threshold || level == LogLevel::OFF) return;
  char small[512];
  va_list copy;
  // Formatting uses up an argument list, and a long message needs args for a second pass.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  std::string message;
  if (n < 0) {
    message = fmt;
  } else if (static_cast<size_t>(n) < sizeof small) {
    message.assign(small, static_cast<size_t>(n));
  } else {
    message.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(message.data(), message.size(), fmt, args);
    message.resize(static_cast<size_t>(n));
  }
  if (state().sink) {
    state().sink(level, module, message);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", module, message.c_str());
}

void log_message(LogLevel level, const char* module, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  log_message_v(level, module, fmt, args);
  va_end(args);
}

LogCapture::LogCapture(LogLevel threshold) : previous_threshold_(log_threshold()) {
  // The sink holds this, so the destructor has to replace it before lines_ goes.
  previous_sink_ = set_log_sink([this](LogLevel level, const char* module, const std::string& m) {
    lines_.push_back({level, module, m});
  });
  set_log_threshold(threshold);
}

LogCapture::~LogCapture() {
  set_log_sink(std::move(previous_sink_));
  set_log_threshold(previous_threshold_);
}

bool LogCapture::contains(const std::string& text) const {
  for (const Line& l : lines_)
    if (l.message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace eng
