// The browser's HTTP client: the same interface on emscripten's fetch. Replies are never cached
// and gzip is never asked for (the browser decodes it itself and forbids the header); a reply
// that arrives is kept until the next poll(), so completions run on the main loop.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/net/curl_http.h"

namespace eng {

struct CurlHttp::Transfer {
  HttpRequest request;
  HttpCallback done;
  emscripten_fetch_t* fetch = nullptr;
  bool ended = false;
  HttpResponse response;
  std::vector<std::string> header_storage;
  std::vector<const char*> header_list;
};

namespace {

void on_end(emscripten_fetch_t* f) {
  auto* t = static_cast<CurlHttp::Transfer*>(f->userData);
  t->ended = true;
  // Status 0 is a transfer that never got a reply: refused, timed out, blocked or aborted.
  if (f->status == 0) {
    t->response.error = "no reply";
    return;
  }
  // As the desktop client: a reply past the limit fails the transfer rather than arriving cut.
  if (size_t(f->numBytes) > t->request.max_reply) {
    t->response.error = "reply too large";
    return;
  }
  t->response.status = f->status;
  t->response.completed = true;
  t->response.body.assign(f->data ? f->data : "", f->data ? size_t(f->numBytes) : 0);
}

}  // namespace

CurlHttp::CurlHttp() = default;

CurlHttp::~CurlHttp() {
  (void)multi_;
  cancel_all();
}

bool CurlHttp::start(HttpRequest request, HttpCallback done) {
  if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) return false;
  if (request.method != "GET" && request.method != "POST") return false;
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->done = std::move(done);
  for (const std::string& h : t->request.headers) {
    auto colon = h.find(':');
    if (colon == std::string::npos) continue;
    std::string name = h.substr(0, colon), value = h.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    t->header_storage.push_back(name);
    t->header_storage.push_back(value);
  }
  for (const std::string& s : t->header_storage) t->header_list.push_back(s.c_str());
  t->header_list.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, t->request.method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
  attr.timeoutMSecs = unsigned(t->request.timeout_s * 1000);
  attr.requestHeaders = t->header_list.data();
  if (t->request.method == "POST") {
    attr.requestData = t->request.body.data();
    attr.requestDataSize = t->request.body.size();
  }
  attr.userData = t.get();
  attr.onsuccess = on_end;
  attr.onerror = on_end;
  t->fetch = emscripten_fetch(&attr, t->request.url.c_str());
  if (!t->fetch) return false;
  transfers_.push_back(std::move(t));
  return true;
}

void CurlHttp::poll() {
  std::vector<std::unique_ptr<Transfer>> ended;
  for (auto& t : transfers_)
    if (t->ended) ended.push_back(std::move(t));
  transfers_.erase(std::remove(transfers_.begin(), transfers_.end(), nullptr), transfers_.end());
  for (auto& t : ended) {
    emscripten_fetch_close(t->fetch);
    t->done(t->response);
  }
}

void CurlHttp::cancel_all() {
  auto all = std::move(transfers_);
  transfers_.clear();
  for (auto& t : all) {
    emscripten_fetch_close(t->fetch);  // a fetch still running is aborted
    HttpResponse failed;
    failed.error = "cancelled";
    t->done(failed);
  }
}

}  // namespace eng
