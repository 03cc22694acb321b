/*
 * Builds preset materials, stores shader parameters, reads shader files on demand and resolves
 * project paths. A shader's source() goes through project_path, which asks project_dir, which
 * guesses a folder if none was set. Since both the source and the guess are kept, set_project_dir
 * has to come before the first use to affect them.
 */
#include "engine/gfx/material.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace eng {

// No shader of ours comes near this; a larger file is not one.
constexpr size_t MAX_SHADER_BYTES = size_t(1) << 20;

std::shared_ptr<StandardMaterial> StandardMaterial::lit(Color c, double roughness) {
  auto m = std::make_shared<StandardMaterial>();
  m->albedo = c;
  m->roughness = roughness;
  return m;
}

std::shared_ptr<StandardMaterial> StandardMaterial::fade(Color c) {
  auto m = std::make_shared<StandardMaterial>();
  m->albedo = c;
  m->unshaded = true;
  m->blend = BlendMode::ALPHA;
  m->double_sided = true;
  m->depth_write = false;
  return m;
}

ShaderMaterial::ShaderMaterial(std::string path) : path_(std::move(path)) {}

void ShaderMaterial::set_param(const std::string& key, std::vector<Vec4> v) {
  if (v.size() > size_t(MAX_ARRAY)) v.resize(MAX_ARRAY);
  params_[key] = std::move(v);
}

// The pointer stays valid until the key is cleared or the material destroyed; set_param on the
// same key changes the value behind it.
const ShaderValue* ShaderMaterial::param(const std::string& key) const {
  auto it = params_.find(key);
  return it == params_.end() ? nullptr : &it->second;
}

const std::string& ShaderMaterial::source() const {
  if (!source_) {
    // Set before reading, so a failed read leaves an empty source and is neither retried nor
    // logged again. Copies made afterwards share the text.
    source_ = std::make_shared<std::string>();
    std::string file = path_;
    // Anything after a dot in the file name counts as an extension: "water.v2" is read as it
    // stands.
    if (std::filesystem::path(file).extension().empty()) file += ".glsl";
    std::string why;
    if (auto text = read_file(project_path(file), MAX_SHADER_BYTES, &why))
      *source_ = std::move(*text);
    else
      log_error("shader", "cannot read %s: %s", file.c_str(), why.c_str());
  }
  return *source_;
}

namespace {
std::string& project_dir_storage() {
  static std::string dir;
  return dir;
}

// The nearest folder at or above the working directory that holds shaders/ or assets/.
std::string guess_project_dir() {
  // With an error code, a folder that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  for (auto d = p; !d.empty(); d = d.parent_path()) {
    if (std::filesystem::is_directory(d / "shaders", ec) ||
        std::filesystem::is_directory(d / "assets", ec))
      return d.string();
    // The root is its own parent, so without this the walk would never end.
    if (d == d.parent_path()) break;
  }
  return p.string();
}
}  // namespace

void set_project_dir(const std::string& dir) {
  project_dir_storage() = dir;
}

const std::string& project_dir() {
  auto& dir = project_dir_storage();
  // The guess is stored, so a later change of working directory does not move the project.
  if (dir.empty()) dir = guess_project_dir();
  return dir;
}

std::string project_path(const std::string& relative) {
  if (relative.empty() || std::filesystem::path(relative).is_absolute()) return relative;
  return (std::filesystem::path(project_dir()) / relative).string();
}

}  // namespace eng
