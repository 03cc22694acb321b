#pragma once
// The real tarvoline-server as a child process on a loopback port it picks itself: started with
// the options given, its port read from its "listening on" line, stopped (or killed) by its
// process id.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace srvtest {

class ServerProcess {
 public:
  ~ServerProcess() { kill_now(); }

  // The processors the program may run on (all when empty), for measured runs.
  std::vector<int> cpus;

  // Starts the program and waits (up to 60 s: a large board is rebuilt first) for its port. False
  // when it did not come up.
  bool start(const std::vector<std::string>& options, std::string& error) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
      error = "pipe";
      return false;
    }
    std::vector<std::string> args = {TARVOLINE_SERVER_BIN, "--port=0", "--listen=127.0.0.1"};
    args.insert(args.end(), options.begin(), options.end());
    // Everything the child needs is made before the fork: it only calls the system from then on.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    const bool quiet = !std::getenv("TARVOLINE_SOAK_VERBOSE");
    pid_ = fork();
    if (pid_ == 0) {
      if (!cpus.empty()) sched_setaffinity(0, sizeof set, &set);
      dup2(out[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0 && quiet) dup2(null, STDERR_FILENO);
      close(out[0]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    if (pid_ < 0) {
      close(out[0]);
      error = "fork";
      return false;
    }
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[128];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) {
      error = "no port line: " + line;
      kill_now();
      return false;
    }
    port_ = std::atoi(line.c_str() + prefix.size());
    return port_ > 0;
  }

  // kill -9: no chance to finish anything.
  void kill_now() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // SIGTERM, and the exit status once it has gone.
  int stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace srvtest
