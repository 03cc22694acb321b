#pragma once
// Player names. A name is accepted when, after it is normalised (valid UTF-8 turned to NFC,
// trimmed, every run of white space made one space), it holds 2 to 18 code points, each a
// letter of any script, a mark that follows a letter, a decimal digit or a space. Two names
// are the same name when their case-folded forms (name_key) are equal.
#include <optional>
#include <string>
#include <string_view>

namespace srv {

struct NormalName {
  std::string name;  // as stored and shown
  std::string key;   // case-folded, for uniqueness
};

inline constexpr int NAME_SHORTEST = 2;
inline constexpr int NAME_LONGEST = 18;

// The normalised name, or empty when the text breaks the rule.
std::optional<NormalName> normalise_name(std::string_view text);

}  // namespace srv
