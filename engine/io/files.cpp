#include "engine/io/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace eng {
namespace {

WriteStep g_fail_at = WriteStep::NONE;

bool failing(WriteStep step) {
  return g_fail_at == step;
}

// Writes all of data, resuming after short writes and interruptions.
bool write_all(int fd, std::string_view data) {
  size_t done = 0;
  size_t limit = failing(WriteStep::WRITE) ? data.size() / 2 : data.size();
  while (done < limit) {
    ssize_t n = ::write(fd, data.data() + done, limit - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return !failing(WriteStep::WRITE);
}

// "dir/.name.tmpXXXXXX" for "dir/name.ext": hidden and without the target's extension.
std::string temp_pattern(const std::string& path, const std::string& dir) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  if (name[0] == '.') name.erase(0, 1);
  return dir + "/." + name + ".tmpXXXXXX";
}

// Makes a rename inside dir durable; a failure here does not undo the rename.
void sync_dir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<std::string> read_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return out;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool make_dirs(const std::string& path, FileAccess access) {
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = parent_dir(path);
  if (parent != path && parent != "." && parent != "/" && !make_dirs(parent, access)) return false;
  mode_t mode = access == FileAccess::EVERYONE ? 0755 : 0700;
  if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST)
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return false;
}

std::string parent_dir(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path.empty() ? "." : "/";
  size_t slash = path.find_last_of('/', end);
  if (slash == std::string::npos) return ".";
  size_t keep = path.find_last_not_of('/', slash);
  return keep == std::string::npos ? "/" : path.substr(0, keep + 1);
}

bool write_file_atomic(const std::string& path, std::string_view data, FileAccess access) {
  if (path.empty() || path.back() == '/') return false;
  std::string dir = parent_dir(path);
  if (!make_dirs(dir, access)) return false;

  // A unique name beside the target, so two writers never share a temporary file and the
  // rename never crosses file systems.
  std::string tmp = temp_pattern(path, dir);
  int fd = failing(WriteStep::CREATE) ? -1 : ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;

  bool ok = access == FileAccess::OWNER || ::fchmod(fd, 0644) == 0;  // mkostemp makes it 0600
  ok = ok && write_all(fd, data);
  ok = ok && !failing(WriteStep::SYNC) && ::fsync(fd) == 0;
  bool closed = ::close(fd) == 0 && !failing(WriteStep::CLOSE);
  ok = ok && closed;
  ok = ok && !failing(WriteStep::RENAME) && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  sync_dir(dir);
  return true;
}

void fail_atomic_writes_at(WriteStep step) {
  g_fail_at = step;
}

}  // namespace eng
