#pragma once
// The process's resident memory, for benchmarks that report it beside their times.
#include <fstream>
#include <string>

namespace bench {

// Resident set size in MB, from /proc/self/status; 0 where that cannot be read.
inline double resident_mb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

}  // namespace bench
