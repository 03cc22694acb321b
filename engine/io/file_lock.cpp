#include "engine/io/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "engine/io/files.h"

namespace eng {

FileLock::~FileLock() {
  release();
}

bool FileLock::acquire(const std::string& lock_path, bool* held_elsewhere, std::string* why) {
  if (held_elsewhere) *held_elsewhere = false;
  release();
  if (!make_dirs(parent_dir(lock_path), FileAccess::OWNER, why)) return false;
  // Read-only is enough for flock, and keeps the lock from pinning the disk writable.
  int fd =
      ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  int rc = 0;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK && held_elsewhere) *held_elsewhere = true;
    if (why) *why = err == EWOULDBLOCK ? "held by another process" : std::strerror(err);
    return false;
  }
  fd_ = fd;
  return true;
}

void FileLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor drops the flock
  fd_ = -1;
}

}  // namespace eng
