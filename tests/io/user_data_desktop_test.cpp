/*
 * Checks which folder is chosen for user data from XDG_DATA_HOME and HOME, and which app names
 * give an empty path. Variables are changed through scoped objects, so each case starts from the
 * process's own environment.
 */
#include "engine/io/user_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // Copied at once, since the setenv below may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object, as a string literal does.
  const char* name_;
  // Empty when the variable was not set, which differs from set to an empty text.
  std::optional<std::string> old_;
};

TEST(UserData, FolderFromTheEnvironment) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* want;
  };
  const Case cases[] = {
      {"/data/me", "/home/me", "/data/me/tarvoline"},
      {nullptr, "/home/me", "/home/me/.local/share/tarvoline"},
      {"", "/home/me/", "/home/me/.local/share/tarvoline"},
      {"relative/dir", "/home/me", "/home/me/.local/share/tarvoline"},  // relative is ignored
  };
  for (const Case& c : cases) {
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(eng::user_data_dir("tarvoline"), c.want) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(UserData, AppNameMustBeAPlainFolderName) {
  EnvVar xdg("XDG_DATA_HOME", "/data/me");
  for (const char* bad : {"", ".", "..", "a/b", "../escape", "/abs"})
    EXPECT_EQ(eng::user_data_dir(bad), "") << bad;
  EXPECT_EQ(eng::user_data_dir(".hidden"), "/data/me/.hidden");
}

}  // namespace
