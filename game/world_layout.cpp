/*
 * Turns layout text into a KitchenLayout or a single error message. The text becomes a JSON tree,
 * and a Reader then takes its fields one by one. Once a fault is recorded, later reads return
 * zeros or empty values and later checks do nothing, so parse_kitchen_layout runs straight through
 * and looks at the error at the end. The order of the reads decides which fault is reported, and
 * the table comes first because later limits depend on it.
 */
#include "game/world_layout.h"

#include <algorithm>
#include <cstdio>

#include "engine/io/files.h"

namespace game {
namespace {

using nlohmann::json;

// Keeps the parser's first error (with its position) instead of throwing.
struct ErrorKeepingSax : nlohmann::detail::json_sax_dom_parser<json> {
  // Passing false turns the parser's own exceptions off, so a syntax error reaches the caller
  // through parse_error and the message.
  explicit ErrorKeepingSax(json& out) : json_sax_dom_parser(out, false) {}
  bool parse_error(std::size_t position, const std::string& /*token*/,
                   const nlohmann::detail::exception& ex) {
    if (message.empty()) {
      char buf[64];
      snprintf(buf, sizeof buf, "invalid JSON at byte %zu: ", position);
      message = buf + std::string(ex.what());
    }
    return false;
  }
  std::string message;
};

// Reads the fields one by one, remembering the first fault.
class Reader {
 public:
  // Both arguments are kept as a reference and a view, so what they refer to must outlive the
  // Reader.
  Reader(const json& root, std::string_view source) : root_(root), source_(source) {}

  const std::string& error() const { return error_; }

  // A 0 returned here may stand for a fault, so error() has to be checked before the value is
  // relied on.
  double number(const char* block, const char* key, bool positive = false) {
    const json* v = find(block, key);
    if (!v) return 0;
    if (!v->is_number()) return fail(block, key, "must be a number"), 0;
    double d = v->get<double>();
    if (positive && !(d > 0)) return fail(block, key, "must be above 0"), 0;
    return d;
  }

  eng::Vec3 vec3(const char* block, const char* key) {
    const json* v = find(block, key);
    if (!v) return {};
    if (!is_numbers(*v, 3)) return fail(block, key, "must be a list of 3 numbers"), eng::Vec3{};
    return {(*v)[0].get<double>(), (*v)[1].get<double>(), (*v)[2].get<double>()};
  }

  void list_of_numbers(const char* block, const char* key, size_t n) {
    const json* v = find(block, key);
    if (!v) return;
    if (!is_numbers(*v, n)) {
      char what[48];
      snprintf(what, sizeof what, "must be a list of %zu numbers", n);
      fail(block, key, what);
    }
  }

  // A missing list is allowed and gives no obstacles; one bad entry throws away those already
  // read.
  std::vector<Obstacle> obstacles() {
    std::vector<Obstacle> out;
    if (!error_.empty() || !root_.contains("obstacles")) return out;
    const json& list = root_["obstacles"];
    if (!list.is_array()) return fail("obstacles", nullptr, "must be a list"), out;
    if (list.size() > MAX_OBSTACLES) {
      char what[48];
      snprintf(what, sizeof what, "must hold at most %zu obstacles", MAX_OBSTACLES);
      return fail("obstacles", nullptr, what), out;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      if (!is_numbers(list[i], 4)) {
        char where[32];
        snprintf(where, sizeof where, "%zu", i);
        fail("obstacles", where, "must be a list of 4 numbers: x, z, radius, top");
        return {};
      }
      out.push_back({list[i][0].get<double>(), list[i][1].get<double>(), list[i][2].get<double>(),
                     list[i][3].get<double>()});
    }
    return out;
  }

  // Fails unless lo <= v <= hi (an open end when the bound is excluded).
  // `part` names what of the key is meant ("radius"), when it is not all of it.
  void range(const char* block, const char* key, double v, double lo, double hi,
             bool lo_open = false, const char* part = nullptr) {
    if (!error_.empty()) return;
    // Falling through to the message when a comparison does not hold makes a NaN fail too. With lo
    // 0, a value of 0 passes when the end is closed and fails when lo_open is set.
    if (lo_open ? v > lo : v >= lo) {
      if (v <= hi) return;
    }
    char what[96];
    snprintf(what, sizeof what, "%s%smust be %s %g and at most %g", part ? part : "",
             part ? " " : "", lo_open ? "above" : "at least", lo, hi);
    fail(block, key, what);
  }

  void fail(const char* block, const char* key, const char* what) {
    if (!error_.empty()) return;
    error_ = std::string(source_) + ": \"" + block + "\"";
    if (key) error_ += std::string(" / \"") + key + "\"";
    error_ += std::string(" ") + what;
  }

