/*
 * Serves a Service over HTTP or TLS through httplib. bind checks the options, opens the socket and
 * registers the handlers; run then serves until stop is called from another thread. Each routed
 * request first meets the pre-routing handler, which starts its timer and refuses what exceeds the
 * limits, then goes to the service or to the web files, and ends in the logger, which counts it
 * and writes its line. The worker pool and the pre-routing handler share waiting_, the measure of
 * overload, while started_, stopping_ and finished_ settle the race between run and stop.
 */
#include "server/http_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <thread>

namespace srv {
namespace {

// Set by the pre-routing handler and read by the logger on the same worker thread, so it needs no
// lock. The zero value means that no timer was started, as for a request httplib rejects before
// routing.
thread_local std::chrono::steady_clock::time_point request_start{};

// Both tables feed route and api_method, so a path added here gets its handler, its CORS treatment
// and its own log label together. A path belongs in one table only, since api_method returns the
// first match.
const char* const POST_PATHS[] = {"/hello", "/score", "/name", "/ach"};
const char* const GET_PATHS[] = {"/top", "/health", "/metrics"};

// The one method a path of the service takes; null for any other path.
const char* api_method(const std::string& path) {
  for (const char* p : POST_PATHS)
    if (path == p) return "POST";
  for (const char* p : GET_PATHS)
    if (path == p) return "GET";
  return nullptr;
}

// Adds a token to the Vary header (one header line for all of them).
void add_vary(httplib::Response& res, const std::string& token) {
  std::string vary = res.get_header_value("Vary");
  // set_header adds a line rather than replacing one, so the old line goes first.
  res.headers.erase("Vary");
  res.set_header("Vary", vary.empty() ? token : vary + ", " + token);
}

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 may be; hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// True when If-None-Match names etag (or is "*").
bool etag_matches(const std::string& if_none_match, const std::string& etag) {
  // For the header "a", W/"b" and the etag "b", the first piece differs; the second is trimmed,
  // loses its W/ and matches.
  size_t at = 0;
  while (at < if_none_match.size()) {
    size_t next = if_none_match.find(',', at);
    if (next == std::string::npos) next = if_none_match.size();
    std::string tag = if_none_match.substr(at, next - at);
    const size_t b = tag.find_first_not_of(' '), e = tag.find_last_not_of(' ');
    tag = b == std::string::npos ? std::string() : tag.substr(b, e - b + 1);
    // If-None-Match compares weakly, so a W/ mark on the caller's tag does not count. The etag
    // argument is compared as it stands.
    if (tag.rfind("W/", 0) == 0) tag = tag.substr(2);
    if (tag == "*" || tag == etag) return true;
    at = next + 1;
  }
  return false;
}

// A path fit for a log line or a metric label: the known ones as they are, anything else one word.
std::string path_label(const std::string& path) {
  // Keeps the set of metric labels fixed, however many different paths callers ask for.
  return api_method(path) ? path : "(other)";
}

// Methods are words of capitals; anything else is not written out as it came.
std::string method_label(const std::string& m) {
  // The longest standard methods, such as OPTIONS with 7 letters, fit in 8.
  if (m.empty() || m.size() > 8) return "(other)";
  for (char c : m)
    if (c < 'A' || c > 'Z') return "(other)";
  return m;
}

// The caller's address: the peer's, or behind the trusted load balancer the last address its
// X-Forwarded-For names (the one the balancer itself saw).
std::string forwarded_for(const httplib::Request& req, const std::string& trusted_proxy) {
  // The comparison is of text, so trusted_proxy must be written exactly as httplib reports the
  // peer's address.
  if (trusted_proxy.empty() || req.remote_addr != trusted_proxy) return req.remote_addr;
  const std::string chain = req.get_header_value("X-Forwarded-For");
  const size_t comma = chain.rfind(',');
  // For "a, b, c" this takes " c", trimmed below to "c". With no comma the whole header is the
  // last address.
  std::string last = chain.substr(comma == std::string::npos ? 0 : comma + 1);
  const size_t begin = last.find_first_not_of(' '), end = last.find_last_not_of(' ');
  last = begin == std::string::npos ? std::string() : last.substr(begin, end - begin + 1);
  return last.empty() || last.size() > 64 ? req.remote_addr : last;
}

}  // namespace

void log_to_stderr(const std::string& line) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // gmtime_r fills the caller's own struct; gmtime's shared buffer would be overwritten by other
  // workers logging at the same time.
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

bool is_loopback(const std::string& address) {
  if (address == "localhost" || address == "::1") return true;
  in_addr a{};
  // Only dotted IPv4 text parses here. Other host names are not resolved and count as not
  // loopback.
  if (inet_pton(AF_INET, address.c_str(), &a) != 1) return false;
  return (ntohl(a.s_addr) >> 24) == 127;
}

// httplib's pool with a count of the connections handed to it and not yet taken up.
class HttpServer::WorkerPool final : public httplib::TaskQueue {
 public:
  WorkerPool(size_t threads, std::atomic<size_t>& waiting) : pool_(threads), waiting_(waiting) {}
  void enqueue(std::function<void()> fn) override {
    // Counted before the job is queued: a worker could otherwise subtract first, and the unsigned
    // count would wrap to a huge number and cause 503 replies.
    waiting_.fetch_add(1);
    pool_.enqueue([this, fn = std::move(fn)] {
      // The count drops when a worker takes the connection, not when it finishes, so connections
      // being served are not in it.
      waiting_.fetch_sub(1);
      fn();
    });
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  std::atomic<size_t>& waiting_;
};

HttpServer::HttpServer(Service& service, HttpOptions options, LogSink log)
    : service_(service), opt_(std::move(options)), log_(std::move(log)) {}

HttpServer::~HttpServer() {
  // stop asks the server to end but does not wait for run to return; the owner must see run
  // finished before destroying the object.
  stop();
}

bool HttpServer::bind(std::string& error) {
  if (!opt_.web_dir.empty() && !web_.open(opt_.web_dir, error)) return false;
  // Either file alone already means TLS is wanted, so a forgotten one is an error and not a fall
  // back to plain HTTP.
  const bool tls = !opt_.cert_file.empty() || !opt_.key_file.empty();
  if (tls) {
    if (opt_.cert_file.empty() || opt_.key_file.empty()) {
      error = "TLS needs both --cert and --cert-key";
      return false;
    }
    auto s = std::make_unique<httplib::SSLServer>(opt_.cert_file.c_str(), opt_.key_file.c_str());
    if (!s->is_valid()) {
      error = "the certificate or its key could not be loaded";
      return false;
    }
    server_ = std::move(s);
  } else {
    if (!is_loopback(opt_.listen)) {
      error = "without a certificate the service listens on a loopback address only";
      return false;
    }
    server_ = std::make_unique<httplib::Server>();
  }
  const size_t threads = static_cast<size_t>(opt_.threads < 1 ? 1 : opt_.threads);
  // httplib calls this when listening begins and owns the pool it gets, deleting it at the end.
  server_->new_task_queue = [this, threads] { return new WorkerPool(threads, waiting_); };
  server_->set_payload_max_length(opt_.max_body);
  server_->set_read_timeout(opt_.read_timeout_s, 0);
  server_->set_write_timeout(opt_.write_timeout_s, 0);
  server_->set_keep_alive_timeout(opt_.keep_alive_s);
  server_->set_keep_alive_max_count(static_cast<size_t>(opt_.keep_alive_max));
  server_->set_tcp_nodelay(true);
  // The listening socket is the one made last before bind; its queue of new connections is
  // widened below (the library's own is five, too few for a burst of players).
  server_->set_socket_options([this](socket_t sock) {
    // Setting this callback replaces httplib's default one, so its options are applied by hand.
    httplib::default_socket_options(sock);
    listen_socket_ = sock;
  });
  route();
  if (opt_.port == 0) {
    port_ = server_->bind_to_any_port(opt_.listen);
  } else {
    port_ = server_->bind_to_port(opt_.listen, opt_.port) ? opt_.port : -1;
  }
  if (port_ <= 0) {
    error = "cannot listen on " + opt_.listen + ":" + std::to_string(opt_.port);
    return false;
  }
  // On Linux a second listen on the same socket only changes the queue's length, which the system
  // may cap lower.
  if (listen_socket_ >= 0) ::listen(listen_socket_, opt_.listen_backlog);
  return true;
}

void HttpServer::route() {
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    request_start = std::chrono::steady_clock::now();
    auto refuse = [&](int status, const char* detail) {
      res.status = status;
      res.set_header("Connection", "close");
      if (status == 503) res.set_header("Retry-After", "1");
      const char* error = status == 503 ? "busy" : "bad_request";
      // detail goes into the JSON unescaped, so callers pass plain literals without quotes or
      // backslashes.
      res.set_content(
          std::string("{\"ok\":false,\"error\":\"") + error + "\",\"detail\":\"" + detail + "\"}",
          "application/json");
      return httplib::Server::HandlerResponse::Handled;
    };
    // With the default of 512, 512 waiting connections still pass and 513 are refused.
    if (waiting_.load() > opt_.max_waiting) return refuse(503, "too many connections");
    if (req.target.size() > opt_.max_target) return refuse(414, "the address is too long");
    if (req.headers.size() > opt_.max_headers) return refuse(431, "too many headers");
    if (!opt_.cors_origins.empty() && api_method(req.path)) {
      // Set even when the origin is refused, so that a cache does not give one origin's reply to
      // another.
      add_vary(res, "Origin");
      const std::string origin = req.get_header_value("Origin");
      if (cors_allowed(origin)) res.set_header("Access-Control-Allow-Origin", origin);
    }
    if (req.method == "OPTIONS") {
      preflight(req, res);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    Request r;
    r.method = req.method;
    r.path = req.path;
    r.body = req.body;
    r.address = forwarded_for(req, opt_.trusted_proxy);
    if (req.path == "/top") {
      r.period = req.get_param_value("period");
      r.key = req.get_param_value("key");
    }
    const Reply reply = service_.handle(r);
    res.status = reply.status;
    if (reply.retry_after_s > 0) res.set_header("Retry-After", std::to_string(reply.retry_after_s));
    res.set_header("Cache-Control", "no-store");
    res.set_content(reply.body, reply.content_type.c_str());
  };
  for (const char* p : POST_PATHS) server_->Post(p, handle);
  for (const char* p : GET_PATHS) server_->Get(p, handle);
  // The build's files come after the service's paths, which they never shadow.
  if (web_.is_open())
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      serve_file(req, res);
    });
  server_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Replies that already carry a body, such as the service's own errors, keep it.
    if (res.body.empty())
      res.set_content("{\"ok\":false,\"error\":\"not_found\"}", "application/json");
  });
  server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    double ms = 0;
    if (request_start != std::chrono::steady_clock::time_point{})
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                     request_start)
               .count();
    // Cleared so that a later request on this thread that never reaches routing logs 0.0 ms and
    // not the time since this one.
    request_start = {};
    // A service path asked with the wrong method keeps its own label and is not counted as a web
    // file.
    const bool web_file =
        web_.is_open() && !api_method(req.path) && (req.method == "GET" || req.method == "HEAD");
    const std::string path = web_file ? "(web)" : path_label(req.path);
    service_.metrics().request(path, res.status);
    char line[160];
    std::snprintf(line, sizeof line, "%s %s %d %.1fms", method_label(req.method).c_str(),
                  path.c_str(), res.status, ms);
    log_(line);
  });
}

