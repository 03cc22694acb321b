// The score client takes whatever the service (or anything pretending to be it) answers: any
// status, any bytes. The first byte picks the request, the second the status, the rest is the
// reply body, given to that request and to every request it leads to.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/clock.h"
#include "engine/net/fake_http.h"
#include "game/achievements.h"
#include "game/game.h"
#include "game/net.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static eng::FixedClock clock;
  eng::set_clock(&clock);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const long STATUS[] = {200, 200, 200, 200, 429, 500, 302, 0};
  int op = data[0] % 6;
  long status = STATUS[data[1] % 8];
  std::string body(reinterpret_cast<const char*>(data + 2), size - 2);

  game::Game game;  // no profile file: nothing is written
  game.args["api"] = "http://127.0.0.1:9";
  if (op != 0) game.key = "K";
  for (int i = 0; i < 3; ++i) game.pending.push_back(game::ScoreEntry{}.to_json());
  eng::FakeHttp http;
  game::OnlineNet net(game, http);
  int hellos = 0, calls = 0, expected = 0;
  net.hello_done.connect([&](bool) { ++hellos; });
  auto cb = [&](bool, const eng::Json&) { ++calls; };

  switch (op) {
    case 0:
      net.hello();
      break;
    case 1:
      net.submit(game::ScoreEntry{}, cb), ++expected;
      break;
    case 2:
      net.top("all", cb), ++expected;
      break;
    case 3:
      net.rename("Name", cb), ++expected;
      break;
    case 4:
      net.sync_ach(cb), ++expected;
      break;
    case 5:
      net.hello(), net.submit(game::ScoreEntry{}, cb), ++expected;
      break;
  }
  for (int round = 0; round < 4 && !http.open.empty(); ++round) {
    for (size_t i = 0; i < http.open.size(); ++i) {
      if (status == 0)
        http.fail(i);
      else
        http.answer(i, status, body);
    }
    http.poll();
  }
  net.close();

  FUZZ_CHECK(calls == expected, "every callback runs exactly once");
  FUZZ_CHECK(hellos <= 1, "one greeting, one event");
  FUZZ_CHECK(!net.busy_hello() && net.sending().empty(), "nothing is left in flight");
  FUZZ_CHECK(game.pending.size() <= game::PENDING_MAX, "the queue keeps its bound");
  for (const eng::Json& e : game.pending) FUZZ_CHECK(e.is_object(), "queued entries are maps");
  for (const auto& [id, when] : game.ach)
    FUZZ_CHECK(game::is_achievement(id), "only known achievements are learnt");
  FUZZ_CHECK(op != 0 || !game.key.empty() || game.pname.empty(),
             "a failed greeting leaves the identity alone");
  double share = net.ach_percent("first_squash");
  FUZZ_CHECK(!std::isnan(share), "a share is a number");
  return 0;
}
