// SIGTERM and SIGINT close the application as its close button does: the scene is told first (the
// game saves there), then the loop ends with exit code 0. Each case is a real process of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/app/app.h"
#include "engine/core/node.h"

namespace {

// Writes one byte to a pipe when the close request reaches it.
class CloseWitness : public eng::Node {
 public:
  explicit CloseWitness(int fd) : fd_(fd) {}
  void notification(eng::Notification what) override {
    if (what == eng::Notification::CLOSE_REQUEST && write(fd_, "c", 1) != 1) _exit(3);
  }

 private:
  int fd_;
};

TEST(CloseSignal, TermAndIntCloseLikeTheCloseButtonAndExitZero) {
  for (int sig : {SIGTERM, SIGINT}) {
    int told[2], ready[2];
    ASSERT_EQ(pipe(told), 0);
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      eng::App app;
      eng::AppConfig cfg;
      cfg.headless = true;
      if (!app.open(cfg)) _exit(4);
      app.tree().root().add<CloseWitness>(told[1]);
      if (write(ready[1], "r", 1) != 1) _exit(5);
      // Unhandled, the signal would end the process with no exit code at all.
      while (!app.quitting()) {
        app.frame(1.0 / 60);
        usleep(1000);
      }
      _exit(app.exit_code());
    }
    close(told[1]);
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill(child, sig);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig << " killed it";
    EXPECT_EQ(WEXITSTATUS(status), 0) << sig;
    EXPECT_EQ(read(told[0], &c, 1), 1) << "the scene was not told of signal " << sig;
    close(told[0]);
    close(ready[0]);
  }
}

}  // namespace