bool HttpServer::cors_allowed(const std::string& origin) const {
  // Requests without an Origin header come here with an empty string.
  if (origin.empty()) return false;
  for (const std::string& o : opt_.cors_origins)
    if (o == origin) return true;
  return false;
}

void HttpServer::preflight(const httplib::Request& req, httplib::Response& res) const {
  res.set_header("Cache-Control", "no-store");
  const char* method = api_method(req.path);
  if (!method) {
    res.status = 404;
    return;
  }
  // The client sends one header beyond the simple ones: Content-Type.
  bool headers_ok = true;
  const std::string asked = req.get_header_value("Access-Control-Request-Headers");
  size_t at = 0;
  while (at < asked.size()) {
    size_t next = asked.find(',', at);
    if (next == std::string::npos) next = asked.size();
    std::string h = lower(asked.substr(at, next - at));
    const size_t b = h.find_first_not_of(" \t"), e = h.find_last_not_of(" \t");
    h = b == std::string::npos ? std::string() : h.substr(b, e - b + 1);
    // Asking for "Content-Type, X-Foo" gives "content-type", which passes, and "x-foo", which
    // turns the whole preflight down. Empty pieces are skipped.
    if (!h.empty() && h != "content-type") headers_ok = false;
    at = next + 1;
  }
  const std::string origin = req.get_header_value("Origin");
  if (!cors_allowed(origin) || req.get_header_value("Access-Control-Request-Method") != method ||
      !headers_ok) {
    // The pre-routing handler may already have allowed this origin; the refusal takes that back.
    res.headers.erase("Access-Control-Allow-Origin");
    res.status = 403;
    res.set_content("{\"ok\":false,\"error\":\"forbidden\"}", "application/json");
    return;
  }
  res.status = 204;
  res.set_header("Access-Control-Allow-Methods", method);
  if (!asked.empty()) res.set_header("Access-Control-Allow-Headers", "Content-Type");
  res.set_header("Access-Control-Max-Age", "600");
}

