#pragma once
// Listing a data folder (music tracks and the like).
#include <string>
#include <vector>

namespace eng {

// The names of the regular files in the folder, in the order the platform lists them, followed
// by the files the platform delivers there later (engine/io/deferred_files.h) that are not there
// yet; empty when the folder is missing or unreadable and nothing is deferred into it.
std::vector<std::string> list_data_folder(const std::string& folder);

}  // namespace eng
