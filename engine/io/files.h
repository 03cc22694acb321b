#pragma once
// Small file helpers. Nothing here throws: failures return false or an empty value, and where a
// caller may want to tell the user, a one-line reason ("not a regular file", "No space left on
// device") goes into an optional `why`.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The largest data file read whole unless a reader asks for another bound (models, fonts,
// layouts and profiles are all far smaller).
inline constexpr size_t MAX_DATA_FILE = size_t(256) << 20;

// Why a path cannot be read as a data file: "" when it is a regular file of at most max_bytes.
// Never blocks: a pipe, a device or a folder is refused without being read.
std::string check_data_file(const std::string& path, size_t max_bytes = MAX_DATA_FILE);

// The whole file; empty when it cannot be opened or read, is no regular file (a pipe, a device
// or a folder is refused without blocking) or holds more than max_bytes.
std::optional<std::string> read_file(const std::string& path, size_t max_bytes = MAX_DATA_FILE,
                                     std::string* why = nullptr);

// As read_file, but a file longer than max_bytes gives its first max_bytes and sets *cut.
std::optional<std::string> read_file_prefix(const std::string& path, size_t max_bytes, bool* cut,
                                            std::string* why = nullptr);

bool file_exists(const std::string& path);

// Who may read what write_file_atomic makes: saves and settings stay with their owner; data
// that other users play or install (generated sounds and the like) is readable by everyone.
enum class FileAccess { OWNER, EVERYONE };

// Creates a folder and its missing parents (mode 0700 for those it makes, 0755 when everyone
// may read). Each folder made is flushed into its parent, so a first save survives a power
// cut. True when the folder exists afterwards.
bool make_dirs(const std::string& path, FileAccess access = FileAccess::OWNER,
               std::string* why = nullptr);

// The folder part of a path ("a/b/c.txt" → "a/b"; "c.txt" → ".").
std::string parent_dir(const std::string& path);

// Replaces path with data so that a reader sees either the old file whole or the new one
// whole, never a mixture or an empty file: the data goes into a fresh temporary file beside
// path, is flushed to the disk, then renamed over path and the folder flushed. Missing parent
// folders are created. On any failure (a failed flush included) the temporary file is removed
// and false returned; the old file is then left as it was unless only the folder's flush failed.
// The file is readable by its owner only (0600) unless access says everyone (0644). The
// temporary file is hidden and lacks the target's extension, so a folder listing never takes a
// half-written file for a track or a save. A failure leaves its cause in errno (ENOSPC, EROFS,
// EACCES, ENOTDIR, EIO...).
bool write_file_atomic(const std::string& path, std::string_view data,
                       FileAccess access = FileAccess::OWNER, std::string* why = nullptr);

// Removes the temporary files write_file_atomic leaves for path when the process dies in the
// middle of a write; returns how many were removed. Only call it while no other process can be
// writing path (hold its FileLock).
int remove_stale_temp_files(const std::string& path);

// Keeps the file at path as it stands, beside it as "<path>.<tag>-<UTC date and time>" (a hard
// link where the file system allows, else a copy), so that a later write over path cannot lose
// it; then removes the oldest such copies beyond keep_at_most. Returns the copy's path, "" when
// none could be made.
std::string keep_copy_aside(const std::string& path, const std::string& tag, int keep_at_most);

// The steps of write_file_atomic, for tests that make one of them fail.
enum class WriteStep { NONE, CREATE, WRITE, SYNC, CLOSE, RENAME, SYNC_DIR };
// Makes every later write_file_atomic fail at `step` (WRITE fails after half the data is
// written) until reset with WriteStep::NONE.
void fail_atomic_writes_at(WriteStep step);

}  // namespace eng
