// The kitchen around the table: floor, walls, cabinets and window, chairs, the tablecloth over
// the oval table (its top is the plane y = 0, its outline the layout's ellipse) and a sleeping
// cat on a cushion in the corner.
#include <algorithm>
#include <cmath>

#include "tools/modelgen/models.h"
#include "tools/modelgen/sdf.h"
#include "tools/modelgen/shapes.h"
#include "tools/modelgen/simplify.h"

namespace modelgen {
namespace {

using eng::PI;

constexpr double FLOOR_Y = -5.0;  // the table stands about 5 units tall
constexpr double BACK_WALL_Z = -10.5;
constexpr double SIDE_WALL_X = 13.5;
constexpr double ROOM_FRONT_Z = 14.0;
constexpr double WALL_TOP = 18.0;

// A deterministic value in [0, 1) for integer coordinates.
double hash01(int a, int b) {
  uint32_t h = static_cast<uint32_t>(a) * 0x8DA6B343u ^ static_cast<uint32_t>(b) * 0xD8163841u;
  h = (h ^ (h >> 13)) * 0x85EBCA6Bu;
  h ^= h >> 16;
  return (h & 0xFFFF) / 65536.0;
}

// Clips a convex polygon (in x, z) to the inside of another convex polygon (counter-clockwise).
std::vector<Vec2> clip_convex(std::vector<Vec2> poly, const std::vector<Vec2>& clip) {
  for (size_t e = 0; e < clip.size() && !poly.empty(); ++e) {
    Vec2 a = clip[e], b = clip[(e + 1) % clip.size()];
    auto inside = [&](Vec2 p) {
      return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0;
    };
    std::vector<Vec2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
      bool pin = inside(p), qin = inside(q);
      if (pin) out.push_back(p);
      if (pin != qin) {
        Vec2 d = q - p, ab = b - a;
        double t = (ab.x * (a.y - p.y) - ab.y * (a.x - p.x)) / (ab.x * d.y - ab.y * d.x);
        out.push_back(p + d * t);
      }
    }
    poly = out;
  }
  return poly;
}

Mesh flat_polygon(const std::vector<Vec2>& poly, double y, Color c) {
  std::vector<Vec3> pts;
  for (const Vec2& p : poly) pts.push_back({p.x, y, p.y});
  return polygon(pts, {0, 1, 0}, c);
}

// ------------------------------------------------------------ table and cloth

void add_table(Scene& s, const Layout& lay) {
  const int n = 256;
  std::vector<Vec2> outline;
  for (int i = 0; i < n; ++i) {
    double a = 2 * PI * i / n;
    outline.push_back({lay.table_rx * std::cos(a), lay.table_rz * std::sin(a)});
  }
  // Gingham: cream, rose stripes, and a deeper rose where they cross.
  Color cream = srgb(0.98, 0.94, 0.86), stripe = srgb(0.95, 0.78, 0.7),
        cross = srgb(0.88, 0.6, 0.55);
  const double cell = 0.6;
  Mesh top;
  int ni = static_cast<int>(std::ceil(lay.table_rx / cell)),
      nj = static_cast<int>(std::ceil(lay.table_rz / cell));
  for (int j = -nj; j < nj; ++j) {
    for (int i = -ni; i < ni; ++i) {
      double x0 = i * cell, z0 = j * cell;
      std::vector<Vec2> sq = {{x0, z0}, {x0 + cell, z0}, {x0 + cell, z0 + cell}, {x0, z0 + cell}};
      std::vector<Vec2> piece = clip_convex(sq, outline);
      if (piece.size() < 3) continue;
      bool a = (i & 1) != 0, b = (j & 1) != 0;
      top.append(flat_polygon(piece, 0.0, a && b ? cross : (a || b ? stripe : cream)));
    }
  }
  // The skirt hangs over the rim in soft folds, a little flared, with a scalloped hem.
  Mesh skirt;
  const double drop = 0.62;
  // The cloth is straight from rim to hem; only the hem band (the last sixth) needs its rows.
  const double row_t[] = {0.0, 1.0 / 3, 4.0 / 6, 5.0 / 6, 1.0};
  const int rows = 4;
  for (int r = 0; r <= rows; ++r) {
    double t = row_t[r];
    for (int i = 0; i <= n; ++i) {
      double a = 2 * PI * i / n;
      double fold = std::sin(a * 48) * 0.035 * t;
      double out = 0.01 + 0.06 * t * t + fold;
      double hem = r == rows ? 0.05 * std::abs(std::sin(a * 24)) : 0.0;
      Vertex v;
      double ex = std::cos(a), ez = std::sin(a);
      v.pos = {(lay.table_rx + out) * ex, -drop * t + hem, (lay.table_rz + out) * ez};
      Vec3 radial = Vec3{ex / lay.table_rx, 0, ez / lay.table_rz}.normalized();
      v.normal = (radial + Vec3{0, 0.15 * (1 - t), 0}).normalized();
      v.color = r >= rows - 1 ? cross : cream;
      skirt.add(v);
    }
  }
  for (int r = 0; r < rows; ++r) {
    for (int i = 0; i < n; ++i) {
      uint32_t a = r * (n + 1) + i;
      skirt.quad(a, a + 1, a + n + 2, a + n + 1);
    }
  }
  orient_to_normals(skirt);
  int cloth_mat = s.material("cloth", {1, 1, 1, 1}, 0.85);
  int cloth = s.add_node("tablecloth");
  s.add(cloth, top, cloth_mat);
  s.add(cloth, skirt, cloth_mat);

  // The wooden table under it: a slab and four turned legs.
  Color wood = srgb(0.62, 0.4, 0.24);
  int wood_mat = s.material("table_wood", {1, 1, 1, 1}, 0.55);
  int table = s.add_node("table");
  Profile slab;
  slab.to(0, -0.3, wood);
  slab.to(1.0, -0.3, wood);
  slab.to(1.0, -0.02, wood);
  slab.to(0, -0.02, wood);
  Mesh slab_mesh = slab.turn(64);
  slab_mesh.transform({eng::Basis::scaling({lay.table_rx - 0.03, 1, lay.table_rz - 0.03}), {}});
  s.add(table, slab_mesh, wood_mat);
  Profile leg;
  double h = -0.3 - FLOOR_Y;
  leg.to(0, 0, wood);
  leg.to(0.2, 0, wood);
  leg.to(0.24, 0.15, wood);
  leg.to(0.18, 0.5, wood);
  leg.to(0.2, 0.6 * h, wood, 0.4);
  leg.to(0.34, 0.7 * h, wood, 0.1);
  leg.to(0.22, 0.8 * h, wood, 0.1);
  leg.to(0.3, 0.92 * h, wood, 0.1);
  leg.to(0.32, h, wood);
  leg.to(0, h, wood);
  for (int k = 0; k < 4; ++k) {
    Mesh m = leg.turn(16);
    m.translate(
        {(k & 1 ? 1 : -1) * lay.table_rx * 0.62, FLOOR_Y, (k & 2 ? 1 : -1) * lay.table_rz * 0.55});
    s.add(table, m, wood_mat);
  }
}

// ------------------------------------------------------------ room

void add_room(Scene& s) {
  // Floor planks along x, staggered, each a slightly different tone.
  Mesh floor;
  const double plank = 0.8;
  int row = 0;
  for (double z = BACK_WALL_Z; z < ROOM_FRONT_Z; z += plank, ++row) {
    double x = -SIDE_WALL_X - hash01(row, 0) * 3.0;
    int piece = 0;
    while (x < SIDE_WALL_X) {
      double len = 3.0 + hash01(row, ++piece) * 4.0;
      double x1 = std::min(SIDE_WALL_X, x + len);
      double x0 = std::max(-SIDE_WALL_X, x);
      double tone = 0.9 + 0.14 * hash01(piece, row + 100);
      Color c = srgb(0.66 * tone, 0.44 * tone, 0.28 * tone);
      double gap = 0.025;
      std::vector<Vec3> q = {{x0 + gap, FLOOR_Y, z + gap},
                             {x1 - gap, FLOOR_Y, z + gap},
                             {x1 - gap, FLOOR_Y, z + plank - gap},
                             {x0 + gap, FLOOR_Y, z + plank - gap}};
      floor.append(polygon(q, {0, 1, 0}, c));
      x = x1;
    }
  }
  // The dark gaps between the planks.
  floor.append(polygon({{-SIDE_WALL_X, FLOOR_Y - 0.01, BACK_WALL_Z},
                        {SIDE_WALL_X, FLOOR_Y - 0.01, BACK_WALL_Z},
                        {SIDE_WALL_X, FLOOR_Y - 0.01, ROOM_FRONT_Z},
                        {-SIDE_WALL_X, FLOOR_Y - 0.01, ROOM_FRONT_Z}},
                       {0, 1, 0}, srgb(0.3, 0.18, 0.1)));
  int floor_node = s.add_node("floor");
  s.add(floor_node, floor, s.material("floor_wood", {1, 1, 1, 1}, 0.6));

  // Striped wallpaper on three walls.
  Mesh walls;
  Color paper_a = srgb(0.98, 0.9, 0.72), paper_b = srgb(0.95, 0.84, 0.64);
  const double stripe = 0.9;
  auto wall = [&](Vec3 origin, Vec3 along, double length, Vec3 normal) {
    int k = 0;
    for (double u = 0; u < length; u += stripe, ++k) {
      double u1 = std::min(length, u + stripe);
      Vec3 a = origin + along * u, b = origin + along * u1;
      walls.append(
          polygon({a, b, b + Vec3{0, WALL_TOP - FLOOR_Y, 0}, a + Vec3{0, WALL_TOP - FLOOR_Y, 0}},
                  normal, k % 2 ? paper_b : paper_a));
    }
  };
  wall({-SIDE_WALL_X, FLOOR_Y, BACK_WALL_Z}, {1, 0, 0}, 2 * SIDE_WALL_X, {0, 0, 1});
  wall({-SIDE_WALL_X, FLOOR_Y, ROOM_FRONT_Z}, {0, 0, -1}, ROOM_FRONT_Z - BACK_WALL_Z, {1, 0, 0});
  wall({SIDE_WALL_X, FLOOR_Y, BACK_WALL_Z}, {0, 0, 1}, ROOM_FRONT_Z - BACK_WALL_Z, {-1, 0, 0});
  int walls_node = s.add_node("walls");
  s.add(walls_node, walls, s.material("wallpaper", {1, 1, 1, 1}, 0.9));

  // Baseboards along the walls.
  Color board = srgb(0.96, 0.93, 0.86);
  Mesh boards;
  const double bh = 0.7, bd = 0.12;
  boards.append(chamfer_box({0, FLOOR_Y + bh / 2, BACK_WALL_Z + bd / 2},
                            {SIDE_WALL_X, bh / 2, bd / 2}, 0.03, board));
  double mid_z = (ROOM_FRONT_Z + BACK_WALL_Z) / 2, half_z = (ROOM_FRONT_Z - BACK_WALL_Z) / 2;
  boards.append(chamfer_box({-SIDE_WALL_X + bd / 2, FLOOR_Y + bh / 2, mid_z},
                            {bd / 2, bh / 2, half_z}, 0.03, board));
  boards.append(chamfer_box({SIDE_WALL_X - bd / 2, FLOOR_Y + bh / 2, mid_z},
                            {bd / 2, bh / 2, half_z}, 0.03, board));
  int boards_node = s.add_node("baseboard");
  s.add(boards_node, boards, s.material("paint_white", {1, 1, 1, 1}, 0.5));

  // Mouse holes: dark arches in the baseboard with a worn rim.
  Mesh holes;
  Color dark = srgb(0.06, 0.04, 0.03), rim = srgb(0.55, 0.38, 0.25);
  auto hole = [&](Vec3 base, Vec3 along, Vec3 normal) {
    const double w = 0.42, hgt = 0.5;
    std::vector<Vec3> arch;
    arch.push_back(base - along * w + normal * 0.005);
    for (int i = 0; i <= 16; ++i) {
      double a = PI * i / 16;
      arch.push_back(base + Vec3{0, hgt - w, 0} - along * (w * std::cos(a)) +
                     Vec3{0, w * std::sin(a), 0} + normal * 0.005);
    }
    arch.push_back(base + along * w + normal * 0.005);
    holes.append(polygon(arch, normal, dark));
    std::vector<Vec3> rim_path(arch.begin() + 1, arch.end() - 1);
    rim_path.insert(rim_path.begin(), arch.front());
    rim_path.push_back(arch.back());
    holes.append(tube(rim_path, std::vector<double>(rim_path.size(), 0.04), 8, rim));
  };
  hole({10.5, FLOOR_Y, BACK_WALL_Z + bd + 0.001}, {1, 0, 0}, {0, 0, 1});
  hole({-SIDE_WALL_X + bd + 0.001, FLOOR_Y, -1.5}, {0, 0, 1}, {1, 0, 0});
  hole({SIDE_WALL_X - bd - 0.001, FLOOR_Y, 2.5}, {0, 0, -1}, {-1, 0, 0});
  int holes_node = s.add_node("mouse_holes");
  s.add(holes_node, holes, s.material("hole", {1, 1, 1, 1}, 0.9));
}

// ------------------------------------------------------------ cabinets, window

// A brass knob facing +z, its foot at the origin. The coarse one keeps the bulb's outline and
// its stem in 42 triangles: all a knob a dozen pixels across needs.
Mesh knob_mesh(Color brass, bool coarse = false) {
  Profile knob;
  if (coarse) {
    knob.to(0.06, 0, brass);  // no cap: the foot sits on the door
    knob.to(0.05, 0.1, brass);
    knob.to(0.13, 0.18, brass);
    knob.to(0.1, 0.26, brass);
    knob.to(0, 0.28, brass);
  } else {
    knob.to(0, 0, brass);
    knob.to(0.06, 0, brass);
    knob.to(0.05, 0.1, brass);
    knob.to(0.13, 0.18, brass);
    knob.to(0.1, 0.26, brass);
    knob.to(0, 0.28, brass);
  }
  Mesh m = knob.turn(coarse ? 6 : 10);
  m.transform(trs({}, {PI / 2, 0, 0}));
  return m;
}

// The cabinets' boxes: chamfered (the light along the edges of a one-step bevel in 40 % of its
// triangles) and, for a coarse level, sharp. Built by hand, not simplified: the simplifier bends
// the doors' flat fronts and shades them in bands. The run of cabinets spans the view, so its
// level goes by its size, not by how few triangles flat boxes need: they get as few as they can.
struct CabinetBoxes {
  Mesh chamfered, sharp;
  void add(Vec3 center, Vec3 half, double r, Color c) {
    chamfered.append(chamfer_box(center, half, r, c));
    sharp.append(bevel_box(center, half, 0.0, c, 1));
  }
};

void add_cabinets(Scene& s) {
  Color carcass = srgb(0.55, 0.72, 0.62), door = srgb(0.6, 0.78, 0.67),
        counter = srgb(0.8, 0.6, 0.4);
  Color brass = srgb(0.9, 0.72, 0.35);
  CabinetBoxes cab, top;
  std::vector<Vec3> knobs;  // where each knob's foot sits on its door
  const double x0 = -4.5, x1 = SIDE_WALL_X - 0.3;
  const double depth = 3.4, height = 6.0;
  const double front = BACK_WALL_Z + depth;
  cab.add({(x0 + x1) / 2, FLOOR_Y + 0.4 + (height - 0.4) / 2, BACK_WALL_Z + depth / 2},
          {(x1 - x0) / 2, (height - 0.4) / 2, depth / 2}, 0.05, carcass);
  // Recessed toe kick.
  cab.add({(x0 + x1) / 2, FLOOR_Y + 0.2, BACK_WALL_Z + depth / 2 - 0.2},
          {(x1 - x0) / 2 - 0.1, 0.2, depth / 2 - 0.2}, 0.0, srgb(0.3, 0.35, 0.3));
  top.add({(x0 + x1) / 2, FLOOR_Y + height + 0.15, BACK_WALL_Z + depth / 2 + 0.1},
          {(x1 - x0) / 2 + 0.1, 0.15, depth / 2 + 0.1}, 0.06, counter);
  int doors = static_cast<int>(std::floor((x1 - x0) / 2.2));
  double dw = (x1 - x0) / doors;
  for (int i = 0; i < doors; ++i) {
    double cx = x0 + dw * (i + 0.5);
    // A drawer on top, a panelled door below.
    cab.add({cx, FLOOR_Y + height - 0.7, front + 0.06}, {dw / 2 - 0.08, 0.45, 0.06}, 0.05, door);
    cab.add({cx, FLOOR_Y + 2.75, front + 0.06}, {dw / 2 - 0.08, 2.15, 0.06}, 0.05, door);
    cab.add({cx, FLOOR_Y + 2.75, front + 0.125}, {dw / 2 - 0.4, 1.8, 0.02}, 0.02, carcass);
    for (int k = 0; k < 2; ++k)
      knobs.push_back({cx + (i % 2 ? -1 : 1) * (dw / 2 - 0.45) * k,
                       FLOOR_Y + (k ? 4.0 : height - 0.7), front + 0.12});
  }
  // Wall cupboards on either side of the window.
  const double up_y0 = FLOOR_Y + 10.0, up_y1 = FLOOR_Y + 14.5, up_depth = 1.8;
  const double win_x0 = 1.0, win_x1 = 6.5;
  for (int side = 0; side < 2; ++side) {
    double a = side ? win_x1 + 0.8 : x0, b = side ? x1 : win_x0 - 0.8;
    cab.add({(a + b) / 2, (up_y0 + up_y1) / 2, BACK_WALL_Z + up_depth / 2},
            {(b - a) / 2, (up_y1 - up_y0) / 2, up_depth / 2}, 0.05, carcass);
    int n = std::max(1, static_cast<int>(std::round((b - a) / 2.2)));
    double w = (b - a) / n;
    for (int i = 0; i < n; ++i) {
      double cx = a + w * (i + 0.5);
      cab.add({cx, (up_y0 + up_y1) / 2, BACK_WALL_Z + up_depth + 0.06},
              {w / 2 - 0.08, (up_y1 - up_y0) / 2 - 0.1, 0.06}, 0.05, door);
      knobs.push_back(
          {cx + (i % 2 ? -1 : 1) * (w / 2 - 0.4), up_y0 + 0.6, BACK_WALL_Z + up_depth + 0.12});
    }
  }
  int cab_node = s.add_node("cabinets");
  int paint = s.material("cabinet_paint", {1, 1, 1, 1}, 0.5);
  int wood = s.material("counter_wood", {1, 1, 1, 1}, 0.45);
  s.add(cab_node, cab.chamfered, paint);
  s.add(cab_node, top.chamfered, wood);
  s.nodes[size_t(cab_node)].lods.push_back({{cab.sharp, paint}, {top.sharp, wood}});
  // One node per knob: each picks its own level by its own size on screen (as one group, they
  // would span the whole run of cabinets and always draw in full).
  int knobs_node = s.add_node("knobs");
  int metal = s.material("brass", {1, 1, 1, 1}, 0.3, 0.9);
  for (size_t i = 0; i < knobs.size(); ++i) {
    int k = s.add_node("knob_" + std::to_string(i), knobs_node, knobs[i]);
    s.add(k, knob_mesh(brass), metal);
    s.nodes[size_t(k)].lods.push_back({{knob_mesh(brass, true), metal}});
  }
}

void add_window(Scene& s) {
  const double x0 = 1.0, x1 = 6.5, y0 = FLOOR_Y + 8.2, y1 = FLOOR_Y + 14.2;
  const double z = BACK_WALL_Z;
  Color frame = srgb(0.97, 0.96, 0.92), glass = srgb(0.72, 0.86, 0.96),
        sky = srgb(0.85, 0.93, 0.98);
  Mesh panes, frames;
  // The view: a pale sky brightening towards the top.
  Mesh pane =
      polygon({{x0, y0, z + 0.01}, {x1, y0, z + 0.01}, {x1, y1, z + 0.01}, {x0, y1, z + 0.01}},
              {0, 0, 1}, glass);
  pane.vertices[3].color = sky;
  pane.vertices[4].color = sky;
  panes.append(pane);
  const double t = 0.18;
  frames.append(chamfer_box({(x0 + x1) / 2, y0 - t / 2, z + 0.12}, {(x1 - x0) / 2 + t, t, 0.12},
                            0.04, frame));
  frames.append(chamfer_box({(x0 + x1) / 2, y1 + t / 2, z + 0.12}, {(x1 - x0) / 2 + t, t, 0.12},
                            0.04, frame));
  frames.append(
      chamfer_box({x0 - t / 2, (y0 + y1) / 2, z + 0.12}, {t, (y1 - y0) / 2, 0.12}, 0.04, frame));
  frames.append(
      chamfer_box({x1 + t / 2, (y0 + y1) / 2, z + 0.12}, {t, (y1 - y0) / 2, 0.12}, 0.04, frame));
  frames.append(chamfer_box({(x0 + x1) / 2, (y0 + y1) / 2, z + 0.08}, {0.06, (y1 - y0) / 2, 0.06},
                            0.02, frame));
  frames.append(chamfer_box({(x0 + x1) / 2, (y0 + y1) / 2, z + 0.08}, {(x1 - x0) / 2, 0.06, 0.06},
                            0.02, frame));
  // The sill, with a little pot of herbs.
  frames.append(chamfer_box({(x0 + x1) / 2, y0 - 0.3, z + 0.5}, {(x1 - x0) / 2 + 0.5, 0.1, 0.5},
                            0.04, frame));
  int node = s.add_node("window");
  int glass_mat = s.material("window_glass", {1, 1, 1, 1}, 0.1);
  s.materials[glass_mat].emissive = srgb(0.55, 0.62, 0.66);
  s.add(node, panes, glass_mat);
  s.add(node, frames, s.material("paint_white", {1, 1, 1, 1}, 0.5));
  Profile pot;
  Color terracotta = srgb(0.8, 0.45, 0.3), leaf = srgb(0.4, 0.65, 0.3);
  pot.to(0, 0, terracotta);
  pot.to(0.3, 0, terracotta);
  pot.to(0.4, 0.5, terracotta);
  pot.to(0.45, 0.6, terracotta);
  pot.to(0.38, 0.6, terracotta);
  pot.edge(srgb(0.35, 0.22, 0.15));
  pot.to(0, 0.55, srgb(0.35, 0.22, 0.15));
  Mesh pot_mesh = pot.turn(20);
  pot_mesh.translate({2.3, y0 - 0.2, z + 0.5});
  sdf::Field bush = sdf::blend({sdf::sphere({2.3, y0 + 0.75, z + 0.5}, 0.35, leaf),
                                sdf::sphere({2.0, y0 + 0.6, z + 0.55}, 0.28, leaf),
                                sdf::sphere({2.6, y0 + 0.62, z + 0.45}, 0.3, leaf)},
                               0.1);
  pot_mesh.append(sdf::polygonise(bush, {{1.5, y0 + 0.2, z}, {3.1, y0 + 1.2, z + 1.0}}, 0.06));
  s.add(node, pot_mesh, s.material("pot", {1, 1, 1, 1}, 0.7));

  // Curtains: gathered panels either side and a valance across the top.
  Mesh cloth;
  Color red = srgb(0.88, 0.36, 0.3), light = srgb(0.98, 0.9, 0.82);
  auto panel = [&](double xa, double xb, double ya, double yb, double folds, double depth_amp,
                   bool hem) {
    // Folds run across, the cloth hangs straight down: rows only where the hem band ends.
    const int nu = 48, nv = 3;
    const double row_v[] = {0.0, 1.0 / 12, 2.0 / 12, 1.0};
    uint32_t base = static_cast<uint32_t>(cloth.vertices.size());
    for (int j = 0; j <= nv; ++j) {
      for (int i = 0; i <= nu; ++i) {
        double u = double(i) / nu, v = row_v[j];
        double ph = u * folds * 2 * PI;
        Vertex vert;
        vert.pos = {eng::lerp(xa, xb, u), eng::lerp(ya, yb, v),
                    z + 0.35 + depth_amp * (1 + std::sin(ph))};
        vert.normal =
            Vec3{-depth_amp * folds * 2 * PI * std::cos(ph) / (xb - xa), 0, 1}.normalized();
        bool check =
            (static_cast<int>(std::floor(u * folds * 2)) + (hem && v < 0.12 ? 1 : 0)) % 2 == 0;
        vert.color = hem && v < 0.12 ? light : (check ? red : eng::lerp(red, light, 0.25));
        cloth.add(vert);
      }
    }
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        uint32_t a = base + j * (nu + 1) + i;
        cloth.quad(a, a + 1, a + nu + 2, a + nu + 1);
      }
  };
  panel(x0 - 1.2, x0 + 0.6, y0 - 0.6, y1 + 0.5, 3, 0.12, true);
  panel(x1 - 0.6, x1 + 1.2, y0 - 0.6, y1 + 0.5, 3, 0.12, true);
  panel(x0 - 1.3, x1 + 1.3, y1 - 0.6, y1 + 0.7, 9, 0.08, true);
  orient_to_normals(cloth);
  int curtains = s.add_node("curtains");
  s.add(curtains, cloth, s.material("curtain_cloth", {1, 1, 1, 1}, 0.9));
}

