#pragma once
// Every text the player sees, in English and Russian, and the one safe way to fill the
// placeholders they hold ("%d" a whole number, "%s" a text, "%%" a percent sign).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace game {

struct TextRow {
  const char* key;
  const char* en;
  const char* ru;
};

inline constexpr size_t TEXT_COUNT = 147;
extern const std::array<TextRow, TEXT_COUNT> TEXT;

// The row for a key; nullptr when the table has none.
const TextRow* find_text(std::string_view key);

// The text of key in lang ("ru" Russian, anything else English); the key itself when missing.
std::string text_for(std::string_view key, std::string_view lang);

// One argument for fill(): a whole number, a real or a text.
struct FillArg {
  enum Kind { INT, REAL, TEXT } kind;
  int64_t i = 0;
  double r = 0;
  std::string_view s;

  FillArg(int v) : kind(INT), i(v) {}                        // NOLINT: implicit on purpose
  FillArg(long v) : kind(INT), i(v) {}                       // NOLINT
  FillArg(long long v) : kind(INT), i(v) {}                  // NOLINT
  FillArg(unsigned v) : kind(INT), i(v) {}                   // NOLINT
  FillArg(unsigned long v) : kind(INT), i(clamp(v)) {}       // NOLINT
  FillArg(unsigned long long v) : kind(INT), i(clamp(v)) {}  // NOLINT
  FillArg(double v) : kind(REAL), r(v) {}                    // NOLINT
  FillArg(const char* v) : kind(TEXT), s(v ? v : "") {}      // NOLINT
  FillArg(std::string_view v) : kind(TEXT), s(v) {}          // NOLINT
  FillArg(const std::string& v) : kind(TEXT), s(v) {}        // NOLINT

 private:
  static int64_t clamp(unsigned long long v) {
    return v > 9223372036854775807ULL ? 9223372036854775807LL : int64_t(v);
  }
};

// Fills the placeholders of pattern in order. Never fails: "%d" given a text shows the text,
// "%s" given a number shows the number, a placeholder without an argument stays as it stands,
// extra arguments are ignored, and any other "%" sequence is kept literally.
std::string fill(std::string_view pattern, std::initializer_list<FillArg> args);

}  // namespace game
