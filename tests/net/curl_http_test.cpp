// The desktop HTTP client against real peers on loopback: what each kind of reply or failure
// becomes, that results come only from poll() and exactly once, and the limits it keeps.
#include "engine/net/curl_http.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <zlib.h>

#include <optional>

#include "tests/net/loopback_peers.h"

namespace {

using net_test::pump_until;
using net_test::RawPeer;
using net_test::ScriptedServer;

// Compresses in a single call: the output starts at the worst-case size and is then cut to what
// was written.
std::string gzip(const std::string& data) {
  z_stream z{};
  // 15 is the largest window, and adding 16 asks zlib for a gzip wrapper instead of its own.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // With deflateBound bytes of room, one deflate call with Z_FINISH can take the whole input.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// One transfer to completion; counts how often its callback ran.
struct Outcome {
  std::optional<eng::HttpResponse> response;
  int calls = 0;
  bool called_inside_start = false;
};

// Starts one request and polls until its callback has run, then polls 20 times more so that a
// second call would show in the count.
Outcome fetch(eng::HttpClient& http, eng::HttpRequest req) {
  Outcome o;
  // True only while start() is running, so the callback can tell whether it was called from there
  // or from a later poll.
  bool in_start = true;
  bool started = http.start(std::move(req), [&](const eng::HttpResponse& r) {
    ++o.calls;
    o.response = r;
    if (in_start) o.called_inside_start = true;
  });
  in_start = false;
  EXPECT_TRUE(started);
  EXPECT_TRUE(pump_until(http, [&] { return o.calls > 0; }));
  // Nothing more arrives later.
  for (int i = 0; i < 20; ++i) http.poll();
  return o;
}

eng::HttpRequest get(const std::string& url, double timeout = 5) {
  eng::HttpRequest r;
  r.url = url;
  r.timeout_s = timeout;
  return r;
}

TEST(CurlHttp, EachKindOfReplyOrFailureEndsOnceFromThePoll) {
  ScriptedServer s;
  // Atomic because the handler runs on a server thread while the test reads the count on its own.
  std::atomic<int> followed{0};
  std::string small(200, 'x');
  s.http.Get("/json",
             [](auto&, auto& res) { res.set_content("{\"ok\":true}", "application/json"); });
  s.http.Get("/error", [](auto&, auto& res) {
    res.status = 500;
    res.set_content("boom", "text/plain");
  });
  s.http.Get("/moved", [](auto&, auto& res) {
    res.status = 302;
    res.set_header("Location", "/elsewhere");
  });
  s.http.Get("/elsewhere", [&](auto&, auto& res) {
    ++followed;
    res.set_content("{}", "application/json");
  });
  s.http.Get("/huge", [](auto&, auto& res) {
    // 2 MiB, twice the limit, and sent uncompressed.
    res.set_content(std::string(2 << 20, 'a'), "application/json");
  });
  s.http.Get("/bomb", [](auto&, auto& res) {
    res.set_header("Content-Encoding", "gzip");
    // 64 MiB of zeros shrink about a thousandfold, to well under 1 MiB on the wire, so only a
    // limit on the decoded size can stop this reply.
    res.set_content(gzip(std::string(64 << 20, '\0')), "application/json");
  });
  s.http.Get("/zipped", [&](auto&, auto& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(gzip(small), "application/json");
  });
  s.http.Get("/stall", [&](auto&, auto& res) {
    s.stall();
    res.set_content("late", "text/plain");
  });
  std::string base = s.start();
  RawPeer hang_up(RawPeer::Mode::HANG_UP), silent(RawPeer::Mode::SILENT);

  struct Case {
    const char* what;
    std::string url;
    double timeout;
    bool completed;
    // 0 for every failure, even where the server had already sent a status, as for the oversized
    // reply.
    long status;
    std::string body;
  };
  std::vector<Case> cases = {
      {"a JSON reply", base + "/json", 5, true, 200, "{\"ok\":true}"},
      {"a server error keeps its status", base + "/error", 5, true, 500, "boom"},
      {"a redirect is not followed", base + "/moved", 5, true, 302, ""},
      {"a reply over 1 MiB fails", base + "/huge", 5, false, 0, ""},
      {"a gzip bomb fails at 1 MiB decoded", base + "/bomb", 5, false, 0, ""},
      {"a gzip reply is decoded", base + "/zipped", 5, true, 200, small},
      {"a stalled handler times out", base + "/stall", 0.3, false, 0, ""},
      {"a peer that never answers times out", silent.base() + "/x", 0.3, false, 0, ""},
      {"a peer that hangs up fails", hang_up.base() + "/x", 5, false, 0, ""},
      {"nobody listening fails", net_test::refused_base() + "/x", 5, false, 0, ""},
      {"a scheme other than http(s) is not spoken", "file:///etc/hostname", 5, false, 0, ""},
  };
  // One client serves all the cases, so a failed transfer must also leave it fit for the next one.
  eng::CurlHttp http;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = fetch(http, get(c.url, c.timeout));
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.called_inside_start);
    ASSERT_TRUE(o.response);
    EXPECT_EQ(o.response->completed, c.completed) << o.response->error;
    EXPECT_EQ(o.response->status, c.status);
    // A failed transfer must show no part of the body it had received.
    EXPECT_EQ(o.response->body, c.completed ? c.body : "");
  }
  // The 302 was handed back as it came, and its target was never requested.
  EXPECT_EQ(followed, 0);
  EXPECT_EQ(http.in_flight(), 0u);
}

