#pragma once
// The browser build's folder served beside the service: a request's path is looked up as a
// regular file inside the folder and nowhere else. Refused (not found): any part of the path
// that starts with a dot (so "..", "." and hidden files), empty parts, NUL or backslash,
// folders (no listings), anything that is not a regular file, and anything whose real path
// (symlinks resolved) leaves the folder. "/" and a path ending in "/" name that folder's
// index.html. A precompressed sibling (".br", ".gz") is chosen when the caller accepts its
// encoding and it is itself a regular file inside the folder.
#include <cstdint>
#include <string>
#include <vector>

namespace srv {

struct WebFile {
  bool found = false;
  std::string path;          // real path of the file to send (maybe the compressed sibling)
  std::string content_type;  // of the file asked for, not of its compressed form
  std::string encoding;      // "br", "gzip" or empty
  std::string cache_control;
  std::string etag;  // strong: size, modification time and encoding
  uint64_t size = 0;
  uint64_t device = 0, inode = 0;  // what was checked, so the opened file can be compared
};

// The Content-Type for a file name by its extension; application/octet-stream when unknown.
std::string content_type_for(const std::string& file_name);

// The encodings an Accept-Encoding header allows among "br" and "gzip", best first. A q of 0
// refuses one; "*" stands for those not named.
std::vector<std::string> accepted_encodings(const std::string& accept_encoding);

class WebFiles {
 public:
  // Resolves dir to its real path; false with a reason when it is not a readable folder.
  bool open(const std::string& dir, std::string& error);
  bool is_open() const { return !root_.empty(); }

  // The file for a decoded request path ("/tarvoline.wasm"), given the caller's Accept-Encoding.
  WebFile find(const std::string& url_path, const std::string& accept_encoding) const;

 private:
  // The real path of root_/relative when it is a regular file inside root_.
  bool inside(const std::string& relative, WebFile& out) const;

  std::string root_;
};

}  // namespace srv
