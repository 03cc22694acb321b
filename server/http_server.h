#pragma once
// The service on HTTP (cpp-httplib): TLS when a certificate and its key are given, else plain
// HTTP on a loopback address only. It bounds what a caller can make it hold: the body, the
// request line, the headers, the connections waiting for a worker, and how long a connection
// may stay silent. One log line per request: method, path (never the query, never the body;
// "(web)" for the build's files), status and milliseconds.
//
// Beside the service it may serve the browser build's folder (web_dir, see web_files.h) on the
// same origin: GET and HEAD of any path that is not the service's, precompressed siblings by
// Accept-Encoding, revalidation by ETag. Pages of other origins reach the service only when
// named in cors_origins: their requests get that origin back in Access-Control-Allow-Origin and
// their preflights (OPTIONS) are answered for the one method a path takes and Content-Type;
// any other preflight is refused with 403. No credentials are ever allowed.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/service.h"
#include "server/web_files.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace srv {

struct HttpOptions {
  std::string listen = "127.0.0.1";
  int port = 0;  // 0: the system picks one; port() tells which
  std::string cert_file, key_file;
  int threads = 16;
  size_t max_body = 16 * 1024;
  size_t max_target = 2048;  // bytes of the path and query
  size_t max_headers = 64;   // header lines
  size_t max_waiting = 512;  // connections waiting for a worker; beyond, 503
  int read_timeout_s = 5, write_timeout_s = 5;
  int keep_alive_s = 5, keep_alive_max = 100;
  int listen_backlog = 1024;  // new connections the system holds before the service takes them
  // A load balancer's address: from it alone, the caller's address for rate limits is the last
  // one its X-Forwarded-For names (anyone else could write that header).
  std::string trusted_proxy;
  std::string web_dir;                    // the browser build to serve; empty: none
  std::vector<std::string> cors_origins;  // "https://host[:port]" of pages on other origins
};

using LogSink = std::function<void(const std::string& line)>;

// Log lines to standard error, with the UTC time in front.
void log_to_stderr(const std::string& line);

// True for 127.0.0.0/8, ::1 and "localhost".
bool is_loopback(const std::string& address);

class HttpServer {
 public:
  HttpServer(Service& service, HttpOptions options, LogSink log = log_to_stderr);
  ~HttpServer();

  // Opens the listening socket; false with a reason when it cannot.
  bool bind(std::string& error);
  int port() const { return port_; }
  // Serves until stop; call after bind. stop may come from another thread at any time, even
  // before run has begun (run then returns at once).
  void run();
  void stop();

 private:
  class WorkerPool;
  void route();
  void serve_file(const httplib::Request& req, httplib::Response& res) const;
  // Answers an OPTIONS request (a browser's preflight).
  void preflight(const httplib::Request& req, httplib::Response& res) const;
  bool cors_allowed(const std::string& origin) const;

  Service& service_;
  HttpOptions opt_;
  LogSink log_;
  WebFiles web_;
  std::unique_ptr<httplib::Server> server_;
  std::atomic<size_t> waiting_{0};
  std::atomic<bool> started_{false}, stopping_{false}, finished_{false};
  int port_ = 0;
  int listen_socket_ = -1;
};

}  // namespace srv
