// The shared ranks sort rows by their members' bytes: that order must be the tie rule's at
// every value, extremes included, and a member must give its row back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "server/redis_ranks.h"

namespace srvtest {
namespace {

TEST(RedisMember, ByteOrderIsTheTieRule) {
  const std::vector<srv::RankEntry> rows = {
      {1, 0, 1, 0},
      {2, 0, 1, 0},
      {1, 1, 1, 0},
      {1, 0, 1, 1},
      {3, INT64_MAX, 9, 0},
      {4, INT64_MAX, 9, INT64_MAX},
      {INT64_MAX, 5, 2, 5},
      {5, 5, 2, 5},
      {6, -1, 1, 0},
      {7, 999'999, 40, 1'798'000'000'000},
      {8, 999'999, 40, 1'798'000'000'001},
  };
  for (const srv::RankEntry& a : rows)
    for (const srv::RankEntry& b : rows) {
      if (a.player_id == b.player_id && a.score == b.score && a.at_ms == b.at_ms) continue;
      EXPECT_EQ(srv::ranks_ahead(a, b), srv::RedisRanks::sort_key(a) < srv::RedisRanks::sort_key(b))
          << a.player_id << "/" << a.score << "/" << a.at_ms << " vs " << b.player_id << "/"
          << b.score << "/" << b.at_ms;
      // The wave after the key never changes the order of two players' rows.
      if (a.player_id != b.player_id) {
        EXPECT_EQ(srv::RedisRanks::member(a) < srv::RedisRanks::member(b),
                  srv::RedisRanks::sort_key(a) < srv::RedisRanks::sort_key(b));
      }
    }
}

}  // namespace
}  // namespace srvtest

namespace srvtest {
namespace {

TEST(RedisUrl, ReadsHostPortDatabaseAndPassword) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    int port, db;
    const char* password;
  };
  const Case cases[] = {
      {"redis://127.0.0.1", true, "127.0.0.1", 6379, 0, ""},
      {"redis://127.0.0.1:7000/3", true, "127.0.0.1", 7000, 3, ""},
      {"redis://:s3cret@cache.local:6380/1", true, "cache.local", 6380, 1, "s3cret"},
      {"redis://user:pw:with:colons@h:1", true, "h", 1, 0, "pw:with:colons"},
      {"http://127.0.0.1:6379", false, "", 0, 0, ""},
      {"redis://", false, "", 0, 0, ""},
      {"redis://h:0", false, "", 0, 0, ""},
      {"redis://h:70000", false, "", 0, 0, ""},
      {"redis://h:6379/x", false, "", 0, 0, ""},
  };
  for (const Case& c : cases) {
    srv::RedisOptions o;
    ASSERT_EQ(srv::parse_redis_url(c.url, o), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(o.host, c.host) << c.url;
    EXPECT_EQ(o.port, c.port) << c.url;
    EXPECT_EQ(o.db, c.db) << c.url;
    // Without one in the URL it comes from the environment, which other tests here set.
    if (*c.password) {
      EXPECT_EQ(o.password, c.password) << c.url;
    }
  }
}

}  // namespace
}  // namespace srvtest
