/*
 * Turns a request body, or the two query values of "/top", into a typed request, or refuses it
 * with a reason. The body readers share one path: a nesting scan over the raw bytes, a JSON parse,
 * then one helper per field. The helpers are chained so that the first refusal stops the rest and
 * its detail is the one returned. Fields accepted before that point are already in out, so a
 * caller must not use out after false. No state is kept between calls.
 */
#include "server/requests.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace srv {
namespace {

using json = nlohmann::json;

// Deeper nesting than any request needs is refused before it is parsed.
bool shallow_enough(std::string_view body, int max_depth) {
  // Brackets inside a string are text and must not count: {"a":"[["} reaches depth 1, not 3.
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : body) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    if (c == '[' || c == '{') {
      // With a limit of 8 the ninth bracket open at once refuses the body.
      if (++depth > max_depth) return false;
    } else if (c == ']' || c == '}') {
      // Brackets are not matched by kind here, and depth may fall below zero; the parser refuses
      // such bodies afterwards.
      --depth;
    }
  }
  return true;
}

bool parse_object(std::string_view body, const RequestLimits& lim, json& out, std::string& detail) {
  if (!shallow_enough(body, lim.max_depth)) {
    detail = "the body is nested too deeply";
    return false;
  }
  // No callback, and exceptions off: a syntax error yields a discarded value instead of a throw.
  out = json::parse(body.begin(), body.end(), nullptr, false);
  // A valid array, number or null is refused too, or the field helpers would report its fields as
  // missing.
  if (out.is_discarded() || !out.is_object()) {
    detail = "the body is not a JSON object";
    return false;
  }
  return true;
}

// A text field; missing is allowed only when optional (it then reads as empty).
bool text(const json& j, const char* field, size_t max, bool optional, std::string& out,
          std::string& detail) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) {
    // out is left as it was, which is empty because the callers pass a fresh request. Null counts
    // as missing.
    if (optional) return true;
    detail = std::string("\"") + field + "\" is missing";
    return false;
  }
  if (!it->is_string()) {
    detail = std::string("\"") + field + "\" is not text";
    return false;
  }
  const auto& s = it->get_ref<const std::string&>();
  // Length is in bytes, not characters: "é" in UTF-8 takes 2.
  if (s.size() > max) {
    detail = std::string("\"") + field + "\" is too long";
    return false;
  }
  out = s;
  return true;
}

// An optional text field that stays empty when missing, so that "absent" and "" differ.
bool text(const json& j, const char* field, size_t max, std::optional<std::string>& out,
          std::string& detail) {
  auto it = j.find(field);
  // Tested before the call below, which would refuse a missing field. A field sent as "" gets past
  // this and sets out to an empty string.
  if (it == j.end() || it->is_null()) return true;
  std::string s;
  if (!text(j, field, max, false, s, detail)) return false;
  out = std::move(s);
  return true;
}

// 2^53, up to which a double holds every whole number exactly, so integers and reals can share one
// limit.
constexpr int64_t MAX_COUNT = int64_t{1} << 53;

// A whole number from 0 up; an integral real (12.0) is taken as well.
bool count(const json& j, const char* field, int64_t& out, std::string& detail) {
  auto it = j.find(field);
  if (it == j.end()) {
    detail = std::string("\"") + field + "\" is missing";
    return false;
  }
  double v = 0;
  // Must come before the signed test, which is also true for unsigned values: 2^64 - 1 read as
  // int64_t would turn into -1. The parser stores non-negative integers as unsigned, so the signed
  // branch is where -5 ends up.
  if (it->is_number_unsigned()) {
    const auto u = it->get<uint64_t>();
    if (u > static_cast<uint64_t>(MAX_COUNT)) {
      detail = std::string("\"") + field + "\" is out of range";
      return false;
    }
    out = static_cast<int64_t>(u);
    return true;
  }
  if (it->is_number_integer()) {
    const auto s = it->get<int64_t>();
    if (s < 0 || s > MAX_COUNT) {
      detail = std::string("\"") + field + "\" is out of range";
      return false;
    }
    out = s;
    return true;
  }
  if (it->is_number_float()) {
    v = it->get<double>();
    // The range is checked before the cast because converting a double that does not fit int64_t
    // is undefined. 12.0 and 1e3 pass; 12.5 fails, as its floor is 12.
    if (std::isfinite(v) && v >= 0 && v <= static_cast<double>(MAX_COUNT) && std::floor(v) == v) {
      out = static_cast<int64_t>(v);
      return true;
    }
  }
  // Null, text and booleans end here as well, so a null count is refused as a wrong type, not as
  // missing.
  detail = std::string("\"") + field + "\" is not a whole number from 0 up";
  return false;
}

