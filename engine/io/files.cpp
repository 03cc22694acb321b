#include "engine/io/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace eng {
namespace {

WriteStep g_fail_at = WriteStep::NONE;

bool failing(WriteStep step) {
  return g_fail_at == step;
}

// Sets *why (when asked for) and returns false, so failures read as one line each.
bool fail(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return false;
}

// Also leaves err in errno, so a caller can tell a full disk from a read-only folder.
bool fail_errno(std::string* why, int err) {
  fail(why, std::strerror(err));
  errno = err;
  return false;
}

// Writes all of data, resuming after short writes and interruptions.
bool write_all(int fd, std::string_view data, std::string* why) {
  size_t done = 0;
  size_t limit = failing(WriteStep::WRITE) ? data.size() / 2 : data.size();
  while (done < limit) {
    ssize_t n = ::write(fd, data.data() + done, limit - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail_errno(why, errno);
    if (n == 0) return fail(why, "the disk took no more data");
    done += size_t(n);
  }
  if (failing(WriteStep::WRITE)) return fail_errno(why, ENOSPC);
  return true;
}

// The file name of path without its extension or a leading dot: "dir/.x.cfg" → "x".
std::string temp_stem(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  if (!name.empty() && name[0] == '.') name.erase(0, 1);
  return name;
}

// "dir/.name.tmpXXXXXX" for "dir/name.ext": hidden and without the target's extension.
std::string temp_pattern(const std::string& path, const std::string& dir) {
  return dir + "/." + temp_stem(path) + ".tmpXXXXXX";
}

// Makes a rename or a new entry inside dir durable.
bool sync_dir(const std::string& dir, std::string* why) {
  if (failing(WriteStep::SYNC_DIR)) return fail_errno(why, EIO);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail_errno(why, errno);
  bool ok = ::fsync(fd) == 0;
  int err = errno;
  ::close(fd);
  // Some file systems cannot flush a folder at all; nothing is lost by that.
  if (!ok && err != EINVAL && err != ENOTSUP) return fail_errno(why, err);
  return true;
}

// Opens path for reading without ever blocking, and only when it is a regular file.
int open_regular(const std::string& path, struct stat& st, std::string* why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail_errno(why, errno), -1;
  if (::fstat(fd, &st) != 0) {
    fail_errno(why, errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    fail(why, S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
    ::close(fd);
    return -1;
  }
  return fd;
}

bool not_a_folder(const std::string& path, std::string* why) {
  fail(why, path + " is a file, not a folder");
  errno = ENOTDIR;
  return false;
}

std::string too_large(size_t max_bytes) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "larger than %zu bytes", max_bytes);
  return buf;
}

}  // namespace

std::string check_data_file(const std::string& path, size_t max_bytes) {
  struct stat st {};
  std::string why;
  int fd = open_regular(path, st, &why);
  if (fd < 0) return why;
  ::close(fd);
  if (uint64_t(st.st_size) > max_bytes) return too_large(max_bytes);
  return {};
}

std::optional<std::string> read_file_prefix(const std::string& path, size_t max_bytes, bool* cut,
                                            std::string* why) {
  if (cut) *cut = false;
  struct stat st {};
  int fd = open_regular(path, st, why);
  if (fd < 0) return std::nullopt;
  std::string out;
  if (st.st_size > 0) out.reserve(std::min(size_t(st.st_size), max_bytes));
  char buf[16384];
  // One byte past the bound tells a file that is exactly max_bytes from a longer one, even when
  // its size is not what fstat says (a file that keeps growing).
  while (out.size() <= max_bytes) {
    size_t want = std::min(sizeof buf, max_bytes + 1 - out.size());
    ssize_t n = ::read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail_errno(why, errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
  }
  ::close(fd);
  if (out.size() > max_bytes) {
    out.resize(max_bytes);
    if (cut) *cut = true;
  }
  return out;
}

std::optional<std::string> read_file(const std::string& path, size_t max_bytes, std::string* why) {
  bool cut = false;
  auto out = read_file_prefix(path, max_bytes, &cut, why);
  if (cut) {
    fail(why, too_large(max_bytes));
    return std::nullopt;
  }
  return out;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool make_dirs(const std::string& path, FileAccess access, std::string* why) {
  if (path.empty()) return fail(why, "no folder given");
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) || not_a_folder(path, why);
  std::string parent = parent_dir(path);
  if (parent != path && parent != "." && parent != "/" && !make_dirs(parent, access, why))
    return false;
  mode_t mode = access == FileAccess::EVERYONE ? 0755 : 0700;
  if (::mkdir(path.c_str(), mode) == 0) return sync_dir(parent, why);
  if (errno != EEXIST) return fail_errno(why, errno);
  return (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) || not_a_folder(path, why);
}

std::string parent_dir(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path.empty() ? "." : "/";
  size_t slash = path.find_last_of('/', end);
  if (slash == std::string::npos) return ".";
  size_t keep = path.find_last_not_of('/', slash);
  return keep == std::string::npos ? "/" : path.substr(0, keep + 1);
}

bool write_file_atomic(const std::string& path, std::string_view data, FileAccess access,
                       std::string* why) {
  if (path.empty() || path.back() == '/') return fail(why, "no file name given");
  std::string dir = parent_dir(path);
  if (!make_dirs(dir, access, why)) return false;

  // A unique name beside the target, so two writers never share a temporary file and the
  // rename never crosses file systems.
  std::string tmp = temp_pattern(path, dir);
  int fd = failing(WriteStep::CREATE) ? (errno = EACCES, -1) : ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return fail_errno(why, errno);

  bool ok = access == FileAccess::OWNER || ::fchmod(fd, 0644) == 0 || fail_errno(why, errno);
  ok = ok && write_all(fd, data, why);
  if (ok && (failing(WriteStep::SYNC) || ::fsync(fd) != 0))
    ok = fail_errno(why, failing(WriteStep::SYNC) ? EIO : errno);
  bool closed = ::close(fd) == 0 && !failing(WriteStep::CLOSE);
  if (ok && !closed) ok = fail_errno(why, errno ? errno : EIO);
  if (ok && (failing(WriteStep::RENAME) || ::rename(tmp.c_str(), path.c_str()) != 0))
    ok = fail_errno(why, failing(WriteStep::RENAME) ? EACCES : errno);
  if (!ok) {
    int err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    return false;
  }
  // The rename is done; a folder that cannot be flushed still means the save may not survive.
  return sync_dir(dir, why);
}

int remove_stale_temp_files(const std::string& path) {
  std::string dir = parent_dir(path);
  // Built by appending: GCC 12 misreads `"." + std::string` as an overlapping copy.
  std::string prefix = ".";
  prefix += temp_stem(path);
  prefix += ".tmp";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    // mkostemp's six characters after the prefix, nothing else.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
      stale.push_back(dir + "/" + name);
  }
  ::closedir(d);
  int removed = 0;
  for (const std::string& f : stale) {
    struct stat st {};
    if (::lstat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(f.c_str()) == 0) ++removed;
  }
  return removed;
}

namespace {

// The names in dir that start with prefix, sorted.
std::vector<std::string> names_starting(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string name = e->d_name; name.compare(0, prefix.size(), prefix) == 0)
        out.push_back(name);
    ::closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::string keep_copy_aside(const std::string& path, const std::string& tag, int keep_at_most) {
  std::string dir = parent_dir(path);
  size_t slash = path.find_last_of('/');
  std::string prefix =
      (slash == std::string::npos ? path : path.substr(slash + 1)) + "." + tag + "-";
  std::vector<std::string> copies = names_starting(dir, prefix);

  // Names sort by their time, then by a sequence number within one second, so the newest copy
  // always sorts last.
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  std::string name = prefix + stamp;
  for (int n = 2; n < 100 && !copies.empty() && name <= copies.back(); ++n) {
    char seq[16];
    std::snprintf(seq, sizeof seq, "-%02d", n);
    name = prefix + stamp + seq;
  }
  if (!copies.empty() && name <= copies.back()) return {};
  std::string copy = dir + "/" + name;
  if (::link(path.c_str(), copy.c_str()) != 0) {
    auto data = read_file(path);
    if (!data || !write_file_atomic(copy, *data)) return {};
  }
  copies.push_back(name);
  for (size_t i = 0; i + size_t(std::max(keep_at_most, 1)) < copies.size(); ++i)
    ::unlink((dir + "/" + copies[i]).c_str());
  return copy;
}

void fail_atomic_writes_at(WriteStep step) {
  g_fail_at = step;
}

}  // namespace eng
