#include "engine/io/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tests/io/temp_dir.h"

namespace {

using eng::WriteStep;

TEST(Files, ParentDir) {
  struct Case {
    const char* path;
    const char* parent;
  };
  const Case cases[] = {
      {"a/b/c.txt", "a/b"}, {"/a/b", "/a"}, {"/a", "/"}, {"c.txt", "."},
      {"a//b", "a"},        {"a/b/", "a"},  {"/", "/"},  {"", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::parent_dir(c.path), c.parent) << c.path;
}

TEST(Files, ReadMissingOrFolderIsEmpty) {
  test_io::TempDir dir;
  EXPECT_FALSE(eng::read_file(dir.file("nope")));
  EXPECT_FALSE(eng::read_file(dir.path()));
  EXPECT_FALSE(eng::file_exists(dir.file("nope")));
  EXPECT_TRUE(eng::file_exists(dir.path()));
}

TEST(Files, MakeDirsCreatesParentsAndRefusesAFile) {
  test_io::TempDir dir;
  EXPECT_TRUE(eng::make_dirs(dir.file("a/b/c")));
  EXPECT_TRUE(eng::make_dirs(dir.file("a/b/c")));  // already there
  ASSERT_TRUE(eng::write_file_atomic(dir.file("plain"), "x"));
  EXPECT_FALSE(eng::make_dirs(dir.file("plain")));
  EXPECT_FALSE(eng::make_dirs(dir.file("plain/under")));
}

TEST(Files, AtomicWriteCreatesReplacesAndKeepsItPrivate) {
  test_io::TempDir dir;
  std::string path = dir.file("sub/profile.cfg");
  ASSERT_TRUE(eng::write_file_atomic(path, "first"));
  EXPECT_EQ(eng::read_file(path), "first");
  ASSERT_TRUE(eng::write_file_atomic(path, ""));
  EXPECT_EQ(eng::read_file(path), "");
  std::string big(1 << 20, 'z');
  ASSERT_TRUE(eng::write_file_atomic(path, big));
  EXPECT_EQ(eng::read_file(path), big);

  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Only the file itself is left in its folder: no temporary files.
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(dir.file("sub")))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"profile.cfg"});

  EXPECT_FALSE(eng::write_file_atomic(dir.file("sub/"), "x"));
  EXPECT_FALSE(eng::write_file_atomic("", "x"));
}

// A save that fails at any step leaves the old file whole and no temporary file behind.
TEST(Files, AtomicWriteInterruptedAtEveryStepKeepsTheOldFile) {
  test_io::TempDir dir;
  std::string path = dir.file("profile.cfg");
  ASSERT_TRUE(eng::write_file_atomic(path, "old contents\n"));
  for (WriteStep step : {WriteStep::CREATE, WriteStep::WRITE, WriteStep::SYNC, WriteStep::CLOSE,
                         WriteStep::RENAME}) {
    eng::fail_atomic_writes_at(step);
    EXPECT_FALSE(eng::write_file_atomic(path, "new contents that are longer\n")) << int(step);
    eng::fail_atomic_writes_at(WriteStep::NONE);
    EXPECT_EQ(eng::read_file(path), "old contents\n") << int(step);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"profile.cfg"}) << int(step);
  }
  // A first save that fails leaves no file at all rather than an empty one.
  eng::fail_atomic_writes_at(WriteStep::RENAME);
  EXPECT_FALSE(eng::write_file_atomic(dir.file("fresh.cfg"), "data"));
  eng::fail_atomic_writes_at(WriteStep::NONE);
  EXPECT_FALSE(eng::file_exists(dir.file("fresh.cfg")));
}

// A folder that cannot be flushed after the rename fails the save: the new file is there but may
// not survive a power cut, so the caller must not take it as saved.
TEST(Files, AFailedFolderFlushIsAFailedSave) {
  test_io::TempDir dir;
  std::string path = dir.file("profile.cfg");
  eng::fail_atomic_writes_at(WriteStep::SYNC_DIR);
  std::string why;
  EXPECT_FALSE(eng::write_file_atomic(path, "data", eng::FileAccess::OWNER, &why));
  eng::fail_atomic_writes_at(WriteStep::NONE);
  EXPECT_EQ(why, std::strerror(EIO));  // the C library's own words ("I/O error" in the browser's)
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"profile.cfg"});
}

// Each failure leaves its cause in errno and *why, so a caller can tell the player what it is.
TEST(Files, AFailedWriteSaysWhy) {
  test_io::TempDir dir;
  ASSERT_TRUE(eng::write_file_atomic(dir.file("plain"), "x"));
  std::string why;
  EXPECT_FALSE(
      eng::write_file_atomic(dir.file("plain/profile.cfg"), "data", eng::FileAccess::OWNER, &why));
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_NE(why.find("is a file, not a folder"), std::string::npos) << why;
  eng::fail_atomic_writes_at(WriteStep::WRITE);
  EXPECT_FALSE(eng::write_file_atomic(dir.file("full.cfg"), "data", eng::FileAccess::OWNER, &why));
  eng::fail_atomic_writes_at(WriteStep::NONE);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(why, "No space left on device");
}

// Copies kept aside are the file as it stood, the newest last, and no more than asked.
TEST(Files, CopiesKeptAsideAreFewAndWhole) {
  test_io::TempDir dir;
  std::string path = dir.file("p.cfg");
  std::vector<std::string> copies;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(eng::write_file_atomic(path, "version " + std::to_string(i)));
    copies.push_back(eng::keep_copy_aside(path, "damaged", 2));
    ASSERT_FALSE(copies.back().empty());
  }
  std::vector<std::string> left = dir.entries();
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 3u);  // the file and two copies
  EXPECT_EQ(eng::read_file(copies[3]), "version 3");
  EXPECT_EQ(eng::read_file(copies[4]), "version 4");
  EXPECT_FALSE(eng::file_exists(copies[2]));
}

TEST(Files, AtomicWriteFailsWhereNoFolderCanBeMade) {
  test_io::TempDir dir;
  ASSERT_TRUE(eng::write_file_atomic(dir.file("plain"), "x"));
  EXPECT_FALSE(eng::write_file_atomic(dir.file("plain/profile.cfg"), "data"));
}

}  // namespace
