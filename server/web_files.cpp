/*
 * Turns a decoded request path and the caller's Accept-Encoding into a description of one regular
 * file below a single folder, without opening that file. open must succeed first: it stores the
 * folder's real path, and while that is empty every lookup comes back not found. find checks the
 * plain file through inside, then tries its compressed siblings through the same check in the
 * order accepted_encodings gives. inside fills in path, size, identity and a bare tag; find adds
 * the type, the caching rule and the finished etag.
 */
#include "server/web_files.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace srv {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trim(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  // A blank string has no first character to keep, and substr from npos would throw.
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

// The q of one Accept-Encoding element's parameters (";q=0.5"); 1 when absent, 0 when unreadable.
double quality(std::string_view params) {
  size_t at = 0;
  while (at < params.size()) {
    size_t next = params.find(';', at);
    if (next == std::string_view::npos) next = params.size();
    const std::string p = lower(trim(params.substr(at, next - at)));
    // Other parameters are skipped, so "level=1;q=0.5" gives 0.5. Out of range or with trailing
    // text, as in "q=1.5" or "q=0.5x", it counts as 0, a refusal.
    if (p.rfind("q=", 0) == 0) {
      char* end = nullptr;
      const double q = std::strtod(p.c_str() + 2, &end);
      return end && *end == '\0' && q >= 0 && q <= 1 ? q : 0;
    }
    at = next + 1;
  }
  return 1;
}

// Every part between slashes is a plain name: no dot first, not empty, no NUL or backslash.
bool plain_relative_path(const std::string& relative) {
  size_t at = 0;
  // The <= makes one more pass after a trailing slash: for "a/" at reaches 2, the size, and the
  // empty part there is refused. An empty path is refused the same way.
  while (at <= relative.size()) {
    size_t next = relative.find('/', at);
    if (next == std::string::npos) next = relative.size();
    const std::string_view part(relative.data() + at, next - at);
    if (part.empty() || part.front() == '.') return false;
    for (char c : part)
      if (c == '\0' || c == '\\') return false;
    at = next + 1;
  }
  return true;
}

// The build's own files change together and are checked every time (their names carry no
// version); pictures, sounds and fonts on their own may be kept for an hour.
std::string cache_control_for(const std::string& type) {
  if (type.rfind("image/", 0) == 0 || type.rfind("audio/", 0) == 0 || type.rfind("font/", 0) == 0)
    return "public, max-age=3600";
  return "no-cache";
}

}  // namespace

std::string content_type_for(const std::string& file_name) {
  struct Type {
    const char* extension;
    const char* type;
  };
  static const Type TYPES[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".ogg", "audio/ogg"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".woff2", "font/woff2"},
      {".glb", "model/gltf-binary"},
  };
  const size_t dot = file_name.rfind('.');
  const size_t slash = file_name.rfind('/');
  // A dot before the last slash belongs to a folder: "v1.2/readme" has no extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    const std::string ext = lower(std::string_view(file_name).substr(dot));
    for (const Type& t : TYPES)
      if (ext == t.extension) return t.type;
  }
  return "application/octet-stream";
}

std::vector<std::string> accepted_encodings(const std::string& accept_encoding) {
  double br = -1, gzip = -1, any = -1;  // -1: not named
  size_t at = 0;
  while (at < accept_encoding.size()) {
    size_t next = accept_encoding.find(',', at);
    if (next == std::string::npos) next = accept_encoding.size();
    const std::string_view element(accept_encoding.data() + at, next - at);
    const size_t semi = element.find(';');
    const std::string coding = lower(trim(element.substr(0, semi)));
    const double q = semi == std::string_view::npos ? 1 : quality(element.substr(semi + 1));
    if (coding == "br") br = q;
    if (coding == "gzip" || coding == "x-gzip") gzip = q;
    if (coding == "*") any = q;
    at = next + 1;
  }
  // Unnamed (-1) and refused (0) stay apart so that "*" fills in just the former: "gzip;q=0, *"
  // leaves gzip at 0, sets br to 1 and yields br alone.
  if (br < 0) br = any;
  if (gzip < 0) gzip = any;
  std::vector<std::string> out;
  // brotli is the smaller of the two: first when the caller likes both as much.
  if (br > 0 && br >= gzip) out.push_back("br");
  if (gzip > 0) out.push_back("gzip");
  if (br > 0 && br < gzip) out.push_back("br");
  return out;
}

bool WebFiles::open(const std::string& dir, std::string& error) {
  char real[PATH_MAX];
  struct stat st {};
  if (dir.empty() || !realpath(dir.c_str(), real) || stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "the web folder " + dir + " is not a folder";
    return false;
  }
  root_ = real;
  // inside expects a slash right after root_, which no path below "/" has.
  if (root_ == "/") {
    error = "the web folder cannot be the file system's root";
    root_.clear();
    return false;
  }
  return true;
}

bool WebFiles::inside(const std::string& relative, WebFile& out) const {
  if (!plain_relative_path(relative)) return false;
  const std::string joined = root_ + "/" + relative;
  char real[PATH_MAX];
  if (!realpath(joined.c_str(), real)) return false;
  const std::string resolved = real;
  // The prefix alone is not enough: with root "/srv/web", "/srv/web2/a" matches it but has '2' at
  // index 8 where the slash must be. The size test comes first so that this index exists.
  if (resolved.size() <= root_.size() + 1 || resolved.compare(0, root_.size(), root_) != 0 ||
      resolved[root_.size()] != '/')
    return false;
  // A symlink inside the folder may point elsewhere inside it, but never to a hidden name.
  if (!plain_relative_path(resolved.substr(root_.size() + 1))) return false;
  struct stat st {};
  if (stat(real, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // out is written from here on, after the last check, so a refused path leaves it untouched.
  out.path = resolved;
  out.size = static_cast<uint64_t>(st.st_size);
  out.device = static_cast<uint64_t>(st.st_dev);
  out.inode = static_cast<uint64_t>(st.st_ino);
  const uint64_t mtime_ns = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull +
                            static_cast<uint64_t>(st.st_mtim.tv_nsec);
  char tag[64];
  std::snprintf(tag, sizeof tag, "%llx-%llx", static_cast<unsigned long long>(out.size),
                static_cast<unsigned long long>(mtime_ns));
  out.etag = tag;
  return true;
}

WebFile WebFiles::find(const std::string& url_path, const std::string& accept_encoding) const {
  WebFile file;
  if (root_.empty() || url_path.empty() || url_path.front() != '/') return file;
  std::string relative = url_path.substr(1);
  if (relative.empty() || relative.back() == '/') relative += "index.html";
  WebFile plain;
  // The plain file must exist even when a compressed one would be sent; a lone ".br" is not found
  // under the plain name.
  if (!inside(relative, plain)) return file;
  file = plain;
  for (const std::string& encoding : accepted_encodings(accept_encoding)) {
    WebFile packed;
    if (inside(relative + (encoding == "br" ? ".br" : ".gz"), packed)) {
      // The whole record is replaced, so size, inode and tag describe the bytes really sent.
      file = packed;
      file.encoding = encoding;
      break;
    }
  }
  file.found = true;
  // Taken from the requested name, since ".br" and ".gz" are not in the type table and would give
  // application/octet-stream.
  file.content_type = content_type_for(relative);
  file.cache_control = cache_control_for(file.content_type);
  // The encoding suffix keeps the plain and packed forms apart even if size and time agree: a bare
  // ff-1a becomes "ff-1a-gzip", quotes included.
  file.etag = "\"" + file.etag + (file.encoding.empty() ? "" : "-" + file.encoding) + "\"";
  return file;
}

}  // namespace srv
