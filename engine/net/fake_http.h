#pragma once
// A scripted HTTP client for tests. Every started request is recorded and stays open until
// the test answers it; answers are delivered by the next poll(), in the order the requests
// were started, as the real client delivers them.
#include <deque>
#include <optional>

#include "engine/net/http.h"

namespace eng {

class FakeHttp : public HttpClient {
 public:
  struct Open {
    HttpRequest request;
    HttpCallback done;
    std::optional<HttpResponse> answer;  // set: delivered at the next poll
  };

  // Every request started, oldest first (answered ones included).
  std::vector<HttpRequest> sent;
  // Requests not yet completed, oldest first.
  std::deque<Open> open;
  // When true, start() refuses (as a client that cannot start a transfer does).
  bool refuse_start = false;

  bool start(HttpRequest request, HttpCallback done) override;
  void poll() override;
  void cancel_all() override;
  size_t in_flight() const override { return open.size(); }

  // Answers the i-th open request; delivered at the next poll.
  void answer(size_t i, long status, std::string body);
  // A failed transfer (no reply at all) for the i-th open request.
  void fail(size_t i);
  // Answers every open request that has no answer yet with the same reply.
  void answer_all(long status, const std::string& body);
};

}  // namespace eng
