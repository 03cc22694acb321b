#include "server/http_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace srv {
namespace {

thread_local std::chrono::steady_clock::time_point request_start{};

// A path fit for a log line or a metric label: the known ones as they are, anything else one word.
std::string path_label(const std::string& path) {
  static const char* KNOWN[] = {"/hello", "/score", "/top", "/name", "/ach", "/health", "/metrics"};
  for (const char* k : KNOWN)
    if (path == k) return path;
  return "(other)";
}

// Methods are words of capitals; anything else is not written out as it came.
std::string method_label(const std::string& m) {
  if (m.empty() || m.size() > 8) return "(other)";
  for (char c : m)
    if (c < 'A' || c > 'Z') return "(other)";
  return m;
}

// The caller's address: the peer's, or behind the trusted load balancer the last address its
// X-Forwarded-For names (the one the balancer itself saw).
std::string forwarded_for(const httplib::Request& req, const std::string& trusted_proxy) {
  if (trusted_proxy.empty() || req.remote_addr != trusted_proxy) return req.remote_addr;
  const std::string chain = req.get_header_value("X-Forwarded-For");
  const size_t comma = chain.rfind(',');
  std::string last = chain.substr(comma == std::string::npos ? 0 : comma + 1);
  const size_t begin = last.find_first_not_of(' '), end = last.find_last_not_of(' ');
  last = begin == std::string::npos ? std::string() : last.substr(begin, end - begin + 1);
  return last.empty() || last.size() > 64 ? req.remote_addr : last;
}

}  // namespace

void log_to_stderr(const std::string& line) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

bool is_loopback(const std::string& address) {
  if (address == "localhost" || address == "::1") return true;
  in_addr a{};
  if (inet_pton(AF_INET, address.c_str(), &a) != 1) return false;
  return (ntohl(a.s_addr) >> 24) == 127;
}

// httplib's pool with a count of the connections handed to it and not yet taken up.
class HttpServer::WorkerPool final : public httplib::TaskQueue {
 public:
  WorkerPool(size_t threads, std::atomic<size_t>& waiting) : pool_(threads), waiting_(waiting) {}
  void enqueue(std::function<void()> fn) override {
    waiting_.fetch_add(1);
    pool_.enqueue([this, fn = std::move(fn)] {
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
  stop();
}

bool HttpServer::bind(std::string& error) {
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
      res.set_content(
          std::string("{\"ok\":false,\"error\":\"") + error + "\",\"detail\":\"" + detail + "\"}",
          "application/json");
      return httplib::Server::HandlerResponse::Handled;
    };
    if (waiting_.load() > opt_.max_waiting) return refuse(503, "too many connections");
    if (req.target.size() > opt_.max_target) return refuse(414, "the address is too long");
    if (req.headers.size() > opt_.max_headers) return refuse(431, "too many headers");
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
  for (const char* p : {"/hello", "/score", "/name", "/ach"}) server_->Post(p, handle);
  for (const char* p : {"/top", "/health", "/metrics"}) server_->Get(p, handle);
  server_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty())
      res.set_content("{\"ok\":false,\"error\":\"not_found\"}", "application/json");
  });
  server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    double ms = 0;
    if (request_start != std::chrono::steady_clock::time_point{})
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                     request_start)
               .count();
    request_start = {};
    const std::string path = path_label(req.path);
    service_.metrics().request(path, res.status);
    char line[160];
    std::snprintf(line, sizeof line, "%s %s %d %.1fms", method_label(req.method).c_str(),
                  path.c_str(), res.status, ms);
    log_(line);
  });
}

void HttpServer::run() {
  if (server_) server_->listen_after_bind();
}

void HttpServer::stop() {
  if (server_) server_->stop();
}

}  // namespace srv
