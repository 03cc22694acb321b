#pragma once
// An advisory lock that one process holds on a file for as long as it lives, so two copies of a
// program do not both write the same data. The lock is a flock() on a small lock file of its
// own (the data file itself is replaced on every atomic save, so it cannot carry the lock); the
// kernel drops it when the process ends, however it ends, so a crash never leaves it stale.
#include <string>

namespace eng {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock on lock_path without waiting, creating the file (0600) and its folder when
  // missing. False when another process holds it (*held_elsewhere set) or the file cannot be
  // made or locked (*why says why).
  bool acquire(const std::string& lock_path, bool* held_elsewhere = nullptr,
               std::string* why = nullptr);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace eng
