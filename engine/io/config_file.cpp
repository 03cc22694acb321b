/*
 * Keeps named sections of keys with JSON values, in the order they were added, and converts them
 * to and from text. Writing ends with a fixed closing line, which lets reading tell a whole file
 * from one cut short. from_text_lenient() does all the parsing, keeping what it can and noting the
 * damage; from_text() and load() use it but refuse a text with any damage. Lookups and edits go
 * through section(), so a name has one section at most.
 */
#include "engine/io/config_file.h"

#include "engine/io/files.h"

namespace eng {
namespace {

// Starts with ';', so the parser also takes it for a comment and stores nothing from it.
constexpr std::string_view END_LINE = "; end";

bool is_bare_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

bool is_bare(std::string_view name) {
  // An empty name has to be quoted, as read_name() finds no bare name of zero length.
  if (name.empty()) return false;
  for (char c : name)
    if (!is_bare_char(c)) return false;
  return true;
}

// A name such as window.width is written as it is, while one with a space becomes a JSON string in
// quotes, the two forms read_name() accepts.
std::string write_name(std::string_view name) {
  return is_bare(name) ? std::string(name) : dump_json(Json(std::string(name)));
}

std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Reads a name at the start of s, bare or quoted, and leaves s after it.
std::optional<std::string> read_name(std::string_view& s) {
  if (!s.empty() && s[0] == '"') {
    // Looks for the closing quote, stepping over a backslash together with the character after it,
    // so that \" does not end the name. A backslash at the very end can carry i past the size,
    // hence the >= below.
    size_t i = 1;
    while (i < s.size() && s[i] != '"') i += (s[i] == '\\') ? 2 : 1;
    if (i >= s.size()) return std::nullopt;
    // Both quotes are included, so the JSON parser undoes the escapes.
    auto name = parse_json(s.substr(0, i + 1));
    s.remove_prefix(i + 1);
    if (!name || !name->is_string()) return std::nullopt;
    return name->get<std::string>();
  }
  size_t n = 0;
  while (n < s.size() && is_bare_char(s[n])) ++n;
  if (n == 0) return std::nullopt;
  std::string name(s.substr(0, n));
  s.remove_prefix(n);
  return name;
}

}  // namespace

ConfigFile::Section* ConfigFile::section(std::string_view name) {
  for (auto& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

const ConfigFile::Section* ConfigFile::section(std::string_view name) const {
  for (auto& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

// Replaces the value in place or appends a new key. When a text repeats a key, the last value wins
// but the key keeps its first position.
void ConfigFile::set_value(std::string_view section_name, std::string_view key, Json value) {
  Section* s = section(section_name);
  if (!s) {
    sections_.push_back({std::string(section_name), {}});
    // Taken after push_back, which may move the sections in memory.
    s = &sections_.back();
  }
  for (auto& [k, v] : s->entries) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  s->entries.emplace_back(std::string(key), std::move(value));
}

const Json* ConfigFile::find(std::string_view section_name, std::string_view key) const {
  const Section* s = section(section_name);
  if (!s) return nullptr;
  for (auto& [k, v] : s->entries)
    if (k == key) return &v;
  return nullptr;
}

// A key holding JSON null counts as present, so null is returned and not the fallback.
Json ConfigFile::get_value(std::string_view section_name, std::string_view key,
                           Json fallback) const {
  const Json* v = find(section_name, key);
  return v ? *v : fallback;
}

bool ConfigFile::has_section(std::string_view name) const {
  return section(name) != nullptr;
}

bool ConfigFile::has_key(std::string_view section_name, std::string_view key) const {
  return find(section_name, key) != nullptr;
}

std::vector<std::string> ConfigFile::sections() const {
  std::vector<std::string> out;
  for (auto& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> ConfigFile::keys(std::string_view section_name) const {
  std::vector<std::string> out;
  if (const Section* s = section(section_name))
    for (auto& e : s->entries) out.push_back(e.first);
  return out;
}

std::string ConfigFile::to_text() const {
  std::string out;
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (i > 0) out += '\n';
    out += '[' + write_name(sections_[i].name) + "]\n";
    for (auto& [k, v] : sections_[i].entries) out += write_name(k) + " = " + dump_json(v) + '\n';
  }
  out += END_LINE;
  out += '\n';
  return out;
}

std::optional<ConfigFile> ConfigFile::from_text(std::string_view text) {
  ConfigDamage damage;
  ConfigFile file = from_text_lenient(text, &damage);
  // Stricter than the damage report: a closing line without its newline counts as undamaged there
  // but is refused here.
  if (damage.any() || text.empty() || text.back() != '\n') return std::nullopt;
  return file;
}

// Reads line by line and skips what it cannot parse, recording the line's number from 1. Blank
// lines and comments count in the numbering.
ConfigFile ConfigFile::from_text_lenient(std::string_view text, ConfigDamage* damage) {
  ConfigDamage found;
  ConfigFile file;
  std::string current;
  bool in_section = false;
  bool ended = false;
  size_t line_no = 0;
  std::string_view last_line;  // the final line when it lacks its newline
  while (!text.empty()) {
    ++line_no;
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl == std::string_view::npos) {
      last_line = line;
      text = {};
    } else {
      text.remove_prefix(nl + 1);
    }
    // Accepts Windows line ends; it comes before trim(), which strips only spaces and tabs.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    if (line.empty()) continue;
    // Set anew by each line that is not blank, so it ends up true only if the closing line is the
    // last of them.
    ended = line == END_LINE;
    if (line[0] == ';' || line[0] == '#') continue;
    if (!last_line.empty()) break;  // judged below, once it is known whether the file ended

    if (line[0] == '[') {
      line.remove_prefix(1);
      auto name = read_name(line);
      // read_name() has consumed the name, so exactly the bracket must remain: "[a]" passes, "[a]
      // x" does not. After a bad header, in_section is false and the keys below it are reported as
      // bad instead of landing in the previous section.
      in_section = name && line == "]";
      if (!in_section) {
        found.bad_lines.push_back(line_no);
        continue;
      }
      current = *name;
      // A repeated header continues the section already there.
      if (!file.section(current)) file.sections_.push_back({current, {}});
      continue;
    }
    auto key = read_name(line);
    line = trim(line);
    std::optional<Json> value;
    // A key before any header, a missing '=' and a value that is not JSON all leave `value` empty
    // and end up as a bad line.
    if (key && in_section && !line.empty() && line[0] == '=')
      value = parse_json(trim(line.substr(1)));
    if (!value) {
      found.bad_lines.push_back(line_no);
      continue;
    }
    file.set_value(current, *key, std::move(*value));
  }
  // A final line without its newline is whole only when it is the closing line itself.
  if (!last_line.empty() && !ended) {
    // The text stopped in mid-line, and a value such as 12 might be the start of 123, so the line
    // is not stored. A cut comment, for instance "; en", sets only this flag, as no entry was lost
    // in it.
    found.cut_off = true;
    std::string_view line = trim(last_line);
    if (!line.empty() && line[0] != ';' && line[0] != '#') found.bad_lines.push_back(line_no);
  }
  // Covers a text that stops neatly after a newline but lacks the closing line, and an empty text
  // too.
  if (!ended) found.cut_off = true;
  if (damage) *damage = std::move(found);
  return file;
}

// An unreadable file and a damaged one both give nullopt; a caller wanting to salvage entries has
// to use from_text_lenient().
std::optional<ConfigFile> ConfigFile::load(const std::string& path, size_t max_bytes) {
  auto text = read_file(path, max_bytes);
  if (!text) return std::nullopt;
  return from_text(*text);
}

bool ConfigFile::save(const std::string& path, std::string* why) const {
  return write_file_atomic(path, to_text(), FileAccess::OWNER, why);
}

}  // namespace eng
