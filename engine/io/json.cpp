/*
 * Converts between text and Json values and reads typed values out of them, with failure shown as
 * an empty result or nullptr. Text passes a depth scan before the parser sees it. The typed
 * readers test the stored type first, since get would otherwise throw or convert silently.
 */
#include "engine/io/json.h"

#include <cmath>
#include <limits>

namespace eng {
namespace {

// Deeper values are refused: writing and comparing them recurses, and no file of ours nests
// anywhere near this deep.
constexpr int MAX_DEPTH = 64;

// Counts open brackets outside strings and leaves syntax to the parser: 64 nested "[" pass, the
// 65th refuses the text.
bool nests_too_deep(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      // Skips the escaped byte, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MAX_DEPTH) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::optional<Json> parse_json(std::string_view text) {
  if (nests_too_deep(text)) return std::nullopt;
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string dump_json(const Json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

// The pointer leads into value, so it must not outlive value or a change to it.
const Json* json_member(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

std::optional<int64_t> json_int(const Json& value) {
  // Tested first because is_number_integer also holds for unsigned values: 9223372036854775808
  // must be refused here, not wrapped to a negative.
  if (value.is_number_unsigned()) {
    uint64_t u = value.get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return int64_t(u);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) {
    double d = value.get<double>();
    // 2^63 is the first double past int64_t; whole numbers below it convert exactly.
    if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 ||
        d >= 9223372036854775808.0)
      return std::nullopt;
    return int64_t(d);
  }
  return std::nullopt;
}

// Integers are accepted too; beyond 2^53 they may be rounded.
std::optional<double> json_real(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

std::optional<bool> json_bool(const Json& value) {
  if (!value.is_boolean()) return std::nullopt;
  return value.get<bool>();
}

std::optional<std::string> json_text(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

}  // namespace eng
