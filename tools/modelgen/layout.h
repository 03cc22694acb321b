#pragma once
// The kitchen layout file as the model builders need it: the table, the crockery standing on
// it and the cheese block.
#include <array>
#include <string>
#include <vector>

namespace modelgen {

struct Prop {
  std::string kind;  // "teapot", "cup", ... from the layout's "props" list
  double x = 0, z = 0, radius = 0, top = 0;
};

struct CheeseBlock {
  double cx = 0, cz = 0, R = 1.5, H = 0.82, y0 = 0.05, theta0 = -100, theta1 = -20;
};

struct Layout {
  double table_rx = 6.4, table_rz = 4.5;
  double plate_radius = 1.62;
  std::vector<Prop> props;
  CheeseBlock cheese;
};

// Reads the layout file; false (with a message in error) when it is missing or malformed.
bool read_layout(const std::string& path, Layout& out, std::string& error);

}  // namespace modelgen
