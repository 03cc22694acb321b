/*
 * Lists the files the game needs and tries each one before start-up goes on. missing_essential
 * walks the list in order and stops at the first file for which unusable gives a reason. Every
 * file must be readable and not empty; fonts, layouts and models are also parsed, while shaders
 * get no further check here.
 */
#include "game/essentials.h"

#include <vector>

#include "engine/gfx/glb.h"
#include "engine/gfx/material.h"
#include "engine/io/files.h"
#include "engine/text/font.h"
#include "game/cheese.h"
#include "game/hud_style.h"
#include "game/mouse_kinds.h"
#include "game/mouse_look.h"
#include "game/slipper.h"
#include "game/world.h"

namespace game {
namespace {

bool ends_with(const std::string& s, const char* suffix) {
  std::string_view end(suffix);
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Why the file at a project path cannot serve; "" when it can.
std::string unusable(const std::string& file) {
  std::string full = eng::project_path(file);
  std::string why;
  auto data = eng::read_file(full, eng::MAX_DATA_FILE, &why);
  if (!data) return why;
  if (data->empty()) return "the file is empty";
  if (ends_with(file, ".ttf")) {
    // The font itself is dropped; only the reason left in why counts.
    eng::Font::from_bytes(std::vector<uint8_t>(data->begin(), data->end()), &why);
    return why;
  }
  if (ends_with(file, ".json")) {
    std::string error;
    // Keeps what follows the first ": " of the parser's message, since missing_essential puts the
    // file's name in front itself.
    if (!parse_kitchen_layout(*data, file, &error)) return error.substr(error.find(": ") + 2);
  }
  if (ends_with(file, ".glb") && !eng::glb_loaded(file)) return "not a model it can read";
  return {};
}

}  // namespace

std::vector<std::string> essential_files() {
  std::vector<std::string> files = {FONT_PATH, LAYOUT_FILE, CHEESE_MODEL, SLIPPER_MODEL};
  for (const MouseKind& k : KINDS) {
    std::string model = std::string(MOUSE_MODEL_DIR) + std::string(k.model) + ".glb";
    bool listed = false;
    // Kinds that share a model add it once, so it is not checked twice.
    for (const std::string& f : files) listed = listed || f == model;
    if (!listed) files.push_back(model);
  }
  for (const char* shader : {"cheese", "tail", "silhouette", "vignette"})
    files.push_back(std::string("shaders/") + shader + ".glsl");
  return files;
}

std::string missing_essential() {
  for (const std::string& file : essential_files())
    if (std::string why = unusable(file); !why.empty())
      return "cannot start without " + file + ": " + why;
  return {};
}

}  // namespace game
