// Where the player key may be sent, and how query values are written.
#include "engine/net/url.h"

#include <gtest/gtest.h>

namespace {

TEST(Url, SecretsGoOnlyOverHttpsOrToThisComputer) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://scores.example.org", true},
      {"HTTPS://scores.example.org:8443/api", true},
      {"http://127.0.0.1:8787", true},
      {"http://localhost:8787/", true},
      {"http://LOCALHOST", true},
      {"http://[::1]:9000", true},
      {"http://scores.example.org", false},
      {"http://127.0.0.2:8787", false},
      {"http://127.0.0.1.example.org", false},
      {"http://localhost.example.org:80", false},
      {"http://127.0.0.1@example.org", false},
      {"http://example.org#@127.0.0.1", false},
      {"http://127.0.0.1:80x", false},
      {"http://[::1", false},
      {"http://[::2]:80", false},
      {"http://127.0.0.1%2e", false},
      {"ftp://127.0.0.1", false},
      {"127.0.0.1:8787", false},
      {"http://", false},
      {"", false},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the URL identifies the failing one.
  for (const Case& c : cases) EXPECT_EQ(eng::url_keeps_secrets(c.url), c.ok) << c.url;
}

TEST(Url, PercentEncodingKeepsOnlyUnreservedBytes) {
  EXPECT_EQ(eng::percent_encode("aZ09-._~"), "aZ09-._~");
  // A space becomes %20, not '+', and a literal '%' becomes %25, so decoding restores the input.
  EXPECT_EQ(eng::percent_encode("a b&c=d/e+f%"), "a%20b%26c%3Dd%2Fe%2Bf%25");
  // Escaping goes byte by byte: one two-byte UTF-8 letter gives two escapes, with uppercase hex
  // digits.
  EXPECT_EQ(eng::percent_encode("\xD0\xB6"), "%D0%B6");
  EXPECT_EQ(eng::percent_encode(""), "");
}

}  // namespace
