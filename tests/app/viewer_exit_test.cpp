// The viewer's exit code tells a script whether it did its job: 1 when the model cannot load or a
// shot cannot be written, 0 when every shot was saved.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/io/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The viewer is built next to the tests folder.
fs::path viewer_path() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path().parent_path() / "viewer";
}

int run_viewer(const std::string& args) {
  std::string cmd = viewer_path().string() + " " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ViewerExit, FailsWhenItsModelCannotLoad) {
  if (!fs::exists(viewer_path())) GTEST_SKIP() << "no viewer built";
  test_io::TempDir dir;
  EXPECT_EQ(run_viewer(dir.file("no_such.glb")), 1);
  std::string fifo = dir.file("pipe.glb");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(run_viewer(fifo), 1);  // refused at once, not waited on
}

TEST(ViewerExit, FailsWhenAShotCannotBeWrittenAndSucceedsWhenAllAre) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (!fs::exists(viewer_path())) GTEST_SKIP() << "no viewer built";
  test_io::TempDir dir;
  ASSERT_EQ(run_viewer("--scene=hud-menu --size=320x180 --shot=" + dir.file("shots")), 0);
  EXPECT_TRUE(fs::exists(dir.file("shots/01_menu.png")));
  // A file where the shots' folder should be.
  ASSERT_EQ(std::system(("touch " + dir.file("taken")).c_str()), 0);
  EXPECT_EQ(run_viewer("--scene=hud-menu --size=320x180 --shot=" + dir.file("taken/shots")), 1);
}

}  // namespace
