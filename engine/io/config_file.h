#pragma once
// A sectioned key-value store kept as a readable text file:
//
//   [settings]
//   lang = "ru"
//   sound = true
//   [stats]
//   totals = {"kills":12,"kings":0}
//   ; end
//
// Each value is one line of JSON, so texts (any Unicode), booleans, integers, reals, lists
// and maps round-trip. Section and key names made of letters, digits, "_", "-" and "." stand
// bare; any other name is written as a JSON string. Sections and keys keep the order in which
// they were first stored. Blank lines and lines starting with ";" or "#" are ignored, except the
// closing line "; end": a text without it as its last line is a cut-off file. The strict reader
// refuses a cut-off or damaged file whole, so it is never mistaken for a shorter one; the lenient
// reader keeps every line that parses and reports what it dropped.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/json.h"

namespace eng {

// What the lenient reader met: the lines it dropped (numbered from 1) and whether the closing
// line was missing.
struct ConfigDamage {
  std::vector<size_t> bad_lines;
  bool cut_off = false;
  bool any() const { return cut_off || !bad_lines.empty(); }
};

class ConfigFile {
 public:
  // Stores a value, replacing one of the same section and key in place.
  void set_value(std::string_view section, std::string_view key, Json value);
  // The stored value, or nullptr.
  const Json* find(std::string_view section, std::string_view key) const;
  // The stored value, or fallback.
  Json get_value(std::string_view section, std::string_view key, Json fallback = nullptr) const;
  bool has_section(std::string_view section) const;
  bool has_key(std::string_view section, std::string_view key) const;
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;
  bool empty() const { return sections_.empty(); }

  std::string to_text() const;
  // Empty when the text is not a whole, well-formed file: a line that does not parse, a key
  // before the first section, or a missing closing line (a cut-off file).
  static std::optional<ConfigFile> from_text(std::string_view text);
  // Every section and key whose line parses. A line that does not parse is dropped alone; the
  // keys under a damaged section line are dropped with it (their section is unknown); without
  // the closing line, a last line lacking its newline is dropped too, as it may be cut short.
  static ConfigFile from_text_lenient(std::string_view text, ConfigDamage* damage);

  // Reads a file of at most max_bytes; empty when it is missing, unreadable or malformed.
  static std::optional<ConfigFile> load(const std::string& path, size_t max_bytes = 16u << 20);
  // Writes the file atomically (see write_file_atomic); false, with the reason in *why, when
  // that failed.
  bool save(const std::string& path, std::string* why = nullptr) const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, Json>> entries;
  };
  Section* section(std::string_view name);
  const Section* section(std::string_view name) const;

  std::vector<Section> sections_;
};

}  // namespace eng
