// Every file the game and the viewer read may be something other than a file: a pipe (with or
// without a writer), a device, a folder, a file that never ends. Each reader refuses it promptly
// with its usual failure instead of hanging or reading without end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "engine/audio/sound.h"
#include "engine/gfx/glb.h"
#include "engine/gfx/material.h"
#include "engine/gfx/texture.h"
#include "engine/io/files.h"
#include "engine/text/font.h"
#include "game/game.h"
#include "game/world_layout.h"
#include "tests/io/temp_dir.h"

namespace {

struct Reader {
  const char* name;
  const char* file_name;                          // the extension matters to some readers
  std::function<bool(const std::string&)> reads;  // true when it took the file as data
};

const Reader READERS[] = {
    {"profile", "tarvoline.cfg",
     [](const std::string& p) {
       game::Game g;
       g.save_path = p;
       g.load_save();
       return g.best_score != 0 || !g.sound_on;
     }},
    {"layout", "kitchen_layout.json",
     [](const std::string& p) { return game::read_kitchen_layout(p, nullptr).has_value(); }},
    {"font", "Rubik.ttf", [](const std::string& p) { return eng::Font::load(p) != nullptr; }},
    {"model", "cheese.glb",
     [](const std::string& p) {
       eng::clear_glb_cache();
       return eng::glb_loaded(p);
     }},
    {"sound", "click.ogg",
     [](const std::string& p) { return eng::Sound::decode_file(p) != nullptr; }},
    {"music", "menu_a.mp3",
     [](const std::string& p) { return eng::Sound::open_file(p) != nullptr; }},
    {"shader", "cheese.glsl",
     [](const std::string& p) { return !eng::ShaderMaterial(p).source().empty(); }},
    {"texture", "wood.png",
     [](const std::string& p) { return eng::Texture::from_file(p) != nullptr; }},
};

enum class Kind { PIPE, PIPE_WITH_WRITER, DEVICE, FOLDER, ENDLESS_FILE, LINK_TO_DEVICE };
struct Special {
  const char* what;
  Kind kind;
};
const Special SPECIALS[] = {
    {"a pipe nobody writes", Kind::PIPE},
    {"a pipe with a writer that never closes", Kind::PIPE_WITH_WRITER},
    {"a device that never ends", Kind::DEVICE},
    {"a folder", Kind::FOLDER},
    {"a file far larger than any data", Kind::ENDLESS_FILE},
    {"a link to a device", Kind::LINK_TO_DEVICE},
};

// Makes the special file at path; false when this system cannot.
bool make_special(Kind kind, const std::string& path) {
  switch (kind) {
    case Kind::PIPE:
    case Kind::PIPE_WITH_WRITER:
      return mkfifo(path.c_str(), 0600) == 0;
    case Kind::DEVICE:
      return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;  // as /dev/zero
    case Kind::FOLDER:
      return mkdir(path.c_str(), 0700) == 0;
    case Kind::ENDLESS_FILE: {
      int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
      bool ok = fd >= 0 && ftruncate(fd, off_t(1) << 40) == 0;  // sparse: takes no room
      if (fd >= 0) close(fd);
      return ok;
    }
    case Kind::LINK_TO_DEVICE:
      return symlink("/dev/zero", path.c_str()) == 0;
  }
  return false;
}

// Runs the reader in a child that is stopped after a few seconds: 0 refused, 1 took it, 2 hung.
int read_in_child(const Reader& r, const std::string& path, bool with_writer) {
  pid_t child = fork();
  if (child == 0) {
    // A writer that holds the pipe open and never writes: a blocking open or read would wait.
    if (with_writer) open(path.c_str(), O_RDWR | O_NONBLOCK);
    alarm(10);
    _exit(r.reads(path) ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return 2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SpecialFiles, EveryReaderRefusesWhatIsNotARegularFile) {
  for (const Special& s : SPECIALS) {
    for (const Reader& r : READERS) {
      test_io::TempDir dir;
      std::string path = dir.file(r.file_name);
      if (!make_special(s.kind, path)) {
        if (s.kind == Kind::DEVICE) continue;  // no right to make devices here
        FAIL() << "cannot make " << s.what;
      }
      int got = read_in_child(r, path, s.kind == Kind::PIPE_WITH_WRITER);
      EXPECT_EQ(got, 0) << r.name << " given " << s.what << (got == 2 ? ": it hung" : "");
    }
  }
}

TEST(SpecialFiles, ReadFileKeepsToItsBound) {
  test_io::TempDir dir;
  ASSERT_TRUE(eng::write_file_atomic(dir.file("ten"), "0123456789"));
  std::string why;
  EXPECT_EQ(eng::read_file(dir.file("ten"), 10), "0123456789");
  EXPECT_FALSE(eng::read_file(dir.file("ten"), 9, &why));
  EXPECT_EQ(why, "larger than 9 bytes");
  bool cut = false;
  EXPECT_EQ(eng::read_file_prefix(dir.file("ten"), 4, &cut), "0123");
  EXPECT_TRUE(cut);
  EXPECT_EQ(eng::check_data_file(dir.file("ten"), 9), "larger than 9 bytes");
  EXPECT_EQ(eng::check_data_file(dir.file("ten"), 10), "");
  EXPECT_EQ(eng::check_data_file(dir.path()), "a folder, not a file");
  EXPECT_EQ(eng::check_data_file("/dev/null"), "not a regular file");
}

}  // namespace