 private:
  static bool is_numbers(const json& v, size_t n) {
    // A longer list passes, and its extra entries go unread.
    if (!v.is_array() || v.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (!v[i].is_number()) return false;
    return true;
  }

  // The pointer leads into the tree, so it is valid only while root_ stays unchanged.
  const json* find(const char* block, const char* key) {
    if (!error_.empty()) return nullptr;
    auto b = root_.find(block);
    if (b == root_.end()) return fail(block, nullptr, "is missing"), nullptr;
    if (!b->is_object()) return fail(block, nullptr, "must be an object"), nullptr;
    auto k = b->find(key);
    if (k == b->end()) return fail(block, key, "is missing"), nullptr;
    return &*k;
  }

  const json& root_;
  std::string_view source_;
  std::string error_;
};

// The table's outline, as on_table with no margin.
bool inside_table(const KitchenLayout& k, double x, double z) {
  // The half-axes must be above zero here, so callers test for an earlier fault first.
  double u = x / k.table_rx, v = z / k.table_rz;
  return u * u + v * v < 1;
}

}  // namespace

std::optional<KitchenLayout> parse_kitchen_layout(std::string_view text, std::string_view source,
                                                  std::string* error) {
  json root;
  ErrorKeepingSax sax(root);
  bool ok = json::sax_parse(text.begin(), text.end(), &sax);
  if (!ok || !sax.message.empty()) {
    if (error) *error = std::string(source) + ": " + sax.message;
    return std::nullopt;
  }
  if (!root.is_object()) {
    if (error) *error = std::string(source) + ": the layout must be a JSON object";
    return std::nullopt;
  }

  Reader rd(root, source);
  KitchenLayout out;
  // Margins of up to 0.15 are taken off the half-axes, so they must stay larger.
  out.table_rx = rd.number("table", "rx", true);
  out.table_rz = rd.number("table", "rz", true);
  if (rd.error().empty() && (out.table_rx <= 0.15 || out.table_rz <= 0.15))
    rd.fail("table", nullptr, "half-axes must be above 0.15");
  // Axes of 0.15 or less have failed above, so what this adds is the upper limit.
  rd.range("table", "rx", out.table_rx, MIN_TABLE_AXIS, MAX_TABLE_AXIS, true);
  rd.range("table", "rz", out.table_rz, MIN_TABLE_AXIS, MAX_TABLE_AXIS, true);
  double table_min = std::min(out.table_rx, out.table_rz);
  out.plate_r = rd.number("plate", "radius");
  rd.range("plate", "radius", out.plate_r, 0, table_min, true);
  out.cam_target = rd.vec3("camera", "target");
  for (double c : {out.cam_target.x, out.cam_target.y, out.cam_target.z})
    rd.range("camera", "target", c, -MAX_COORD, MAX_COORD);
  eng::Vec3 sun = rd.vec3("sun", "dir_from");
  for (double c : {sun.x, sun.y, sun.z}) rd.range("sun", "dir_from", c, -MAX_COORD, MAX_COORD);
  if (rd.error().empty() && sun.length() <= 0) rd.fail("sun", "dir_from", "must not be zero");
  out.sun_dir_from = sun.normalized();
  rd.list_of_numbers("cheese", "wheel_center", 2);
  if (rd.error().empty()) {
    // root is not const, so operator[] would insert a missing key. The list check above has made
    // sure that both keys are there.
    const json& c = root["cheese"]["wheel_center"];
    if (!inside_table(out, c[0].get<double>(), c[1].get<double>()))
      rd.fail("cheese", "wheel_center", "must lie on the table");
  }
  // number runs before range: when it fails it returns 0, but range sees the recorded fault and
  // leaves the first message alone.
  rd.range("cheese", "R", rd.number("cheese", "R", true), 0, table_min, true);
  rd.range("cheese", "H", rd.number("cheese", "H", true), 0, MAX_HEIGHT, true);
  rd.range("cheese", "y0", rd.number("cheese", "y0"), -MAX_HEIGHT, MAX_HEIGHT);
  double th0 = rd.number("cheese", "theta0");
  double th1 = rd.number("cheese", "theta1");
  rd.range("cheese", "theta0", th0, -MAX_ANGLE, MAX_ANGLE);
  rd.range("cheese", "theta1", th1, -MAX_ANGLE, MAX_ANGLE);
  if (rd.error().empty() && !(th0 < th1)) rd.fail("cheese", "theta0", "must be below \"theta1\"");
  // From -30 to 330 is a full turn of 360 and passes; from -30 to 331 fails.
  if (rd.error().empty() && th1 - th0 > 360)
    rd.fail("cheese", "theta1", "must be at most 360 degrees past \"theta0\"");
  out.obstacles = rd.obstacles();
  for (size_t i = 0; i < out.obstacles.size() && rd.error().empty(); ++i) {
    const Obstacle& o = out.obstacles[i];
    char key[32];
    snprintf(key, sizeof key, "%zu", i);
    if (!inside_table(out, o.x, o.z)) rd.fail("obstacles", key, "must stand on the table");
    // With half-axes 6.4 and 4.5 the largest radius allowed is 2.25. The outline test above takes
    // just the centre, so a footprint may reach past the table's edge.
    rd.range("obstacles", key, o.radius, 0, table_min / 2, true, "radius");
    rd.range("obstacles", key, o.top, 0, MAX_HEIGHT, true, "top");
  }

  if (!rd.error().empty()) {
    if (error) *error = rd.error();
    return std::nullopt;
  }
  // The Reader refers to root, so the tree is moved out after the Reader's last use.
  out.lay = std::move(root);
  return out;
}

// The path doubles as the source name, so read errors and layout errors both begin with it.
std::optional<KitchenLayout> read_kitchen_layout(const std::string& path, std::string* error) {
  std::string why;
  auto text = eng::read_file(path, MAX_LAYOUT_BYTES, &why);
  if (!text) {
    if (error) *error = path + ": cannot read the kitchen layout file: " + why;
    return std::nullopt;
  }
  return parse_kitchen_layout(*text, path, error);
}

}  // namespace game