// ------------------------------------------------------------ chairs

Mesh chair_mesh() {
  Color wood = srgb(0.9, 0.66, 0.45), cushion = srgb(0.86, 0.42, 0.36);
  Mesh m;
  const double seat_y = FLOOR_Y + 3.0, w = 1.3, d = 1.2;
  m.append(bevel_box({0, seat_y, 0}, {w, 0.12, d}, 0.06, wood));
  m.append(bevel_box({0, seat_y + 0.2, 0.05}, {w - 0.12, 0.1, d - 0.15}, 0.09, cushion));
  for (int k = 0; k < 4; ++k) {
    double x = (k & 1 ? 1 : -1) * (w - 0.15), z = (k & 2 ? 1 : -1) * (d - 0.15);
    m.append(
        bevel_box({x, (FLOOR_Y + seat_y) / 2, z}, {0.1, (seat_y - FLOOR_Y) / 2, 0.1}, 0.03, wood));
  }
  // The back stands at +z: two posts, a curved top rail and three spindles.
  const double top = seat_y + 3.6;
  for (int side = -1; side <= 1; side += 2)
    m.append(bevel_box({side * (w - 0.15), (seat_y + top) / 2, d - 0.12},
                       {0.1, (top - seat_y) / 2, 0.1}, 0.04, wood));
  m.append(bevel_box({0, top - 0.3, d - 0.12}, {w - 0.05, 0.32, 0.1}, 0.08, wood));
  for (int i = -1; i <= 1; ++i)
    m.append(tube({{i * 0.45, seat_y + 0.1, d - 0.12}, {i * 0.45, top - 0.5, d - 0.12}},
                  {0.06, 0.06}, 10, wood));
  return m;
}

