// The desktop has every file from the start.
#include "engine/io/deferred_files.h"

namespace eng {

void start_deferred_files() {}

bool file_pending(const std::string&) {
  return false;
}

std::vector<std::string> deferred_names_in(const std::string&) {
  return {};
}

}  // namespace eng
