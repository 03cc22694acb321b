#pragma once
// HTTP transfers for the game's main loop. A client starts transfers without blocking and
// hands back their results only from poll(), which the loop calls once per frame: every
// started transfer completes exactly once, from poll() or from cancel_all(), never inside
// start(). The desktop client runs on libcurl (curl_http.h); tests script a FakeHttp.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace eng {

struct HttpRequest {
  std::string method = "GET";        // "GET" or "POST"
  std::string url;                   // http:// or https:// only
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // sent with a POST
  double timeout_s = 12;             // the whole transfer, connecting included
  bool accept_gzip = true;           // asks for and decodes gzip replies
  size_t max_reply = 1 << 20;        // longest reply body kept, after decoding
};

struct HttpResponse {
  bool completed = false;  // a whole reply arrived (any status); false on every failure
  long status = 0;         // the HTTP status when completed
  std::string body;        // the decoded body, at most max_reply bytes
  std::string error;       // why it failed, for diagnostics; never holds the address
};

using HttpCallback = std::function<void(const HttpResponse&)>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Starts a transfer. False when it cannot start; the callback is then never called.
  virtual bool start(HttpRequest request, HttpCallback done) = 0;
  // Completes the transfers that have ended since the last call; never waits. A callback may
  // start new transfers: they complete in a later poll.
  virtual void poll() = 0;
  // Ends every transfer in flight; each callback runs now with a failed response.
  virtual void cancel_all() = 0;
  virtual size_t in_flight() const = 0;
};

}  // namespace eng
