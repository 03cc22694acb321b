// The plate, the cheese wedge and the crockery standing on the table.
#include <algorithm>
#include <cmath>

#include "tools/modelgen/models.h"
#include "tools/modelgen/sdf.h"
#include "tools/modelgen/shapes.h"

namespace modelgen {

using eng::PI;

// ---------------------------------------------------------------- plate

Scene build_plate(const Layout&) {
  const Color glaze = srgb(0.97, 0.95, 0.9);
  const Color band = srgb(0.36, 0.55, 0.78);
  const Color gold = srgb(0.93, 0.74, 0.36);
  Profile p;
  // Underside: a recessed centre and a foot ring, then up under the rim to the lip.
  p.to(0.0, 0.012, glaze);
  p.to(0.95, 0.012, glaze, 0.2);
  p.to(0.99, 0.0, glaze);
  p.to(1.06, 0.0, glaze);
  p.to(1.09, 0.022, glaze);
  p.to(1.3, 0.07, glaze, 0.05);
  p.to(1.5, 0.118, glaze, 0.05);
  p.to(1.63, 0.138, glaze, 0.04);
  p.to(1.646, 0.147, glaze);
  // Top surface, inwards: exactly the plate's height profile, with points along each span.
  p.to(PLATE_PROFILE[5][0], PLATE_PROFILE[5][1], glaze);
  p.to(PLATE_PROFILE[4][0], PLATE_PROFILE[4][1], glaze);
  p.to(1.57, 0.16 - 0.03 * 0.03 / 0.18, glaze);
  p.edge(gold);
  p.to(1.55, 0.16 - 0.05 * 0.03 / 0.18, gold);
  p.edge(band);
  p.to(PLATE_PROFILE[3][0], PLATE_PROFILE[3][1], band, 0.03);
  p.to(1.36, 0.13 - 0.06 * 0.055 / 0.2, band);
  p.edge(glaze);
  p.to(PLATE_PROFILE[2][0], PLATE_PROFILE[2][1], glaze, 0.03);
  p.to(PLATE_PROFILE[1][0], PLATE_PROFILE[1][1], glaze, 0.03);
  p.to(0.98, 0.05, glaze);
  p.edge(gold);
  p.to(0.96, 0.05, gold);
  p.edge(glaze);
  p.to(PLATE_PROFILE[0][0], PLATE_PROFILE[0][1], glaze, 0.12);

  Scene s;
  int china = s.material("plate_china", {1, 1, 1, 1}, 0.22);
  int node = s.add_node("plate");
  s.add(node, p.turn(128), china);
  return s;
}

// ---------------------------------------------------------------- cheese

namespace {

// A grid over a face: corner(u, v) for u, v in [0, 1], nu by nv cells, facing `normal`.
Mesh face_grid(int nu, int nv, const std::function<Vec3(double, double)>& corner,
               const std::function<Vec3(Vec3)>& normal) {
  Mesh m;
  for (int j = 0; j <= nv; ++j) {
    for (int i = 0; i <= nu; ++i) {
      Vertex v;
      v.pos = corner(double(i) / nu, double(j) / nv);
      v.normal = normal(v.pos);
      v.uv = {double(i) / nu, double(j) / nv};
      m.add(v);
    }
  }
  for (int j = 0; j < nv; ++j) {
    for (int i = 0; i < nu; ++i) {
      uint32_t a = j * (nu + 1) + i;
      m.quad(a, a + 1, a + nu + 2, a + nu + 1);
    }
  }
  // Drop the triangles that collapse at the wedge's point.
  drop_flat_triangles(m, 1e-12);
  orient_to_normals(m);
  return m;
}

}  // namespace

Scene build_cheese(const Layout& layout) {
  const CheeseBlock& c = layout.cheese;
  double a0 = eng::deg_to_rad(c.theta0), a1 = eng::deg_to_rad(c.theta1);
  double y_top = c.y0 + c.H;
  const double step = 0.045;  // fine enough for the bites' hollows to look round
  int n_ang = std::max(8, static_cast<int>(std::ceil((a1 - a0) * c.R / step)));
  int n_rad = std::max(4, static_cast<int>(std::ceil(c.R / step)));
  int n_h = std::max(4, static_cast<int>(std::ceil(c.H / step)));
  auto at = [&](double r, double a, double y) {
    return Vec3{c.cx + r * std::cos(a), y, c.cz + r * std::sin(a)};
  };
  auto up = [](Vec3) { return Vec3{0, 1, 0}; };
  auto down = [](Vec3) { return Vec3{0, -1, 0}; };
  auto radial = [&](Vec3 p) { return Vec3{p.x - c.cx, 0, p.z - c.cz}.normalized(); };

  Mesh top = face_grid(
      n_ang, n_rad, [&](double u, double v) { return at(c.R * v, eng::lerp(a0, a1, u), y_top); },
      up);
  Mesh bottom = face_grid(
      n_ang, n_rad, [&](double u, double v) { return at(c.R * v, eng::lerp(a0, a1, u), c.y0); },
      down);
  Mesh arc_face = face_grid(
      n_ang, n_h,
      [&](double u, double v) { return at(c.R, eng::lerp(a0, a1, u), eng::lerp(c.y0, y_top, v)); },
      radial);
  // The cut faces look away from the wedge: at theta0 towards lower angles, at theta1 higher.
  Vec3 n0{std::sin(a0), 0, -std::cos(a0)}, n1{-std::sin(a1), 0, std::cos(a1)};
  Mesh cut0 = face_grid(
      n_rad, n_h, [&](double u, double v) { return at(c.R * u, a0, eng::lerp(c.y0, y_top, v)); },
      [&](Vec3) { return n0; });
  Mesh cut1 = face_grid(
      n_rad, n_h, [&](double u, double v) { return at(c.R * u, a1, eng::lerp(c.y0, y_top, v)); },
      [&](Vec3) { return n1; });

  Color rind_col = srgb(0.9, 0.6, 0.14), inner_col = srgb(0.98, 0.84, 0.46);
  arc_face.paint(rind_col);
  bottom.paint(rind_col);
  top.paint(inner_col);
  cut0.paint(inner_col);
  cut1.paint(inner_col);

  Scene s;
  int rind = s.material("cheese_rind", rind_col, 0.35);
  int inner = s.material("cheese_inner", inner_col, 0.6);
  int node = s.add_node("cheese");
  s.add(node, arc_face, rind, true);
  s.add(node, bottom, rind, true);
  s.add(node, top, inner, true);
  s.add(node, cut0, inner, true);
  s.add(node, cut1, inner, true);
  return s;
}

// ---------------------------------------------------------------- crockery

namespace {

struct PropMesh {
  Profile body;              // turned about the prop's axis
  std::vector<Mesh> extras;  // handles, spouts, knobs: within the top height
};

// Polka dots on a lattice over heights y0 to y1 of a turned profile (rows `spacing` apart, each
// row shifted half a step), as flat hexagons of 4 triangles lying just over the surface: round
// at any level of detail, where dots painted into the vertex colours need a dense body and
// still come out as blocks. `grow` scales the discs from the lattice's dot radius.
Mesh dot_decals(const Profile& profile, Color dot, double spacing, double radius, double grow,
                double y0, double y1) {
  Mesh m;
  const std::vector<Vec2>& p = profile.points;
  for (int row = 0;; ++row) {
    double y = (row + 0.5) * spacing;
    if (y >= y1) break;
    if (y <= y0) continue;
    // The profile's span at this height (the belly rises steadily), its radius and normal.
    size_t i = 0;
    while (i + 1 < p.size() && !(p[i].y <= y && y <= p[i + 1].y && p[i + 1].y > p[i].y)) ++i;
    if (i + 1 >= p.size()) continue;
    double t = (y - p[i].y) / (p[i + 1].y - p[i].y);
    double r = p[i].x + (p[i + 1].x - p[i].x) * t;
    Vec2 d = p[i + 1] - p[i];
    Vec2 n2 = Vec2{d.y, -d.x} * (1.0 / d.length());
    double shift = std::fmod(double(row), 2.0) * 0.5;
    int k0 = int(std::ceil(-PI * r / spacing + shift)),
        k1 = int(std::floor(PI * r / spacing + shift));
    for (int k = k0; k <= k1; ++k) {
      double a = (k - shift) * spacing / r;
      if (a < -PI || a >= PI) continue;
      Vec3 out{std::cos(a) * n2.x, n2.y, std::sin(a) * n2.x};
      Vec3 centre = Vec3{std::cos(a) * r, y, std::sin(a) * r} + out * 0.004;
      Vec3 across{-std::sin(a), 0, std::cos(a)};
      Vec3 up = out.cross(across).normalized();
      if (up.y < 0) up = up * -1.0;
      uint32_t base = static_cast<uint32_t>(m.vertices.size());
      for (int c = 0; c < 6; ++c) {
        double b = PI / 3 * c;
        Vertex v;
        v.pos =
            centre + across * (std::cos(b) * radius * grow) + up * (std::sin(b) * radius * grow);
        v.normal = out;
        v.color = dot;
        m.add(v);
      }
      for (uint32_t c = 1; c + 1 < 6; ++c) m.tri(base, base + c, base + c + 1);
    }
  }
  orient_to_normals(m);
  return m;
}

Mesh handle(Vec3 from, Vec3 to, double out, double thick, Color col, Vec3 outward) {
  Vec3 mid = (from + to) * 0.5;
  Vec3 u = from - mid;
  std::vector<Vec3> path;
  for (int i = 0; i <= 16; ++i) {
    double t = PI * i / 16;
    path.push_back(mid + u * std::cos(t) + outward * (std::sin(t) * out));
  }
  return tube(path, std::vector<double>(path.size(), thick), 10, col);
}

PropMesh teapot() {
  PropMesh m;
  Color body = srgb(0.3, 0.63, 0.64), lid = srgb(0.27, 0.57, 0.58);
  Color gold = srgb(0.95, 0.76, 0.38);
  Profile& p = m.body;
  p.to(0, 0, body);
  p.to(0.42, 0, body, 0.1);
  p.to(0.47, 0.03, body);
  p.to(0.62, 0.18, body, 0.04);
  p.to(0.72, 0.44, body, 0.04);
  p.to(0.68, 0.68, body, 0.04);
  p.to(0.54, 0.88, body, 0.04);
  p.to(0.4, 0.96, body);
  p.edge(gold);
  p.to(0.42, 0.98, gold);
  p.to(0.4, 1.0, gold);
  p.edge(lid);
  p.to(0.33, 1.08, lid, 0.03);
  p.to(0.2, 1.17, lid, 0.03);
  p.to(0.08, 1.22, lid);
  p.edge(gold);
  p.to(0.06, 1.26, gold);
  p.to(0.11, 1.32, gold, 0.02);
  p.to(0.1, 1.38, gold, 0.02);
  p.to(0.05, 1.412, gold);
  p.to(0, 1.42, gold);
  // Spout on +x, handle on -x.
  std::vector<Vec3> spout;
  std::vector<double> rad;
  for (int i = 0; i <= 12; ++i) {
    double t = i / 12.0;
    spout.push_back({0.5 + 0.45 * t, 0.3 + 0.5 * t * t + 0.15 * t, 0});
    rad.push_back(0.14 - 0.08 * t);
  }
  Mesh s = tube(spout, rad, 14, body);
  m.extras.push_back(s);
  m.extras.push_back(handle({-0.62, 0.78, 0}, {-0.66, 0.24, 0}, 0.32, 0.055, body, {-1, 0, 0}));
  return m;
}

PropMesh sugar_bowl() {
  PropMesh m;
  Color body = srgb(0.98, 0.88, 0.6), band = srgb(0.86, 0.4, 0.32), knob = srgb(0.86, 0.4, 0.32);
  Profile& p = m.body;
  p.to(0, 0, body);
  p.to(0.3, 0, body, 0.1);
  p.to(0.33, 0.03, body);
  p.to(0.48, 0.16, body, 0.04);
  p.to(0.52, 0.3, body);
  p.edge(band);
  p.to(0.515, 0.38, band);
  p.edge(body);
  p.to(0.47, 0.5, body, 0.04);
  p.to(0.44, 0.54, body);
  p.to(0.45, 0.56, body);
  p.to(0.36, 0.63, body, 0.03);
  p.to(0.18, 0.69, body, 0.03);
  p.to(0.06, 0.7, body);
  p.edge(knob);
  p.to(0.07, 0.73, knob);
  p.to(0.065, 0.77, knob);
  p.to(0, 0.78, knob);
  m.extras.push_back(handle({0.47, 0.44, 0}, {0.49, 0.2, 0}, 0.12, 0.035, body, {1, 0, 0}));
  m.extras.push_back(handle({-0.47, 0.44, 0}, {-0.49, 0.2, 0}, 0.12, 0.035, body, {-1, 0, 0}));
  return m;
}

PropMesh milk_jug() {
  PropMesh m;
  Color white = srgb(0.97, 0.96, 0.93), blue = srgb(0.35, 0.56, 0.82);
  Profile& p = m.body;
  p.to(0, 0, white);
  p.to(0.3, 0, white, 0.1);
  p.to(0.33, 0.02, white);
  p.to(0.4, 0.12, white, 0.04);
  bool stripe = true;
  double y = 0.18;
  p.to(0.42, y, white, 0.04);
  while (y < 0.7) {  // Cornish-ware stripes up the belly
    p.edge(stripe ? blue : white);
    y += stripe ? 0.09 : 0.05;
    double r = 0.42 - 0.1 * std::pow((y - 0.18) / 0.52, 2);
    p.to(r, y, stripe ? blue : white);
    stripe = !stripe;
  }
  p.edge(white);
  p.to(0.33, 0.8, white, 0.04);
  p.to(0.36, 0.93, white, 0.04);
  p.to(0.37, 0.95, white);
  p.to(0.33, 0.95, white);
  p.to(0.3, 0.9, white);  // down the inside
  p.to(0.27, 0.6, white);
  p.edge(srgb(0.95, 0.93, 0.86));  // the milk
  p.to(0, 0.6, srgb(0.95, 0.93, 0.86));
  m.extras.push_back(handle({-0.33, 0.82, 0}, {-0.4, 0.3, 0}, 0.24, 0.045, white, {-1, 0, 0}));
  return m;
}

PropMesh cup(Color body) {
  PropMesh m;
  Color saucer = srgb(0.97, 0.95, 0.9), tea = srgb(0.45, 0.24, 0.1);
  Profile& p = m.body;
  // Saucer, then the cup standing on it; its inside down to the tea.
  p.to(0, 0.0, saucer);
  p.to(0.32, 0.0, saucer, 0.1);
  p.to(0.36, 0.01, saucer);
  p.to(0.53, 0.045, saucer, 0.04);
  p.to(0.55, 0.06, saucer);
  p.to(0.52, 0.065, saucer);
  p.to(0.3, 0.04, saucer, 0.05);
  p.to(0.22, 0.045, saucer);
  p.edge(body);
  p.to(0.22, 0.07, body);
  p.to(0.3, 0.16, body, 0.03);
  p.to(0.37, 0.4, body, 0.04);
  p.to(0.39, 0.58, body, 0.04);
  p.to(0.39, 0.62, body);
  p.edge(srgb(0.97, 0.95, 0.9));
  p.to(0.36, 0.62, srgb(0.97, 0.95, 0.9));
  p.to(0.35, 0.55, srgb(0.97, 0.95, 0.9));
  p.edge(tea);
  p.to(0.0, 0.52, tea, 0.12);
  m.extras.push_back(handle({0.37, 0.5, 0}, {0.33, 0.22, 0}, 0.16, 0.035, body, {1, 0, 0}));
  return m;
}

PropMesh shaker(Color body) {
  PropMesh m;
  Color cap = srgb(0.78, 0.8, 0.82);
  Profile& p = m.body;
  p.to(0, 0, body);
  p.to(0.19, 0, body, 0.1);
  p.to(0.22, 0.03, body);
  p.to(0.2, 0.2, body, 0.04);
  p.to(0.16, 0.38, body, 0.04);
  p.to(0.18, 0.48, body);
  p.edge(cap);
  p.to(0.185, 0.5, cap);
  p.to(0.17, 0.6, cap, 0.03);
  p.to(0.11, 0.68, cap, 0.02);
  p.to(0.05, 0.715, cap);
  p.to(0, 0.72, cap);
  return m;
}

// Scales the prop so that its body's widest point is the footprint radius and its highest
// point the top height.
void fit(PropMesh& m, Mesh& body, double radius, double top) {
  double max_r = 0, max_y = 0;
  for (const Vec2& q : m.body.points) max_r = std::max(max_r, q.x);
  for (const Vec2& q : m.body.points) max_y = std::max(max_y, q.y);
  for (const Mesh& e : m.extras) {
    for (const Vertex& v : e.vertices) max_y = std::max(max_y, v.pos.y);
  }
  Vec3 s{radius / max_r, top / max_y, radius / max_r};
  eng::Transform t{eng::Basis::scaling(s), {}};
  body.transform(t);
  for (Mesh& e : m.extras) e.transform(t);
}

// The teapot's polka dots.
const Color DOT = srgb(0.98, 0.94, 0.85);
constexpr double DOT_SPACING = 0.16, DOT_RADIUS = 0.035;

}  // namespace

Scene build_props(const Layout& layout) {
  Scene s;
  int china = s.material("china", {1, 1, 1, 1}, 0.2);
  std::vector<Color> cup_colours = {srgb(0.92, 0.42, 0.36), srgb(0.98, 0.78, 0.3),
                                    srgb(0.55, 0.7, 0.45)};
  int cups = 0;
  for (size_t i = 0; i < layout.props.size(); ++i) {
    const Prop& prop = layout.props[i];
    PropMesh m;
    bool dots = false;  // polka dots on the belly, below the lid
    if (prop.kind == "teapot") {
      m = teapot();
      dots = true;
    } else if (prop.kind == "sugar_bowl") {
      m = sugar_bowl();
    } else if (prop.kind == "milk_jug") {
      m = milk_jug();
    } else if (prop.kind == "salt") {
      m = shaker(srgb(0.97, 0.96, 0.94));
    } else if (prop.kind == "pepper") {
      m = shaker(srgb(0.35, 0.25, 0.2));
    } else {
      Color c = cup_colours[cups++ % cup_colours.size()];
      m = cup(c);
    }
    // The body turned at its full count and, for its levels of detail, at fewer steps: a
    // coarse turn keeps the outline round and the bands sharp, where a simplified one breaks
    // thin walls into shards. The teapot, the largest piece, keeps more steps.
    auto turned = [&](int segments, bool corners_only = false) {
      Mesh body = corners_only ? m.body.corners().turn(segments) : m.body.turn(segments);
      if (dots) {
        const Profile& outline = corners_only ? m.body.corners() : m.body;
        body.append(dot_decals(outline, DOT, DOT_SPACING, DOT_RADIUS, 1.5, 0.05, 0.94));
      }
      PropMesh placed = m;
      fit(placed, body, prop.radius, prop.top);
      return body;
    };
    Mesh body = turned(64);
    Mesh none;
    fit(m, none, prop.radius, prop.top);  // the extras, placed as the body
    char name[48];
    std::snprintf(name, sizeof name, "%s_%zu", prop.kind.c_str(), i);
    int node = s.add_node(name, -1, {prop.x, 0.0, prop.z});
    s.add(node, body, china);
    const std::vector<int> level_steps = dots ? std::vector<int>{48, 28} : std::vector<int>{32, 20};
    // The coarsest level is turned through the outline's corners only: the points along
    // straight spans change no outline, only how finely the shading follows the profile, and
    // the merged crockery (one screen size for the whole tray) mostly draws this level. The
    // teapot's dots lie over the body as flat discs at every level, so they need no rows.
    for (size_t k = 0; k < level_steps.size(); ++k) {
      bool corners_only = k + 1 == level_steps.size();
      s.nodes[size_t(node)].lods.push_back(
          {Primitive{turned(level_steps[k], corners_only), china}});
    }
    // Handles and spouts reach past the footprint, so they hang on a node of their own.
    if (!m.extras.empty()) {
      int parts = s.add_node(std::string(name) + "_handle", node);
      for (const Mesh& e : m.extras) s.add(parts, e, china);
    }
  }
  return s;
}

}  // namespace modelgen
