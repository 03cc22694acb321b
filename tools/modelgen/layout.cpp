/*
 * Turns the layout's JSON text into a Layout: parse, then the required numbers, then the optional
 * obstacle list. The helpers check a value's type before converting it, so a wrong type comes back
 * as false and not as an exception. Every failure sets error and returns false, and by then out
 * may already be partly overwritten.
 */
#include "tools/modelgen/layout.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace modelgen {
namespace {

using json = nlohmann::json;

bool number(const json& obj, const char* key, double& out) {
  if (!obj.is_object() || !obj.contains(key) || !obj[key].is_number()) return false;
  out = obj[key].get<double>();
  return true;
}

// A longer list passes and its extra entries are ignored: five numbers read with count 4 fill
// four.
bool numbers(const json& list, size_t count, double* out) {
  if (!list.is_array() || list.size() < count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!list[i].is_number()) return false;
    out[i] = list[i].get<double>();
  }
  return true;
}

}  // namespace

bool read_layout(const std::string& path, Layout& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The false argument turns exceptions off, so bad syntax yields a discarded value for the next
  // check to catch.
  json doc = json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = path + " is not a JSON object";
    return false;
  }
  // Must outlive the references that block returns; an absent block then fails like an absent key.
  const json empty = json::object();
  auto block = [&](const char* key) -> const json& { return doc.contains(key) ? doc[key] : empty; };
  const json& c = block("cheese");
  double centre[2];
  // The contains test must precede c["wheel_center"], because indexing a const json with an absent
  // key is undefined.
  bool ok = number(block("table"), "rx", out.table_rx) &&
            number(block("table"), "rz", out.table_rz) &&
            number(block("plate"), "radius", out.plate_radius) && c.contains("wheel_center") &&
            numbers(c["wheel_center"], 2, centre) && number(c, "R", out.cheese.R) &&
            number(c, "H", out.cheese.H) && number(c, "y0", out.cheese.y0) &&
            number(c, "theta0", out.cheese.theta0) && number(c, "theta1", out.cheese.theta1);
  if (!ok) {
    error = path + " lacks a table, plate or cheese value";
    return false;
  }
  out.cheese.cx = centre[0];
  out.cheese.cz = centre[1];
  out.props.clear();
  if (doc.contains("obstacles")) {
    const json& obs = doc["obstacles"];
    const json& kinds = block("props");
    if (!obs.is_array()) {
      error = path + ": obstacles is not a list";
      return false;
    }
    for (size_t i = 0; i < obs.size(); ++i) {
      double v[4];
      if (!numbers(obs[i], 4, v)) {
        error = path + ": an obstacle is not four numbers";
        return false;
      }
      Prop p;
      // Kinds pair with obstacles by index: three obstacles with props ["teapot"] give teapot,
      // cup, cup.
      p.kind = kinds.is_array() && i < kinds.size() && kinds[i].is_string()
                   ? kinds[i].get<std::string>()
                   : "cup";
      p.x = v[0];
      p.z = v[1];
      p.radius = v[2];
      p.top = v[3];
      out.props.push_back(p);
    }
  }
  return true;
}

}  // namespace modelgen
