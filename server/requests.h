#pragma once
// The requests the service accepts, read from their JSON bodies (or the query of "/top") and
// checked field by field: types, ranges, lengths. Anything else is refused with a detail that
// says which field was wrong. Reading never throws and survives any bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace srv {

struct RequestLimits {
  size_t max_list = 64;         // ids in "ach" / "ids"
  size_t max_text = 64;         // bytes of "lang", "os", "version", an achievement id
  size_t max_name_bytes = 256;  // bytes of a requested name before it is normalised
  int max_depth = 8;            // nesting of arrays and objects in a body
};

struct HelloRequest {
  std::string key, name;
  // The game's own account of itself; a field left out (or null) stays empty.
  std::optional<std::string> lang, os, version;
};

struct ScoreRequest {
  std::string key;
  std::string id;  // empty when the client sent none (such an entry cannot be retried safely)
  int64_t score = 0, wave = 0, kills = 0, revives = 0, secs = 0;
  bool final = false;
  std::vector<std::string> ach;
};

struct NameRequest {
  std::string key, name;
};

struct AchRequest {
  std::string key;
  std::vector<std::string> ids;
};

struct TopRequest {
  std::string period;  // "day", "week" or "all"
  std::string key;
};

// Each returns false with a short reason in detail when the body is refused.
bool read_hello(std::string_view body, const RequestLimits& lim, HelloRequest& out,
                std::string& detail);
bool read_score(std::string_view body, const RequestLimits& lim, ScoreRequest& out,
                std::string& detail);
bool read_name(std::string_view body, const RequestLimits& lim, NameRequest& out,
               std::string& detail);
bool read_ach(std::string_view body, const RequestLimits& lim, AchRequest& out,
              std::string& detail);
bool read_top(std::string_view period, std::string_view key, TopRequest& out, std::string& detail);

// True when id has the form of an entry id: 16 to 64 URL-safe characters.
bool entry_id_well_formed(std::string_view id);

}  // namespace srv
