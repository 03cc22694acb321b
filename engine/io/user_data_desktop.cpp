/*
 * Builds the folder path from the environment, trying XDG_DATA_HOME, then HOME, then the password
 * database, once the app name has passed its check.
 */
#include "engine/io/user_data.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>

namespace eng {
namespace {

std::string home_dir() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buf[4096];
  // found->pw_dir points into buf, so the return copies it into a string before buf goes away.
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

bool plain_name(std::string_view app) {
  return !app.empty() && app != "." && app != ".." && app.find('/') == std::string_view::npos;
}

}  // namespace

std::string user_data_dir(std::string_view app) {
  if (!plain_name(app)) return {};
  // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + std::string(app);
  std::string home = home_dir();
  if (home.empty()) return {};
  // With HOME as "/", this gives "/.local/share/" rather than a doubled slash.
  if (home.back() != '/') home += '/';
  return home + ".local/share/" + std::string(app);
}

}  // namespace eng