TEST(CurlHttp, SendsTheMethodHeadersAndBodyItWasGiven) {
  ScriptedServer s;
  std::string seen_body, seen_type, seen_encoding, seen_method;
  s.http.Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
    seen_method = req.method;
    seen_body = req.body;
    seen_type = req.get_header_value("Content-Type");
    seen_encoding = req.get_header_value("Accept-Encoding");
    res.set_content("{}", "application/json");
  });
  std::string base = s.start();
  eng::CurlHttp http;
  eng::HttpRequest r = get(base + "/echo");
  r.method = "POST";
  r.headers = {"Content-Type: application/json"};
  // The text holds a two-byte UTF-8 character, so the body must arrive byte for byte.
  r.body = "{\"a\":\"\xD0\xB6\"}";
  Outcome o = fetch(http, r);
  ASSERT_TRUE(o.response && o.response->completed);
  EXPECT_EQ(seen_method, "POST");
  EXPECT_EQ(seen_body, r.body);
  EXPECT_EQ(seen_type, "application/json");
  EXPECT_NE(seen_encoding.find("gzip"), std::string::npos);

  r.accept_gzip = false;
  // A marker the handler must overwrite: the empty text expected below then proves that the second
  // request arrived without the header, and is not just left from before.
  seen_encoding = "?";
  fetch(http, r);
  EXPECT_EQ(seen_encoding, "");

  eng::HttpRequest other = get(base + "/echo");
  other.method = "DELETE";
  // An unsupported method is refused by the return value alone; the callback must not run as well,
  // not even when the client is destroyed.
  EXPECT_FALSE(http.start(other, [](const eng::HttpResponse&) {
    ADD_FAILURE() << "a transfer that never started completed";
  }));
}

TEST(CurlHttp, ThisComputerIsReachedWithoutTheEnvironmentsProxy) {
  ScriptedServer s;
  s.http.Get("/n", [](auto&, auto& res) { res.set_content("{}", "application/json"); });
  std::string base = s.start();
  // Hangs up on whoever connects, so a request sent through it would both fail and be counted.
  RawPeer proxy(RawPeer::Mode::HANG_UP);
  setenv("http_proxy", proxy.base().c_str(), 1);
  // Emptied so that an exemption for loopback inherited from the environment cannot be what makes
  // the test pass.
  setenv("no_proxy", "", 1);
  eng::CurlHttp http;
  Outcome o = fetch(http, get(base + "/n"));
  // Restored ahead of the assertions, because a failing ASSERT returns at once and would leave the
  // variables set for later tests.
  unsetenv("http_proxy");
  unsetenv("no_proxy");
  ASSERT_TRUE(o.response);
  EXPECT_TRUE(o.response->completed) << o.response->error;
  EXPECT_EQ(proxy.accepted(), 0);
}

