// The browser keeps the per-user folder in localStorage. The folder lives in the in-memory file
// system; each file in it named "<app>.*" mirrors the storage key of the same name. The keys are
// copied in when the folder is first asked for; the file system's rename is wrapped so that every
// file renamed into place there (how write_file_atomic finishes) is stored with one synchronous
// setItem of its whole text: a save is complete when the write returns, even in a closing tab's
// pagehide. Storage that is disabled, full or throwing loses the save silently (a console
// warning): the defaults load next time, play goes on.
#include <emscripten.h>

#include "engine/io/user_data.h"

namespace eng {
namespace {

// clang-format off
EM_JS(void, mirror_local_storage, (const char* dir_c, const char* prefix_c), {
  var dir = UTF8ToString(dir_c);
  var prefix = UTF8ToString(prefix_c);
  try { FS.mkdirTree(dir); } catch (e) {}
  var storage = null;
  try { storage = window.localStorage; } catch (e) {}
  if (!storage) return;
  try {
    for (var i = 0; i < storage.length; ++i) {
      var key = storage.key(i);
      if (key && key.indexOf(prefix) === 0 && key.indexOf('/') < 0)
        FS.writeFile(dir + '/' + key, storage.getItem(key));
    }
  } catch (e) { console.warn('user data: cannot read the browser storage: ' + e); }
  var mirrored = function(path) {
    var slash = path.lastIndexOf('/');
    if (path.slice(0, slash) !== dir) return null;
    var name = path.slice(slash + 1);
    return name.indexOf(prefix) === 0 ? name : null;
  };
  var rename = FS.rename;
  FS.rename = function(from, to) {
    rename(from, to);
    var key = mirrored(to);
    if (!key) return;
    try { storage.setItem(key, FS.readFile(to, {encoding: 'utf8'})); }
    catch (e) { console.warn('user data: cannot store ' + key + ': ' + e); }
  };
});
// clang-format on

bool plain_name(std::string_view app) {
  return !app.empty() && app != "." && app != ".." && app.find('/') == std::string_view::npos;
}

}  // namespace

std::string user_data_dir(std::string_view app) {
  if (!plain_name(app)) return {};
  std::string dir = "/user-data/" + std::string(app);
  static std::string mirrored;
  if (mirrored != dir) {
    mirror_local_storage(dir.c_str(), (std::string(app) + ".").c_str());
    mirrored = dir;
  }
  return dir;
}

}  // namespace eng
