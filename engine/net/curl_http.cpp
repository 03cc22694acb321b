/*
 * Runs HTTP transfers on one libcurl multi handle. start configures an easy handle inside a
 * Transfer and queues it in transfers_; poll advances the queue, takes finished transfers out and
 * then runs their callbacks. Each Transfer owns its handle, headers and reply, and its address
 * must stay fixed while libcurl holds a pointer to it. Handles leave the multi handle before their
 * Transfer is destroyed.
 */
#include "engine/net/curl_http.h"

#include <curl/curl.h>

#include <mutex>

namespace eng {

struct CurlHttp::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpCallback done;
  std::string reply;
  size_t max_reply = 0;
  bool too_long = false;
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    // The easy handle goes first because it still refers to the header list, which libcurl does
    // not copy.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

namespace {

// libcurl calls this with each decoded piece of the body, so the limit counts unpacked bytes. A
// reply of exactly max_reply bytes still fits.
size_t keep_reply(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<CurlHttp::Transfer*>(user);
  size_t n = size * count;
  if (t->reply.size() + n > t->max_reply) {
    t->too_long = true;
    return 0;  // ends the transfer with a write error
  }
  t->reply.append(data, n);
  return n;
}

// Any HTTP status, 404 included, is a completed reply. Must run while the easy handle is alive, as
// the status is read from it.
HttpResponse response_of(CurlHttp::Transfer& t, CURLcode result) {
  HttpResponse r;
  if (result == CURLE_OK) {
    r.completed = true;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.body = std::move(t.reply);
  } else if (t.too_long) {
    // The cut made by keep_reply would otherwise be reported as a mere write error.
    r.error = "reply too long";
  } else {
    r.error = curl_easy_strerror(result);
  }
  return r;
}

HttpResponse cancelled() {
  HttpResponse r;
  r.error = "cancelled";
  return r;
}

}  // namespace

CurlHttp::CurlHttp() {
  // libcurl's global setup belongs to the process, so clients created later skip it.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
}

CurlHttp::~CurlHttp() {
  // Easy handles have to be detached before the multi handle is cleaned up.
  cancel_all();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

bool CurlHttp::start(HttpRequest request, HttpCallback done) {
  if (!multi_ || (request.method != "GET" && request.method != "POST")) return false;
  auto t = std::make_unique<Transfer>();
  t->easy = curl_easy_init();
  if (!t->easy) return false;
  t->done = std::move(done);
  t->max_reply = request.max_reply;
  CURL* e = t->easy;
  bool ok = curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  // Returning early destroys the Transfer, which frees the handle and drops the callback without
  // calling it.
  if (!ok) return false;
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // A redirect therefore arrives as a completed reply with its 3xx status.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // This computer is always reached directly: a proxy from the environment would carry a plain
  // http request (and the secrets in it) off the machine.
  curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // libcurl wants whole milliseconds: 12 s becomes 12000.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(request.timeout_s * 1000));
  // Ends a transfer early when the server announces too large a size; keep_reply covers replies
  // with no announced size and those that grow when unpacked.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.max_reply));
  if (request.accept_gzip) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, keep_reply);
  // Points at the heap object, so moving the unique_ptr into transfers_ later does not disturb it.
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  for (const std::string& h : request.headers)
    t->headers = curl_slist_append(t->headers, h.c_str());
  if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  if (request.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // Must precede COPYPOSTFIELDS, which copies this many bytes; without it the copy would stop at
    // the first zero byte. The copy is needed because request dies when start returns.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) return false;
  transfers_.push_back(std::move(t));
  return true;
}

std::unique_ptr<CurlHttp::Transfer> CurlHttp::take(void* easy) {
  for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
    if ((*it)->easy != easy) continue;
    std::unique_ptr<Transfer> t = std::move(*it);
    transfers_.erase(it);
    // Detaches the handle but leaves it usable, so response_of can still query it.
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    return t;
  }
  return nullptr;
}

void CurlHttp::poll() {
  if (!multi_ || transfers_.empty()) return;
  CURLM* m = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(m, &running);
  // Take every finished transfer out first: the callbacks may start new ones.
  std::vector<std::pair<std::unique_ptr<Transfer>, HttpResponse>> finished;
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(m, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // Copied before take, because removing the handle invalidates msg.
    CURLcode result = msg->data.result;
    if (auto t = take(msg->easy_handle)) {
      // Built before t is moved into the list, since it reads from *t.
      HttpResponse r = response_of(*t, result);
      finished.emplace_back(std::move(t), std::move(r));
    }
  }
  for (auto& [t, r] : finished)
    if (t->done) t->done(r);
}

void CurlHttp::cancel_all() {
  // A callback may start another transfer; those are cancelled too, a few rounds at most.
  for (int round = 0; round < 8 && !transfers_.empty(); ++round) {
    // Emptying the member first lets callbacks call start without changing the list being walked.
    std::vector<std::unique_ptr<Transfer>> ending = std::move(transfers_);
    transfers_.clear();
    for (auto& t : ending) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    for (auto& t : ending)
      if (t->done) t->done(cancelled());
  }
}

}  // namespace eng
