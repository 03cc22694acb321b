#pragma once
// A small leveled logger: one line per message, "module: message", to standard error by default.
// Messages below the threshold are dropped before they are formatted. A test (or a program that
// wants its own sink) replaces the sink and gets every line that passes the threshold.
//
//   eng::log_warn("glb", "cannot open %s", path.c_str());   // stderr: "glb: cannot open x.glb"
//   eng::LogCapture capture;                                // in a test: lines kept in memory
//
// Nothing here allocates unless a message passes the threshold. Not thread-safe by design: the
// engine logs from its main loop only.
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { DEBUG, INFO, WARN, ERROR, OFF };

// Where a line goes: its level, its module and the formatted message (no trailing newline).
using LogSink = std::function<void(LogLevel, const char* module, const std::string& message)>;

// The least level that is written (WARN unless set; the environment variable TARVOLINE_LOG =
// debug | info | warn | error | off sets it at the first message).
LogLevel log_threshold();
void set_log_threshold(LogLevel level);
// Replaces the sink; an empty sink restores standard error. Returns the previous sink.
LogSink set_log_sink(LogSink sink);

void log_message(LogLevel level, const char* module, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
void log_message_v(LogLevel level, const char* module, const char* fmt, va_list args);

#define ENG_LOG_FN(name, level)                                \
  inline void name(const char* module, const char* fmt, ...)   \
      __attribute__((format(printf, 2, 3)));                   \
  inline void name(const char* module, const char* fmt, ...) { \
    if (log_threshold() > level) return;                       \
    va_list args;                                              \
    va_start(args, fmt);                                       \
    log_message_v(level, module, fmt, args);                   \
    va_end(args);                                              \
  }
ENG_LOG_FN(log_debug, LogLevel::DEBUG)
ENG_LOG_FN(log_info, LogLevel::INFO)
ENG_LOG_FN(log_warn, LogLevel::WARN)
ENG_LOG_FN(log_error, LogLevel::ERROR)
#undef ENG_LOG_FN

// Collects every line logged while it lives (at DEBUG and up unless told otherwise), and puts the
// previous sink and threshold back when it goes.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string module;
    std::string message;
  };

  explicit LogCapture(LogLevel threshold = LogLevel::DEBUG);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  // True when some line's message contains the text.
  bool contains(const std::string& text) const;

 private:
  std::vector<Line> lines_;
  LogSink previous_sink_;
  LogLevel previous_threshold_;
};

}  // namespace eng
