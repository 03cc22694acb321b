#include "engine/io/file_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/io/temp_dir.h"

namespace {

// Tries the lock from a process of its own: 0 taken, 1 held elsewhere, 2 another failure.
int try_in_child(const std::string& path) {
  pid_t child = fork();
  if (child == 0) {
    eng::FileLock lock;
    bool elsewhere = false;
    _exit(lock.acquire(path, &elsewhere) ? 0 : elsewhere ? 1 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One holder at a time; the lock goes with its holder however it ends, even killed outright.
TEST(FileLock, OneHolderAtATimeAndNoneAfterItDies) {
#ifdef __EMSCRIPTEN__
  // A browser page is one process with a file system of its own: there is no other process to
  // hold the lock, and fork() does not exist there.
  GTEST_SKIP() << "no second process in the browser";
#endif
  test_io::TempDir dir;
  std::string path = dir.file("sub/.p.lock");
  {
    eng::FileLock lock;
    ASSERT_TRUE(lock.acquire(path));
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(try_in_child(path), 1);
  }
  EXPECT_EQ(try_in_child(path), 0);

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    eng::FileLock lock;
    if (!lock.acquire(path) || write(ready[1], "x", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(try_in_child(path), 1);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(try_in_child(path), 0);
  close(ready[0]);
  close(ready[1]);
}

TEST(FileLock, AFolderThatCannotBeMadeSaysWhy) {
  test_io::TempDir dir;
  eng::FileLock taken;
  ASSERT_TRUE(taken.acquire(dir.file("plain")));  // a file where the folder should be
  eng::FileLock lock;
  bool elsewhere = true;
  std::string why;
  EXPECT_FALSE(lock.acquire(dir.file("plain/.p.lock"), &elsewhere, &why));
  EXPECT_FALSE(elsewhere);
  EXPECT_NE(why, "");
}

}  // namespace
