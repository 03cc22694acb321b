#pragma once
// JSON values for files and messages, read and written without exceptions. Json keeps the
// order in which keys were stored, so a file reads back in the order it was written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::ordered_json;

// Parses a whole JSON text; empty when it is not valid JSON or nests deeper than 64 levels.
std::optional<Json> parse_json(std::string_view text);

// One line of JSON. Texts are written as UTF-8 as they stand; invalid UTF-8 is replaced with
// U+FFFD rather than failing.
std::string dump_json(const Json& value);

// The member `key` of an object; nullptr when value is no object or has no such key.
const Json* json_member(const Json& value, std::string_view key);

// Typed reads: empty when the value has another type. An integer accepts a whole-numbered real
// (12.0) and refuses anything outside int64_t.
std::optional<int64_t> json_int(const Json& value);
std::optional<double> json_real(const Json& value);
std::optional<bool> json_bool(const Json& value);
std::optional<std::string> json_text(const Json& value);

}  // namespace eng
