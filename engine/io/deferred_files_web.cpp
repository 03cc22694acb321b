// The browser's deferred files. The build writes a list, one "URL PATH" pair a line, into the
// package as MANIFEST; the downloads go one at a time (the first listed arrives first and never
// shares the line with the rest), through emscripten's fetch, so the browser's HTTP cache serves
// a file it already holds. A file arrives whole: it is written in one go from the fetch's
// callback, between frames, so no reader ever sees part of it.
#include <emscripten/fetch.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/io/deferred_files.h"

namespace eng {
namespace {

constexpr const char* MANIFEST = "/deferred_files.txt";

struct Deferred {
  std::string url;
  std::string path;  // normalised: relative, no "./"
  bool ended = false;
};

struct DeferredFiles {
  bool read = false;
  bool started = false;
  std::vector<Deferred> files;
  size_t next = 0;  // the next file to download
};
DeferredFiles deferred;

std::string normalised(const std::string& path) {
  size_t start = 0;
  while (true) {
    if (path.compare(start, 2, "./") == 0)
      start += 2;
    else if (path.compare(start, 1, "/") == 0)
      start += 1;
    else
      break;
  }
  return path.substr(start);
}

DeferredFiles& files() {
  if (deferred.read) return deferred;
  deferred.read = true;
  std::ifstream in(MANIFEST);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Deferred d;
    if (fields >> d.url >> d.path) {
      d.path = normalised(d.path);
      if (!d.path.empty()) deferred.files.push_back(std::move(d));
    }
  }
  return deferred;
}

// Writes the reply where the program reads it; a partial write leaves no file.
bool store(const std::string& path, const char* data, size_t size) {
  std::error_code ec;
  std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

void download_next();

void on_end(emscripten_fetch_t* fetch) {
  Deferred& d = deferred.files[size_t(reinterpret_cast<uintptr_t>(fetch->userData))];
  bool ok = fetch->status >= 200 && fetch->status < 300 &&
            store(d.path, fetch->data, size_t(fetch->numBytes));
  if (!ok)
    std::fprintf(stderr, "deferred file %s: download failed (HTTP %d)\n", d.url.c_str(),
                 int(fetch->status));
  d.ended = true;
  emscripten_fetch_close(fetch);
  download_next();
}

void download_next() {
  if (deferred.next >= deferred.files.size()) return;
  size_t index = deferred.next++;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
  attr.userData = reinterpret_cast<void*>(uintptr_t(index));
  attr.onsuccess = on_end;
  attr.onerror = on_end;
  emscripten_fetch(&attr, deferred.files[index].url.c_str());
}

}  // namespace

void start_deferred_files() {
  DeferredFiles& all = files();
  if (all.started) return;
  all.started = true;
  download_next();
}

bool file_pending(const std::string& path) {
  std::string wanted = normalised(path);
  for (const Deferred& d : files().files)
    if (d.path == wanted) return !d.ended;
  return false;
}

std::vector<std::string> deferred_names_in(const std::string& folder) {
  std::string prefix = normalised(folder);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  prefix += "/";
  std::vector<std::string> names;
  for (const Deferred& d : files().files) {
    if (d.path.compare(0, prefix.size(), prefix) != 0) continue;
    std::string name = d.path.substr(prefix.size());
    if (!name.empty() && name.find('/') == std::string::npos) names.push_back(name);
  }
  return names;
}

}  // namespace eng
