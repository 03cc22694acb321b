// The score service's reading of requests: any bytes as the body of each request, as a name,
// and as the query of "/top". Nothing may crash, and what is accepted must hold what reading
// promises: counts in range, well-formed ids, names already in their normal form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/names.h"
#include "server/plausibility.h"
#include "server/requests.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx): "Ж" is two
// bytes, D0 96, and counts as one.
int code_points(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A refused name passes without further checks; only an accepted one must keep the promises below.
void check_name(std::string_view text) {
  const auto n = srv::normalise_name(text);
  if (!n) return;
  const int len = code_points(n->name);
  FUZZ_CHECK(len >= srv::NAME_SHORTEST && len <= srv::NAME_LONGEST, "name length");
  FUZZ_CHECK(n->name.front() != ' ' && n->name.back() != ' ', "name trimmed");
  FUZZ_CHECK(n->name.find("  ") == std::string::npos, "spaces collapsed");
  // Normalising a normal form must change neither the name nor its key.
  const auto again = srv::normalise_name(n->name);
  FUZZ_CHECK(again && again->name == n->name && again->key == n->key, "normal form is stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is nothing to pick the request, and size - 1 would wrap around.
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const srv::RequestLimits lim;
  std::string detail;
  switch (data[0] % 6) {
    case 0: {
      srv::ScoreRequest q;
      if (srv::read_score(body, lim, q, detail)) {
        // The upper bound, 2^53, is the end of the range in which a double holds every whole
        // number exactly.
        for (int64_t v : {q.score, q.wave, q.kills, q.revives, q.secs})
          FUZZ_CHECK(v >= 0 && v <= (int64_t{1} << 53), "count in range");
        FUZZ_CHECK(q.id.empty() || srv::entry_id_well_formed(q.id), "entry id form");
        FUZZ_CHECK(q.ach.size() <= lim.max_list, "list bounded");
        // A well-read score may still be refused as implausible; the kill bound is checked only
        // for one that is accepted.
        if (srv::plausible(q, detail))
          FUZZ_CHECK(static_cast<double>(q.kills) <= srv::max_kills(q.wave, q.revives),
                     "plausible kills");
      } else {
        FUZZ_CHECK(!detail.empty(), "a refusal says why");
      }
      break;
    }
    case 1: {
      srv::HelloRequest q;
      if (srv::read_hello(body, lim, q, detail)) check_name(q.name);
      break;
    }
    case 2: {
      srv::NameRequest q;
      if (srv::read_name(body, lim, q, detail)) check_name(q.name);
      break;
    }
    case 3: {
      srv::AchRequest q;
      if (srv::read_ach(body, lim, q, detail))
        FUZZ_CHECK(q.ids.size() <= lim.max_list, "ids bounded");
      break;
    }
    case 4: {
      const size_t amp = body.find('&');
      srv::TopRequest q;
      // Splits at the first '&': "a&b&c" gives "a" and "b&c". The npos case needs its own branch,
      // since npos + 1 wraps to 0 and would pass the whole body as the second part.
      if (srv::read_top(body.substr(0, amp), amp == body.npos ? "" : body.substr(amp + 1), q,
                        detail))
        FUZZ_CHECK(q.period == "day" || q.period == "week" || q.period == "all", "period");
      break;
    }
    default:
      // Reached for remainder 5: the raw bytes are tried as a name, with no JSON around them.
      check_name(body);
  }
  return 0;
}
