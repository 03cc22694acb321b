#pragma once
// The kitchen layout file: the table, its crockery, the plate, the camera target, the sun and
// the cheese wedge. Every key but "obstacles" is required; a file that lacks one, holds a number
// outside its sane range or against another (a plate or an obstacle larger than the table, a
// cheese off it), or is not valid JSON, gives no layout and an error message naming the file and
// the key.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/vec.h"

namespace game {

// Something standing on the table: the centre of its footprint (x, z), the footprint's radius
// and the height of its top. In the file it is the list [x, z, radius, top].
struct Obstacle {
  double x = 0, z = 0, radius = 0, top = 0;
};

struct KitchenLayout {
  nlohmann::json lay;  // the whole parsed file, handed to the cheese
  double table_rx = 6.4, table_rz = 4.5;
  std::vector<Obstacle> obstacles;
  double plate_r = 1.62;
  eng::Vec3 cam_target{0, 0.2, 0.3};
  eng::Vec3 sun_dir_from{0, 1, 0};  // normalised
};

// The largest layout file read (ours is about a kilobyte).
inline constexpr size_t MAX_LAYOUT_BYTES = size_t(1) << 20;

// The sane ranges a layout must keep to: valid numbers outside them (a table of radius 1e308, an
// obstacle larger than the table, a hundred thousand obstacles) make waves that never end.
inline constexpr double MIN_TABLE_AXIS = 0.15, MAX_TABLE_AXIS = 50;  // margins of 0.15 come off
inline constexpr double MAX_COORD = 100;  // camera target, sun direction components
inline constexpr double MAX_HEIGHT = 10;  // obstacle tops, the cheese's height and underside
inline constexpr double MAX_ANGLE = 720;  // the cheese's angles, in degrees
inline constexpr size_t MAX_OBSTACLES = 64;

// Parses the layout from text; `source` names the file in the message put into *error.
std::optional<KitchenLayout> parse_kitchen_layout(std::string_view text, std::string_view source,
                                                  std::string* error);
// Reads and parses the file at path.
std::optional<KitchenLayout> read_kitchen_layout(const std::string& path, std::string* error);

}  // namespace game
