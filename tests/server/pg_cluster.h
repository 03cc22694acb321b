#pragma once
// A PostgreSQL and a Redis of the test's own: a fresh cluster (initdb) in a temporary folder
// and a redis-server, each on a free loopback port, each with a password made for the run,
// each started and stopped by its process id. PostgreSQL will not run as root, so as root
// both the cluster's folder and the server belong to the user "nobody".
//
// When a binary is missing the tests skip, except under CI=true, where they fail: CI must
// run them.
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <hiredis/hiredis.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "server/keys.h"

namespace srvtest {

// A new folder of our own under the system's temporary folder.
inline std::string make_temp_dir(const std::string& tag) {
  std::string tmpl =
      (std::filesystem::temp_directory_path() / ("tarvoline-" + tag + "-XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  return made ? std::string(made) : std::string();
}

inline int free_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

// The newest PostgreSQL server programs installed, or "" when there are none.
inline std::string postgres_bin_dir() {
  namespace fs = std::filesystem;
  std::string best;
  std::error_code ec;
  for (const auto& d : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string bin = (d.path() / "bin").string();
    if (fs::exists(bin + "/postgres") && fs::exists(bin + "/initdb") && bin > best) best = bin;
  }
  return best;
}

inline std::string redis_bin() {
  for (const char* p : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
    if (std::filesystem::exists(p)) return p;
  return "";
}

inline bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// Starts a program; as root it runs as nobody when as_nobody is set. Its output goes to log;
// it gets death_signal when the thread that started it ends.
inline pid_t spawn(const std::vector<std::string>& args, bool as_nobody, const std::string& log,
                   int death_signal) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) {
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
  }
  if (as_nobody && geteuid() == 0) {
    const gid_t g = 65534;
    if (setgroups(1, &g) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
  }
  // A test program that dies (a time-out, a crash) takes its servers with it. Set after the
  // change of user, which clears it.
  prctl(PR_SET_PDEATHSIG, death_signal);
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

inline int wait_exit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PgCluster {
 public:
  // False (with why) when the programs are missing or the server did not come up.
  bool start(std::string& why) {
    bin_ = postgres_bin_dir();
    if (bin_.empty()) {
      why = "no PostgreSQL server programs under /usr/lib/postgresql";
      return false;
    }
    dir_ = make_temp_dir("pg");
    data_ = dir_ + "/data";
    password_ = srv::random_token(18);
    {
      std::ofstream pw(dir_ + "/pw");
      pw << password_ << "\n";
    }
    std::filesystem::create_directory(data_);
    if (geteuid() == 0) {
      // Every system lets other users pass through "/"; a sandbox made by mktemp -d may not,
      // and then nobody cannot even load the server's libraries. Give it the search bit only.
      struct stat root {};
      if (stat("/", &root) == 0 && !(root.st_mode & S_IXOTH)) chmod("/", root.st_mode | S_IXOTH);
      chown(dir_.c_str(), 65534, 65534);
      chown(data_.c_str(), 65534, 65534);
      chown((dir_ + "/pw").c_str(), 65534, 65534);
    }
    chmod(data_.c_str(), 0700);
    const pid_t init =
        spawn({bin_ + "/initdb", "-D", data_, "-U", "tarvoline", "-A", "scram-sha-256",
               "--pwfile=" + dir_ + "/pw", "-E", "UTF8", "--no-sync", "--no-instructions"},
              true, dir_ + "/initdb.log", SIGKILL);
    const int status = wait_exit(init);
    std::filesystem::remove(dir_ + "/pw");
    if (status != 0) {
      why = "initdb failed (see " + dir_ + "/initdb.log)";
      return false;
    }
    port_ = free_port();
    return run(why);
  }

  // Starts the server on the cluster made by start (again after stop).
  bool run(std::string& why) {
    pid_ = spawn({bin_ + "/postgres", "-D", data_, "-p", std::to_string(port_), "-c",
                  "listen_addresses=127.0.0.1", "-c", "unix_socket_directories=", "-c",
                  "max_connections=200", "-c", "synchronous_commit=on", "-c", "fsync=on"},
                 true, dir_ + "/postgres.log", SIGQUIT);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (PQping(url("postgres").c_str()) == PQPING_OK) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why = "postgres did not answer (see " + dir_ + "/postgres.log)";
    return false;
  }

  // A fast shutdown by process id: connections are cut, what was committed stays.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);
    wait_exit(pid_);
    pid_ = -1;
  }

  ~PgCluster() {
    stop();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  const std::string& password() const { return password_; }

  // Without the password, which comes from PGPASSWORD (set by shared_services) as a deployment
  // gives it from a file: command lines are visible to every user.
  std::string url(const std::string& db) const {
    return "postgresql://tarvoline@127.0.0.1:" + std::to_string(port_) + "/" + db;
  }

  // Makes a database of that name (letters, digits and _ only) when it is missing.
  bool create_database(const std::string& name) {
    PGconn* c = PQconnectdb(url("postgres").c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
      char* ident = PQescapeIdentifier(c, name.c_str(), name.size());
      PGresult* r = PQexec(c, ("CREATE DATABASE " + std::string(ident)).c_str());
      // 42P04: it exists already.
      const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
      ok = PQresultStatus(r) == PGRES_COMMAND_OK || (state && std::string(state) == "42P04");
      PQclear(r);
      PQfreemem(ident);
    }
    PQfinish(c);
    return ok;
  }

  // Every byte of the cluster's files, to look for secrets kept in the clear.
  std::string stored_bytes() const {
    std::string all;
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(data_, ec)) {
      if (!f.is_regular_file()) continue;
      std::ifstream in(f.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  }

  const std::string& log_dir() const { return dir_; }

 private:
  std::string bin_, dir_, data_, password_;
  int port_ = 0;
  pid_t pid_ = -1;
};

class RedisServer {
 public:
  bool start(std::string& why) {
    bin_ = redis_bin();
    if (bin_.empty()) {
      why = "no redis-server";
      return false;
    }
    dir_ = make_temp_dir("redis");
    password_ = srv::random_token(18);
    port_ = free_port();
    // The password in a file of its own rather than on the command line.
    std::ofstream conf(dir_ + "/redis.conf");
    conf << "requirepass " << password_ << "\n";
    conf.close();
    chmod((dir_ + "/redis.conf").c_str(), 0600);
    return run(why);
  }

  // Starts it (again after kill_now): empty, as a cache without persistence comes back.
  bool run(std::string& why) {
    pid_ =
        spawn({bin_, dir_ + "/redis.conf", "--port", std::to_string(port_), "--bind", "127.0.0.1",
               "--save", "", "--appendonly", "no", "--dir", dir_, "--daemonize", "no"},
              false, dir_ + "/redis.log", SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      const timeval tv{1, 0};
      redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, tv);
      bool up = false;
      if (c && !c->err) {
        auto* r = static_cast<redisReply*>(redisCommand(c, "AUTH %s", password_.c_str()));
        up = r && r->type != REDIS_REPLY_ERROR;
        if (r) freeReplyObject(r);
      }
      if (c) redisFree(c);
      if (up) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why = "redis-server did not answer (see " + dir_ + "/redis.log)";
    return false;
  }

  // Stops and resumes it without losing what it holds: out of reach, not gone.
  void pause() {
    if (pid_ > 0) kill(pid_, SIGSTOP);
  }
  void resume() {
    if (pid_ > 0) kill(pid_, SIGCONT);
  }

  // kill -9: everything it held is gone.
  void kill_now() {
    resume();
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    wait_exit(pid_);
    pid_ = -1;
  }

  ~RedisServer() {
    kill_now();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  const std::string& password() const { return password_; }

  // Without the password: the service takes it from TARVOLINE_REDIS_PASSWORD.
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

 private:
  std::string bin_, dir_, password_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// Both, once for the whole test program.
struct SharedServices {
  PgCluster pg;
  RedisServer redis;
  bool up = false;
  std::string why;
};

// Stopped by their process ids when the test program exits.
inline SharedServices& shared_services() {
  static SharedServices s;
  static const bool started = [] {
    s.up = s.pg.start(s.why) && s.redis.start(s.why);
    // Every client here, and the service processes the tests start, read them from there.
    setenv("PGPASSWORD", s.pg.password().c_str(), 1);
    setenv("TARVOLINE_REDIS_PASSWORD", s.redis.password().c_str(), 1);
    return true;
  }();
  (void)started;
  return s;
}

// Skips the test when the services cannot run here, fails it in CI.
#define REQUIRE_SHARED_SERVICES()                                         \
  do {                                                                    \
    if (!::srvtest::shared_services().up) {                               \
      if (::srvtest::in_ci()) FAIL() << ::srvtest::shared_services().why; \
      GTEST_SKIP() << ::srvtest::shared_services().why;                   \
    }                                                                     \
  } while (0)

}  // namespace srvtest