void HttpServer::serve_file(const httplib::Request& req, httplib::Response& res) const {
  if (api_method(req.path)) {
    res.status = 404;  // a path of the service asked with the wrong method
    return;
  }
  const WebFile file = web_.find(req.path, req.get_header_value("Accept-Encoding"));
  auto not_found = [&res] {
    res.status = 404;
    res.set_content("not found\n", "text/plain; charset=utf-8");
  };
  if (!file.found) return not_found();
  add_vary(res, "Accept-Encoding");
  res.set_header("Cache-Control", file.cache_control);
  res.set_header("ETag", file.etag);
  res.set_header("X-Content-Type-Options", "nosniff");
  if (!file.encoding.empty()) res.set_header("Content-Encoding", file.encoding);
  // Answered before the file is opened, so there is no descriptor to release. The headers above go
  // out with the 304 too.
  if (etag_matches(req.get_header_value("If-None-Match"), file.etag)) {
    res.status = 304;
    return;
  }
  // The file opened is the one checked: no symlink put in its place since.
  const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // fstat looks at the open descriptor, not the path, so the file compared with find's device and
  // inode is the one that will be sent.
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_dev) != file.device ||
      static_cast<uint64_t>(st.st_ino) != file.inode) {
    if (fd >= 0) ::close(fd);
    // Drops the ETag, encoding and caching headers set above, which describe the file and not this
    // short text.
    res.headers.clear();
    return not_found();
  }
  res.status = 200;
  res.set_content_provider(
      static_cast<size_t>(st.st_size), file.content_type,
      [fd](size_t offset, size_t length, httplib::DataSink& sink) {
        char buf[64 * 1024];
        // Sends at most 64 KiB a call, and httplib calls again with a later offset: 150,000 bytes
        // go as 65,536, 65,536 and 18,928. The descriptor stays open until the release callback
        // below closes it.
        const ssize_t n =
            pread(fd, buf, length < sizeof buf ? length : sizeof buf, static_cast<off_t>(offset));
        // Zero means the file has shrunk since fstat. The promised length can no longer be met, so
        // the transfer is broken off.
        if (n <= 0) return false;
        return sink.write(buf, static_cast<size_t>(n));
      },
      [fd](bool) { ::close(fd); });
}

void HttpServer::run() {
  // run sets started_ and then reads stopping_, while stop sets stopping_ and then reads started_.
  // Whatever the timing, at least one sees the other's flag; swapping either pair could lose a
  // stop.
  started_ = true;
  if (server_ && !stopping_) server_->listen_after_bind();
  // Also set when listening was skipped or failed, which frees a stop waiting in its loop.
  finished_ = true;
}

void HttpServer::stop() {
  stopping_ = true;
  // Before run has begun there is nothing to stop: run sees stopping_ and returns at once.
  if (!server_ || !started_) return;
  // httplib ignores a stop that comes before its accept loop is running, which would leave run
  // serving for ever (a SIGTERM just after start, say): wait for the loop, or for its end.
  while (!server_->is_running() && !finished_) std::this_thread::yield();
  server_->stop();
}

}  // namespace srv