bool id_list(const json& j, const char* field, const RequestLimits& lim, bool optional,
             std::vector<std::string>& out, std::string& detail) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) {
    if (optional) return true;
    detail = std::string("\"") + field + "\" is missing";
    return false;
  }
  if (!it->is_array()) {
    detail = std::string("\"") + field + "\" is not a list";
    return false;
  }
  // Checked before anything is copied, so an overlong list costs no further work.
  if (it->size() > lim.max_list) {
    detail = std::string("\"") + field + "\" has too many ids";
    return false;
  }
  for (const json& v : *it) {
    if (!v.is_string() || v.get_ref<const std::string&>().size() > lim.max_text) {
      detail = std::string("\"") + field + "\" holds something that is not a short text";
      return false;
    }
    // Appends in the order sent, keeping duplicates and empty ids; those before a bad element stay
    // in out.
    out.push_back(v.get<std::string>());
  }
  return true;
}

bool url_safe(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

bool entry_id_well_formed(std::string_view id) {
  if (id.size() < 16 || id.size() > 64) return false;
  for (char c : id)
    if (!url_safe(c)) return false;
  return true;
}

// Key and name may be left out and then read as empty, while lang, os and version keep "absent"
// apart from "".
bool read_hello(std::string_view body, const RequestLimits& lim, HelloRequest& out,
                std::string& detail) {
  json j;
  return parse_object(body, lim, j, detail) && text(j, "key", 128, true, out.key, detail) &&
         text(j, "name", lim.max_name_bytes, true, out.name, detail) &&
         text(j, "lang", lim.max_text, out.lang, detail) &&
         text(j, "os", lim.max_text, out.os, detail) &&
         text(j, "version", lim.max_text, out.version, detail);
}

bool read_score(std::string_view body, const RequestLimits& lim, ScoreRequest& out,
                std::string& detail) {
  json j;
  if (!parse_object(body, lim, j, detail) || !text(j, "key", 128, false, out.key, detail) ||
      !text(j, "id", 64, true, out.id, detail) || !count(j, "score", out.score, detail) ||
      !count(j, "wave", out.wave, detail) || !count(j, "kills", out.kills, detail) ||
      !count(j, "revives", out.revives, detail) || !count(j, "secs", out.secs, detail) ||
      !id_list(j, "ach", lim, true, out.ach, detail))
    return false;
  // Absent, null and "" all mean no id and skip the check. Ids over 64 bytes were refused above,
  // so this catches short ones and foreign characters.
  if (!out.id.empty() && !entry_id_well_formed(out.id)) {
    detail = "\"id\" is not 16 to 64 URL-safe characters";
    return false;
  }
  auto fin = j.find("final");
  if (fin != j.end() && !fin->is_null()) {
    // 1 and "true" are refused, not converted; missing or null leaves the default false.
    if (!fin->is_boolean()) {
      detail = "\"final\" is not true or false";
      return false;
    }
    out.final = fin->get<bool>();
  }
  return true;
}

bool read_name(std::string_view body, const RequestLimits& lim, NameRequest& out,
               std::string& detail) {
  json j;
  return parse_object(body, lim, j, detail) && text(j, "key", 128, true, out.key, detail) &&
         text(j, "name", lim.max_name_bytes, false, out.name, detail);
}

bool read_ach(std::string_view body, const RequestLimits& lim, AchRequest& out,
              std::string& detail) {
  json j;
  return parse_object(body, lim, j, detail) && text(j, "key", 128, true, out.key, detail) &&
         id_list(j, "ids", lim, true, out.ids, detail);
}

// Both values are checked before either is copied, so a refusal leaves out untouched.
bool read_top(std::string_view period, std::string_view key, TopRequest& out, std::string& detail) {
  if (period != "day" && period != "week" && period != "all") {
    detail = "\"period\" is not day, week or all";
    return false;
  }
  if (key.size() > 128) {
    detail = "\"key\" is too long";
    return false;
  }
  out.period = std::string(period);
  out.key = std::string(key);
  return true;
}

}  // namespace srv
