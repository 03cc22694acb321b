/*
 * Feeds short JSON texts and values through the engine's JSON helpers and checks what comes back.
 * The reads answer with an optional, so a value of the wrong type or range shows as empty and not
 * as a default. The member lookup answers with a pointer, null when there is nothing to find.
 */
#include "engine/io/json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using eng::Json;

TEST(Json, IntegerReadsRefuseWhatDoesNotFit) {
  struct Case {
    const char* text;
    // Empty means the read must be refused; the text itself still has to parse.
    std::optional<int64_t> want;
  };
  const Case cases[] = {
      {"12", 12},
      {"-7", -7},
      {"12.0", 12},
      {"12.5", std::nullopt},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},  // one past int64_t, read as unsigned
      {"18446744073709551615", std::nullopt},
      {"1e300", std::nullopt},
      {"-1e300", std::nullopt},
      {"\"12\"", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[1]", std::nullopt},
  };
  for (const Case& c : cases) {
    auto v = eng::parse_json(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(eng::json_int(*v), c.want) << c.text;
  }
}

TEST(Json, TypedReadsMatchOnlyTheirType) {
  auto v = eng::parse_json(R"({"t":"x","b":false,"r":2.5,"i":3})");
  ASSERT_TRUE(v);
  EXPECT_EQ(eng::json_text(*eng::json_member(*v, "t")), "x");
  EXPECT_EQ(eng::json_bool(*eng::json_member(*v, "b")), false);
  EXPECT_EQ(eng::json_real(*eng::json_member(*v, "r")), 2.5);
  // An integer may be read as a real, but on the next line the same 3 is no boolean.
  EXPECT_EQ(eng::json_real(*eng::json_member(*v, "i")), 3.0);
  EXPECT_FALSE(eng::json_bool(*eng::json_member(*v, "i")));
  EXPECT_FALSE(eng::json_text(*eng::json_member(*v, "b")));
  EXPECT_EQ(eng::json_member(*v, "missing"), nullptr);
  EXPECT_EQ(eng::json_member(Json::array({1}), "t"), nullptr);
}

TEST(Json, ParseRejectsBrokenAndOverlyDeepTexts) {
  for (const char* bad : {"", "{", "[1,]", "{\"a\":1}x", "nul", "\"unterminated"})
    EXPECT_FALSE(eng::parse_json(bad)) << bad;

  // 64 open brackets is the deepest nesting accepted, and one more is refused.
  std::string deep = std::string(64, '[') + std::string(64, ']');
  EXPECT_TRUE(eng::parse_json(deep));
  std::string too_deep = std::string(65, '[') + std::string(65, ']');
  EXPECT_FALSE(eng::parse_json(too_deep));
  // Brackets inside texts do not count as nesting.
  std::string in_text(100, '[');
  EXPECT_TRUE(eng::parse_json("\"" + in_text + "\\\"\""));
}

TEST(Json, DumpIsOneLineAndSurvivesInvalidUtf8) {
  Json v = {{"name", "Сырок\nline"}, {"list", {1, 2.5, true}}};
  std::string text = eng::dump_json(v);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.find("Сырок"), std::string::npos);  // written as UTF-8, not escaped
  EXPECT_EQ(eng::parse_json(text), v);

  // The literal is split after \xff because b is a hex digit and would otherwise join the escape.
  std::string broken =
      eng::dump_json(Json(std::string("a\xff"
                                      "b")));
  // The stray byte becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(broken,
            "\"a\xEF\xBF\xBD"
            "b\"");
}

}  // namespace
