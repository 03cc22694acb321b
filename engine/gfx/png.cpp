/*
 * Writes and reads RGBA8 images through stb, reporting failure as false.
 */
#include "engine/gfx/png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <filesystem>
#include <limits>

#include "engine/io/files.h"

namespace eng {

bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // Casting width first keeps the product in size_t, where int could overflow.
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) return false;
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  // With ec a filesystem error does not throw; a missing folder then shows as a failed write.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

bool read_png(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
  int n = 0;
  auto data = read_file(path);
  if (!data || data->size() > size_t(std::numeric_limits<int>::max())) return false;
  uint8_t* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(data->data()),
                                      int(data->size()), &width, &height, &n, 4);
  if (!px) return false;
  // The 4 passed to the loader forces four channels whatever the file holds, so this size fits.
  rgba.assign(px, px + size_t(width) * height * 4);
  stbi_image_free(px);
  return true;
}

}  // namespace eng
