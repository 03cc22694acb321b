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

}  // namespace eng::utf8
