/*
 * Turns parsed service replies into the rows and board the pages show, and formats numbers for
 * display. A board is read entry by entry through the same member helpers, so a missing or
 * mistyped member becomes an empty value and the rest of the reply still counts. The functions
 * share no state and need no order of calls.
 */
#include "game/leader_board.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/text/utf8.h"

namespace game {

// Unsigned values are tested first: 2^63 does not fit and is refused here, while the signed read
// below would turn it negative.
std::optional<int64_t> json_integral(const eng::Json& value) {
  if (value.is_number_unsigned()) {
    auto u = value.get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return int64_t(u);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

namespace {

std::string text_member(const eng::Json& map, const char* key) {
  const eng::Json* v = eng::json_member(map, key);
  if (!v || !v->is_string()) return {};
  return clean_service_text(v->get_ref<const std::string&>());
}

std::optional<int64_t> int_member(const eng::Json& map, const char* key) {
  const eng::Json* v = eng::json_member(map, key);
  return v ? json_integral(*v) : std::nullopt;
}

bool is_line_break(uint32_t c) {
  return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool is_dropped(uint32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;  // control characters
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);  // bidirectional marks, embeddings and isolates
}

}  // namespace

LeaderRow read_leader_row(const eng::Json& row) {
  LeaderRow r;
  r.rank = int_member(row, "rank");
  r.name = text_member(row, "name");
  r.score = int_member(row, "score");
  r.wave = std::max<int64_t>(0, int_member(row, "wave").value_or(0));
  r.country = text_member(row, "country");
  const eng::Json* me = eng::json_member(row, "me");
  r.me = me && me->is_boolean() && me->get<bool>();
  return r;
}

LeaderBoard read_leader_board(const eng::Json& data) {
  LeaderBoard b;
  bool me_in_rows = false;
  if (const eng::Json* rows = eng::json_member(data, "rows"); rows && rows->is_array()) {
    for (const eng::Json& entry : *rows) {
      if (b.rows.size() >= MAX_LEADER_ROWS) break;
      if (!entry.is_object()) continue;
      b.rows.push_back(read_leader_row(entry));
      // Only rows that were kept count. If the player's entry lies past the row limit, the
      // separate "me" row is still used.
      me_in_rows = me_in_rows || b.rows.back().me;
    }
  }
  if (const eng::Json* me = eng::json_member(data, "me"); me && me->is_object() && !me_in_rows) {
    LeaderRow r = read_leader_row(*me);
    r.country.clear();  // the own row shows rank, name, score and wave only
    r.me = true;
    b.me = r;
  }
  b.total = std::max<int64_t>(0, int_member(data, "total").value_or(0));
  return b;
}

std::string clean_service_text(std::string_view text, size_t max_chars) {
  std::string out;
  size_t count = 0, i = 0;
  uint32_t prev = 0;
  // The limit counts characters written, so dropped ones do not use it up, and the result may hold
  // more bytes than max_chars.
  while (i < text.size() && count < max_chars) {
    uint32_t c = eng::utf8::next(text, i);
    // Tested before is_dropped, whose ranges also cover \n, \r and 0x85; in the other order the
    // words around a break would run together.
    if (is_line_break(c)) {
      // "\r\n" gives one space: \r writes it and the \n after it is skipped.
      bool crlf = prev == '\r' && c == '\n';
      prev = c;
      if (crlf) continue;
      c = ' ';
    } else {
      prev = c;
      if (is_dropped(c)) continue;
    }
    eng::utf8::append(out, c);
    ++count;
  }
  return out;
}

std::string _fmt(int64_t n) {
  // The magnitude as unsigned, so that the most negative number has one too.
  uint64_t m = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
  std::string digits = std::to_string(m);
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A space goes in wherever a multiple of three digits is left: 1234567 gets one before the 2
    // and the 5, giving "1 234 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

std::string share_text(double percent) {
  // Written as a negation so that NaN, which fails every comparison, is caught too.
  if (!(percent >= 0)) return {};
  double p = std::min(percent, 100.0);
  char buf[32];
  // 0 takes the whole-number branch and gives "0"; 2.5 stays "2.5" and 12.5 becomes "13".
  if (p > 0 && p < 10)
    std::snprintf(buf, sizeof buf, "%.1f", p);
  else
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::llround(p)));
  return buf;
}

}  // namespace game
