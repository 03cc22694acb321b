#pragma once
// Files the platform delivers after start-up. The browser build packs what the first frame needs
// and downloads the rest (the music) once the first frame is drawn, one file after another in the
// order its build listed them, into the in-memory file system at the path the program reads. A
// deferred file is "pending" until its download ends; then it is in place, or missing when the
// download failed (a 404, no reply, a write that failed), which readers see as any missing file.
// The desktop has every file from the start: nothing is deferred, nothing is ever pending.
// Paths are relative to the working folder ("assets/music/x.ogg"; a leading "./" or "/" is the
// same path).
#include <string>
#include <vector>

namespace eng {

// Starts the downloads; later calls do nothing. The browser's app loop calls it after the first
// frame; elsewhere it does nothing.
void start_deferred_files();

// True while the file at path is deferred and its download has not ended (started or not).
bool file_pending(const std::string& path);

// The names of the deferred files directly in folder, whatever their download's state, in the
// build's order; empty on the desktop.
std::vector<std::string> deferred_names_in(const std::string& folder);

}  // namespace eng
