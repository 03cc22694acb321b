/*
 * Lists a folder's regular files, then adds the deferred names not already found, so a file that
 * has arrived appears once.
 */
#include "engine/audio/data_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/io/deferred_files.h"

namespace eng {

std::vector<std::string> list_data_folder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // A folder that cannot be opened sets ec and skips the loop; deferred names are still added.
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_regular_file(type_ec)) names.push_back(it->path().filename().string());
  }
  for (std::string& name : deferred_names_in(folder))
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  return names;
}

}  // namespace eng
