/*
 * Turns a player's typed name into the form to store and a case-folded key for comparing names, or
 * refuses it. The text passes through a length and UTF-8 check, NFC composition, one loop that
 * cleans white space and checks each code point, and last the folding.
 */
#include "server/names.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace srv {
namespace {

// Longer input cannot become a valid name: 18 code points of at most 4 bytes, with room for
// the spaces and decomposed marks that normalising removes.
constexpr size_t MAX_INPUT_BYTES = 256;

bool valid_utf8(std::string_view s) {
  int32_t i = 0;
  // The cast to 32 bits holds because normalise_name checks the length before it calls this.
  const int32_t n = static_cast<int32_t>(s.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, n, c);
    if (c < 0) return false;
  }
  return true;
}

bool is_letter(UChar32 c) {
  return u_isalpha(c) && (U_GET_GC_MASK(c) & U_GC_L_MASK);
}
bool is_mark(UChar32 c) {
  return U_GET_GC_MASK(c) & U_GC_M_MASK;
}
bool is_digit(UChar32 c) {
  return u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
}

}  // namespace

std::optional<NormalName> normalise_name(std::string_view text) {
  if (text.size() > MAX_INPUT_BYTES || !valid_utf8(text)) return std::nullopt;
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(err);
  if (U_FAILURE(err)) return std::nullopt;
  icu::UnicodeString in = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::UnicodeString composed = nfc->normalize(in, err);
  if (U_FAILURE(err)) return std::nullopt;

  // Trim, collapse white space, and check every code point.
  icu::UnicodeString out;
  // A space is only noted here and written when another character follows, which drops it at the
  // end; at the start out is still empty and nothing is noted. "  Ann   Lee " becomes "Ann Lee", 7
  // code points.
  bool pending_space = false;
  bool after_letter = false;
  int count = 0;
  for (int32_t i = 0; i < composed.length(); i = composed.moveIndex32(i, 1)) {
    const UChar32 c = composed.char32At(i);
    if (u_isUWhiteSpace(c)) {
      pending_space = !out.isEmpty();
      after_letter = false;
      continue;
    }
    const bool mark = is_mark(c);
    if (!(is_letter(c) || is_digit(c) || (mark && after_letter))) return std::nullopt;
    if (pending_space) {
      out.append(static_cast<UChar32>(' '));
      ++count;
      pending_space = false;
    }
    out.append(c);
    ++count;
    // Staying true after a mark lets several marks stack on one letter.
    after_letter = is_letter(c) || mark;
    if (count > NAME_LONGEST) return std::nullopt;
  }
  if (count < NAME_SHORTEST) return std::nullopt;

  NormalName result;
  out.toUTF8String(result.name);
  icu::UnicodeString folded = out;
  folded.foldCase(U_FOLD_CASE_DEFAULT);
  // Folding can undo the composed form, so the key is normalised again; otherwise equal names
  // could differ in bytes.
  folded = nfc->normalize(folded, err);
  if (U_FAILURE(err)) return std::nullopt;
  folded.toUTF8String(result.key);
  return result;
}

}  // namespace srv
