#pragma once
// PNG files for frame capture.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// RGBA8 rows top to bottom. Creates missing parent folders. False when it cannot be written.
bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// Reads a PNG as RGBA8; false when the file is missing or not an image.
bool read_png(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);

}  // namespace eng