void add_chairs(Scene& s, const Layout& lay) {
  Mesh chairs;
  struct Place {
    double x, z, yaw;
  };
  // Backs away from the table; none on the camera's side.
  const Place places[] = {{-2.6, -lay.table_rz - 0.3, 0.0},
                          {2.6, -lay.table_rz - 0.3, 0.0},
                          {-lay.table_rx - 0.5, 0.3, PI / 2},
                          {lay.table_rx + 0.5, -0.3, -PI / 2}};
  for (const Place& p : places) {
    Mesh c = chair_mesh();
    // chair_mesh has its back at +z; turn it so the back faces away from the table.
    c.transform(trs({p.x, 0, p.z}, {0, p.yaw + PI, 0}));
    chairs.append(c);
  }
  int node = s.add_node("chairs");
  s.add(node, chairs, s.material("chair_wood", {1, 1, 1, 1}, 0.6));
}

// ------------------------------------------------------------ the cat

void add_cat(Scene& s) {
  using namespace sdf;
  Color ginger = srgb(0.95, 0.6, 0.3), dark = srgb(0.8, 0.42, 0.18), white = srgb(1.0, 0.95, 0.9);
  Color pink = srgb(0.95, 0.6, 0.62), line = srgb(0.25, 0.12, 0.08), pillow = srgb(0.45, 0.5, 0.78);
  const double cy = 0.55;  // top of the cushion
  Field body = ellipsoid({0.2, cy + 0.62, 0}, {1.35, 0.72, 0.95}, ginger);
  Field head = ellipsoid({-1.0, cy + 0.62, 0.45}, {0.62, 0.55, 0.58}, ginger);
  Field cheek = ellipsoid({-1.2, cy + 0.45, 0.62}, {0.4, 0.3, 0.38}, white);
  Field ear_l = capsule({-1.05, cy + 1.05, 0.2}, {-1.1, cy + 1.45, 0.05}, 0.2, 0.04, ginger);
  Field ear_r = capsule({-1.35, cy + 1.0, 0.55}, {-1.55, cy + 1.35, 0.55}, 0.2, 0.04, ginger);
  Field paws = ellipsoid({-0.8, cy + 0.2, 0.85}, {0.55, 0.18, 0.22}, white);
  std::vector<Vec3> tail_path;
  Field tail;
  for (int i = 0; i < 8; ++i) {
    double a = -0.3 + i * 0.35;
    Vec3 p{0.2 + 1.45 * std::cos(a), cy + 0.2, 0.25 + 1.05 * std::sin(a)};
    Field seg = sphere(p, 0.2 - 0.006 * i, i > 5 ? dark : ginger);
    tail = tail ? blend(tail, seg, 0.25) : seg;
  }
  Field f = blend({body, head, ear_l, ear_r}, 0.25);
  f = blend(f, cheek, 0.15);
  f = blend(f, paws, 0.12);
  f = blend(f, tail, 0.1);
  // Tabby stripes across the back, closed eyes, a pink nose.
  f = recolor(
      f,
      [=](Vec3 p) {
        double stripe = std::abs(std::sin(p.x * 5.0 + 0.3 * std::sin(p.z * 3))) - 0.35;
        return Sample{std::max(stripe, cy + 0.9 - p.y), {}};
      },
      dark, 0.05);
  for (int side = 0; side < 2; ++side) {
    Vec3 e = side ? Vec3{-1.48, cy + 0.75, 0.72} : Vec3{-1.15, cy + 0.78, 0.93};
    f = recolor(f, capsule(e - Vec3{0.1, 0.02, -0.05}, e + Vec3{0.1, -0.02, -0.05}, 0.03, line),
                line, 0.02);
  }
  f = recolor(f, sphere({-1.45, cy + 0.58, 0.98}, 0.06, pink), pink, 0.02);
  Field cushion = rounded_cylinder({0, cy / 2, 0.1}, 2.0, cy / 2, 0.2, pillow);
  f = unite(f, cushion);
  // A third of the grid's triangles: the cat is big on screen but round and mostly one colour;
  // the weight holds the stripes and the closed eyes.
  Mesh m = polygonise(f, {{-2.2, 0, -2.0}, {2.2, cy + 1.6, 2.2}}, 0.07, 7500, 0.6);
  int cat = s.add_node("cat", -1, {-8.2, FLOOR_Y, -7.6}, {0, -0.5, 0});
  int cat_fur = s.material("cat_fur", {1, 1, 1, 1}, 0.8);
  s.add(cat, m, cat_fur);
  // One level only, a third of the mesh: below that the stripes fade (a tenth loses them),
  // and the cat is big on screen.
  SimplifyOptions third;
  third.target_triangles = m.triangle_count() * 35 / 100;
  third.color_weight = 0.25;
  s.nodes[size_t(cat)].lods.push_back({Primitive{simplify(m, third), cat_fur}});
  // The "z" floats up from just above the cat's head.
  s.add_node("cat_zzz", cat, {-1.2, cy + 1.7, 0.5});
}

}  // namespace

Scene build_kitchen(const Layout& layout) {
  Scene s;
  add_room(s);
  add_cabinets(s);
  add_window(s);
  add_chairs(s, layout);
  add_table(s, layout);
  add_cat(s);
  return s;
}

}  // namespace modelgen
