#pragma once
// Small file helpers. Nothing here throws: failures return false or an empty value.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The whole file; empty when it cannot be opened or read.
std::optional<std::string> read_file(const std::string& path);

bool file_exists(const std::string& path);

// Who may read what write_file_atomic makes: saves and settings stay with their owner; data
// that other users play or install (generated sounds and the like) is readable by everyone.
enum class FileAccess { OWNER, EVERYONE };

// Creates a folder and its missing parents (mode 0700 for those it makes, 0755 when everyone
// may read). True when the folder exists afterwards.
bool make_dirs(const std::string& path, FileAccess access = FileAccess::OWNER);

// The folder part of a path ("a/b/c.txt" → "a/b"; "c.txt" → ".").
std::string parent_dir(const std::string& path);

// Replaces path with data so that a reader sees either the old file whole or the new one
// whole, never a mixture or an empty file: the data goes into a fresh temporary file beside
// path, is flushed to the disk, then renamed over path. Missing parent folders are created.
// On any failure the temporary file is removed and the old file is left as it was. The file is
// readable by its owner only (0600) unless access says everyone (0644). The temporary file is
// hidden and lacks the target's extension, so a folder listing never takes a half-written
// file for a track or a save.
bool write_file_atomic(const std::string& path, std::string_view data,
                       FileAccess access = FileAccess::OWNER);

// The steps of write_file_atomic, for tests that make one of them fail.
enum class WriteStep { NONE, CREATE, WRITE, SYNC, CLOSE, RENAME };
// Makes every later write_file_atomic fail at `step` (WRITE fails after half the data is
// written) until reset with WriteStep::NONE.
void fail_atomic_writes_at(WriteStep step);

}  // namespace eng
