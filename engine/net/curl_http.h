#pragma once
// The desktop HTTP client: libcurl's multi interface, driven by poll() without waiting.
// Certificates and host names are checked, redirects are not followed, only http and https
// are spoken, this computer is reached without any proxy, and a reply longer than the request's
// max_reply (after gzip decoding) fails the transfer, so neither a huge reply nor a gzip bomb is
// ever held in memory. libcurl may use a resolver thread of its own; results still arrive only
// through poll().
#include <memory>
#include <vector>

#include "engine/net/http.h"

namespace eng {

class CurlHttp : public HttpClient {
 public:
  CurlHttp();
  // Cancels what is still in flight (each callback runs once with a failure).
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  bool start(HttpRequest request, HttpCallback done) override;
  void poll() override;
  void cancel_all() override;
  size_t in_flight() const override { return transfers_.size(); }

  struct Transfer;  // one transfer's handle and reply (curl_http.cpp)

 private:
  std::unique_ptr<Transfer> take(void* easy);

  void* multi_ = nullptr;  // CURLM*
  std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace eng
