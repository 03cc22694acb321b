#pragma once
// The score service in this process, on a loopback port of its own, over a store made by a
// back-end under test, with a clock the test moves. The conformance suite runs against it; a
// new store back-end joins the suite by adding one Backend (see conformance_sqlite.cpp).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server/clock.h"
#include "server/http_server.h"
#include "server/keys.h"
#include "server/periods.h"
#include "server/ranks.h"
#include "server/service.h"
#include "server/storage.h"

namespace srvtest {

// A TCP connection to 127.0.0.1:port, or -1.
inline int connect_loopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

using json = nlohmann::json;

struct Backend {
  std::string name;
  // A store kept in dir, a folder of the test's own; called again with the same dir it opens
  // what was stored before (a restart).
  std::function<std::unique_ptr<srv::Storage>(const std::string& dir)> storage;
  std::function<std::unique_ptr<srv::RankIndex>()> ranks;
  // Every byte the store keeps, to look for keys kept in the clear.
  std::function<std::string(const std::string& dir)> stored_bytes;
  // Instead of ranks: an index that needs the store and the service's clock (a shared one
  // rebuilds itself from the store).
  std::function<std::unique_ptr<srv::RankIndex>(srv::Storage&, const srv::Clock&)> shared_ranks =
      nullptr;
};

// gtest prints a parameter by its name rather than its bytes.
inline void PrintTo(const Backend& b, std::ostream* os) {
  *os << b.name;
}

inline std::string temp_dir(const std::string& tag) {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / ("tarvoline-" + tag + "-XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  return made ? std::string(made) : std::string();
}

struct Answer {
  int status = 0;  // 0: no answer
  json body;
  std::string retry_after;
};

class Harness {
 public:
  Harness(const Backend& backend, srv::ServiceOptions options = {}, srv::HttpOptions http = {})
      : backend_(backend), options_(options), http_options_(http) {
    dir_ = temp_dir("server");
    clock_.set(srv::utc_ms(2026, 12, 30, 12));
    start();
  }
  ~Harness() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void start() {
    storage_ = backend_.storage(dir_);
    ASSERT_TRUE(storage_);
    std::string error;
    ASSERT_TRUE(storage_->open(error)) << error;
    ranks_ = backend_.shared_ranks ? backend_.shared_ranks(*storage_, clock_) : backend_.ranks();
    ASSERT_TRUE(ranks_);
    service_ = std::make_unique<srv::Service>(*storage_, *ranks_, clock_, options_);
    ASSERT_TRUE(service_->start(error)) << error;
    http_ =
        std::make_unique<srv::HttpServer>(*service_, http_options_, [this](const std::string& l) {
          std::lock_guard lock(log_mutex_);
          log_.push_back(l);
        });
    ASSERT_TRUE(http_->bind(error)) << error;
    thread_ = std::thread([this] { http_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", http_->port());
    client_->set_connection_timeout(5, 0);
    client_->set_read_timeout(15, 0);
  }

  void stop() {
    client_.reset();
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
    if (service_) service_->stop();
    service_.reset();
    ranks_.reset();
    storage_.reset();
  }

  void restart() {
    stop();
    start();
  }

  Answer post(const std::string& path, const json& body) {
    return answer(client_->Post(path.c_str(), body.dump(), "application/json"));
  }
  Answer post_raw(const std::string& path, const std::string& body) {
    return answer(client_->Post(path.c_str(), body, "application/json"));
  }
  Answer get(const std::string& target) { return answer(client_->Get(target.c_str())); }
  Answer top(const std::string& period, const std::string& key) {
    return get("/top?period=" + period + "&key=" + httplib::detail::encode_query_param(key));
  }

  // A new player; returns its key (the name as given back lands in name).
  std::string new_player(const std::string& wanted = "", std::string* name = nullptr) {
    const Answer a =
        post("/hello",
             {{"key", ""}, {"name", wanted}, {"lang", "en"}, {"os", "Linux"}, {"version", "test"}});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body.value("ok", false), true) << a.body.dump();
    if (name) *name = a.body.value("name", "");
    return a.body.value("key", "");
  }

  std::vector<std::string> log() {
    std::lock_guard lock(log_mutex_);
    return log_;
  }

  srv::ManualClock& clock() { return clock_; }
  srv::Service& service() { return *service_; }
  srv::Storage& storage() { return *storage_; }
  const std::string& dir() const { return dir_; }
  int port() const { return http_->port(); }
  const Backend& backend() const { return backend_; }

 private:
  static Answer answer(const httplib::Result& res) {
    Answer a;
    if (!res) return a;
    a.status = res->status;
    a.body = json::parse(res->body, nullptr, false);
    a.retry_after = res->get_header_value("Retry-After");
    return a;
  }

  Backend backend_;
  srv::ServiceOptions options_;
  srv::HttpOptions http_options_;
  std::string dir_;
  srv::ManualClock clock_;
  std::unique_ptr<srv::Storage> storage_;
  std::unique_ptr<srv::RankIndex> ranks_;
  std::unique_ptr<srv::Service> service_;
  std::unique_ptr<srv::HttpServer> http_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

// Options for the suite: rate limits out of the way unless a test sets its own.
inline srv::ServiceOptions open_limits() {
  srv::ServiceOptions o;
  o.address_rate = o.key_rate = o.new_player_rate = 1e6;
  o.address_burst = o.key_burst = o.new_player_burst = 1e6;
  o.ach_stats_ttl_ms = 0;
  o.platform_stats_ttl_ms = 0;
  return o;
}

class Conformance : public ::testing::TestWithParam<Backend> {};

inline std::string backend_name(const ::testing::TestParamInfo<Backend>& param_info) {
  return param_info.param.name;
}

}  // namespace srvtest
