/*
 * Runs utf8::to_upper over a table of inputs and expected results, then over text it must pass
 * through apart from its Latin letters: stray bytes, U+FFFD, Greek, Chinese and emoji.
 */
#include "engine/text/utf8.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(Utf8, UpperCaseOfLatinAndCyrillic) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"bigger slipper", "BIGGER SLIPPER"},
      {"большой тапок", "БОЛЬШОЙ ТАПОК"},
      {"ёжик, щи, эхо, юла, ящик, ъ ы ь", "ЁЖИК, ЩИ, ЭХО, ЮЛА, ЯЩИК, Ъ Ы Ь"},
      {"ўі є ґ ї ј љ њ ћ џ", "ЎІ Є Ґ Ї Ј Љ Њ Ћ Џ"},  // Belarusian, Ukrainian, Serbian
      {"ғ қ ң ү ұ һ ә ө ӂ", "Ғ Қ Ң Ү Ұ Һ Ә Ө Ӂ"},    // Kazakh and other supplements
      {"crème brûlée à la façon", "CRÈME BRÛLÉE À LA FAÇON"},
      {"ÿ œ ł ž ő ş ș ț ǎ", "Ÿ Œ Ł Ž Ő Ş Ș Ț Ǎ"},
      {"ı ß", "I SS"},
      {"tiếng việt", "TIẾNG VIỆT"},
      {"ALREADY UPPER, ЖЁЛТЫЙ", "ALREADY UPPER, ЖЁЛТЫЙ"},
      {"10% · — – … № × 2", "10% · — – … № × 2"},  // signs and digits stay
      {"÷ µ", "÷ Μ"},
      {"", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(utf8::to_upper(k.in), k.out) << k.in;
}

TEST(Utf8, UpperCaseKeepsBrokenBytesAndOtherScripts) {
  // Each literal is split because a hex escape swallows every hex digit after it: "\xFFb" would be
  // one escape, 0xFFB. The final \xD0 is a lead byte with no continuation.
  EXPECT_EQ(utf8::to_upper("a\xFF"
                           "b\xD0"),
            "A\xFF"
            "B\xD0");
  EXPECT_EQ(utf8::to_upper("\xEF\xBF\xBD x"), "\xEF\xBF\xBD X");  // a real U+FFFD
  EXPECT_EQ(utf8::to_upper("αβγ 中文 😀"), "αβγ 中文 😀");
}

}  // namespace
}  // namespace eng
