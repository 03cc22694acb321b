#pragma once
// UTF-8 helpers for text that is edited and measured by character (code point).
#include <cstdint>
#include <string>
#include <string_view>

namespace eng::utf8 {

// Decodes the code point at byte offset i and moves i past it. A malformed sequence reads as
// U+FFFD and moves one byte on, so a loop over any bytes always ends.
uint32_t next(std::string_view s, size_t& i);
void append(std::string& out, uint32_t codepoint);
size_t length(std::string_view s);  // in code points
// Byte offset of the code point with this index (the end for an index at or past the length).
size_t offset_of(std::string_view s, size_t index);

// Control characters and the invisible format characters (zero-width spaces and joiners,
// direction marks and overrides, variation selectors, the byte order mark, the soft hyphen):
// text draws nothing for them and gives them no width.
bool is_invisible(uint32_t codepoint);

// The upper-case form of one code point for Latin (Basic, Latin-1, Extended-A and -B,
// Extended Additional) and Cyrillic (with its supplement) letters; any other code point as it is.
uint32_t to_upper(uint32_t codepoint);
// Text in upper case by those rules (ß becomes SS); bytes that are not UTF-8 stay as they are.
std::string to_upper(std::string_view s);

}  // namespace eng::utf8