TEST(CurlHttp, ACompletionMayStartTheNextTransfer) {
  ScriptedServer s;
  s.http.Get("/n", [](auto&, auto& res) { res.set_content("{}", "application/json"); });
  std::string base = s.start();
  eng::CurlHttp http;
  int first = 0, second = 0;
  ASSERT_TRUE(http.start(get(base + "/n"), [&](const eng::HttpResponse&) {
    ++first;
    // This start() runs inside a callback, so inside poll(): the client must cope with a new
    // transfer being added while it is delivering a finished one.
    EXPECT_TRUE(http.start(get(base + "/n"), [&](const eng::HttpResponse& r) {
      ++second;
      EXPECT_TRUE(r.completed);
    }));
  }));
  ASSERT_TRUE(pump_until(http, [&] { return second > 0; }));
  for (int i = 0; i < 20; ++i) http.poll();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST(CurlHttp, CancellingEndsEveryTransferInFlightOnceAsAFailure) {
  RawPeer silent(RawPeer::Mode::SILENT);
  // Declared outside the block because the client's destructor still runs a callback that writes
  // here.
  std::vector<int> calls(3, 0);
  {
    eng::CurlHttp http;
    for (int i = 0; i < 2; ++i)
      ASSERT_TRUE(http.start(get(silent.base() + "/x"), [&, i](const eng::HttpResponse& r) {
        ++calls[i];
        EXPECT_FALSE(r.completed);
      }));
    // The peer never answers and the 5 s timeout is far off, so both transfers are still in flight
    // after these polls.
    for (int i = 0; i < 10; ++i) http.poll();
    http.cancel_all();
    EXPECT_EQ(http.in_flight(), 0u);
    // Checked with no poll in between: cancel_all() itself runs the callbacks before it returns.
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 1);
    for (int i = 0; i < 10; ++i) http.poll();
    // One left in flight is ended by the client's destruction.
    ASSERT_TRUE(
        http.start(get(silent.base() + "/x"), [&](const eng::HttpResponse&) { ++calls[2]; }));
  }
  // The first two counts must not have grown when the client was destroyed, and the third must
  // have reached one.
  EXPECT_EQ(calls, (std::vector<int>{1, 1, 1}));
}

}  // namespace

namespace {

// A self-signed certificate for 127.0.0.1, made in memory.
struct SelfSigned {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* cert = X509_new();
  SelfSigned() {
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from now for an hour, so the dates give no reason to refuse it.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name and the key signs its own certificate, so no known
    // authority stands behind it.
    X509_set_issuer_name(cert, name);
    // Signed last, since the signature covers all the fields set above.
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

TEST(CurlHttp, AServerWhoseCertificateNobodyVouchesForIsRefused) {
  // Declared before the server so that the certificate and key are freed only after it is gone.
  SelfSigned id;
  httplib::SSLServer tls(id.cert, id.key);
  std::atomic<int> served{0};
  tls.Get("/json", [&](auto&, auto& res) {
    ++served;
    res.set_content("{\"ok\":true}", "application/json");
  });
  // Bound before the thread starts, so the port is known here without waiting for the thread.
  int port = tls.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { tls.listen_after_bind(); });
  net_test::wait_until_serving(tls);
  eng::CurlHttp http;
  Outcome o = fetch(http, get("https://127.0.0.1:" + std::to_string(port) + "/json"));
  // The server is stopped and its thread joined before any ASSERT can return, since destroying a
  // joinable std::thread ends the whole program.
  tls.stop();
  serving.join();
  ASSERT_TRUE(o.response);
  EXPECT_FALSE(o.response->completed);
  // The cause matters: a refused connection or a timeout would fail the transfer too, but would
  // not test the certificate check.
  EXPECT_NE(o.response->error.find("certificate"), std::string::npos) << o.response->error;
  // The client must give up during the handshake, before the request reaches the handler.
  EXPECT_EQ(served, 0);
}

}  // namespace
