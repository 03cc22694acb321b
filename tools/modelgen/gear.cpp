// The accessories (helmet, crown), the mousetrap and the slipper.
#include <cmath>

#include "tools/modelgen/models.h"
#include "tools/modelgen/sdf.h"
#include "tools/modelgen/shapes.h"

namespace modelgen {
namespace {

using eng::PI;
using namespace sdf;

// The field squeezed or stretched per axis; the surface is exact, distances only roughly so.
Field stretched(Field f, Vec3 s) {
  double m = std::min({s.x, s.y, s.z});
  return [=](Vec3 p) {
    Sample out = f({p.x / s.x, p.y / s.y, p.z / s.z});
    out.d *= m;
    return out;
  };
}

// A soft shadow on the table under a box of half sizes (hx, hz) around the origin: darkest
// under the box, fading to nothing `spread` beyond its edges. Rings of a rounded rectangle
// lying at height y, the alpha in the vertex colours.
Mesh contact_shadow(double hx, double hz, double spread, double y, double darkness) {
  Mesh m;
  const int around = 28, rings = 4;
  uint32_t centre = m.add({{0, y, 0}, {0, 1, 0}, {0, 0, 0, darkness}, {}});
  for (int k = 0; k < rings; ++k) {
    double t = double(k) / (rings - 1);  // 0 just inside the box's edge, 1 at the outer rim
    double out = spread * std::pow(t, 1.5) - 0.15 * std::min(hx, hz) * (1 - t);
    double alpha = darkness * (1 - t);
    for (int i = 0; i < around; ++i) {
      double a = 2 * PI * i / around;
      // The box's outline with rounded corners, pushed out by `out`.
      double ex = std::copysign(std::pow(std::abs(std::cos(a)), 0.35), std::cos(a));
      double ez = std::copysign(std::pow(std::abs(std::sin(a)), 0.35), std::sin(a));
      m.add({{ex * (hx + out), y, ez * (hz + out)}, {0, 1, 0}, {0, 0, 0, alpha}, {}});
    }
  }
  for (int i = 0; i < around; ++i) {
    uint32_t a = 1 + i, b = 1 + (i + 1) % around;
    m.tri(centre, b, a);  // counter-clockwise seen from above
    for (int k = 0; k + 1 < rings; ++k)
      m.quad(a + k * around, b + k * around, b + (k + 1) * around, a + (k + 1) * around);
  }
  return m;
}

Field above(Field f, double y, double k) {
  return intersect(
      f,
      [y](Vec3 p) {
        return Sample{y - p.y, {}};
      },
      k);
}

// The shape as the node's mesh and, polygonised afresh on coarser grids and put back onto the
// field, as its levels of detail (finest first): coarse copies keep the round shape and the
// painted colours (a band, the gems) far better than simplified ones. `proxy`, made the same
// way, is the shadow's and silhouette's stand-in (engine Mesh::proxy).
struct Level {
  double cell;
  size_t triangles;  // 0: as the grid gives it
};
void add_levels(Scene& s, int node, const Field& f, Bounds b, std::initializer_list<Level> levels,
                Level proxy, int mat) {
  for (const Level& l : levels) {
    bool first = s.nodes[size_t(node)].primitives.empty();
    Mesh m = l.triangles ? polygonise(f, b, l.cell, l.triangles, 0.08, !first)
                         : polygonise(f, b, l.cell);
    if (first)
      s.add(node, m, mat);
    else
      s.nodes[size_t(node)].lods.push_back({Primitive{std::move(m), mat}});
  }
  s.nodes[size_t(node)].proxy = {
      Primitive{polygonise(f, b, proxy.cell, proxy.triangles, 0.08, true), mat}};
}

}  // namespace

// Both accessories sit on the mouse's "hat" point: the top of the head, its origin.
Scene build_helmet(const Layout&) {
  Color yellow = srgb(1.0, 0.78, 0.12), band = srgb(0.95, 0.55, 0.1);
  Field dome = above(ellipsoid({0, -0.075, -0.005}, {0.112, 0.118, 0.118}, yellow), -0.06, 0.008);
  Field ridge = above(ellipsoid({0, -0.07, -0.005}, {0.025, 0.13, 0.128}, yellow), -0.05, 0.005);
  Field brim = stretched(rounded_cylinder({0, 0, 0}, 0.13, 0.008, 0.007, yellow), {1, 1, 1});
  brim = placed(brim, trs({0, -0.062, -0.02}, {0.12, 0, 0}));
  Field f = blend({dome, ridge}, 0.02);
  f = unite(f, brim);
  f = recolor(
      f,
      [](Vec3 p) {
        return Sample{std::abs(p.y + 0.045) - 0.008, {}};
      },
      band, 0.004);
  Scene s;
  int mat = s.material("helmet_plastic", {1, 1, 1, 1}, 0.3);
  int node = s.add_node("helmet");
  add_levels(s, node, f, {{-0.16, -0.09, -0.18}, {0.16, 0.07, 0.16}},
             {{0.0065, 700}, {0.009, 220}, {0.012, 80}}, {0.012, 32}, mat);
  return s;
}

Scene build_crown(const Layout&) {
  Color gold = srgb(1.0, 0.77, 0.22), ruby = srgb(0.85, 0.08, 0.18),
        sapphire = srgb(0.15, 0.35, 0.9);
  Field outer = rounded_cylinder({0, 0.0, 0}, 0.062, 0.022, 0.008, gold);
  Field inner = rounded_cylinder({0, 0.0, 0}, 0.05, 0.04, 0.004, gold);
  Field band = carve(outer, inner, 0.004);
  Field f = band;
  for (int i = 0; i < 5; ++i) {
    double a = 2 * PI * i / 5 - PI / 2;  // one point straight ahead (-z)
    Vec3 base{0.056 * std::cos(a), 0.015, 0.056 * std::sin(a)};
    Vec3 tip{0.062 * std::cos(a), 0.065, 0.062 * std::sin(a)};
    f = blend(f, capsule(base, tip, 0.017, 0.006, gold), 0.01);
    f = unite(f, sphere(tip + Vec3{0, 0.008, 0}, 0.011, gold));
    Vec3 gem_at{0.064 * std::cos(a + PI / 5), 0.0, 0.064 * std::sin(a + PI / 5)};
    f = unite(f, sphere(gem_at, 0.011, i % 2 ? sapphire : ruby));
  }
  f = unite(f, sphere({0, 0.0, -0.064}, 0.013, ruby));
  Scene s;
  int mat = s.material("crown_gold", {1, 1, 1, 1}, 0.25, 0.9);
  int node = s.add_node("crown");
  add_levels(s, node, f, {{-0.09, -0.04, -0.09}, {0.09, 0.09, 0.09}},
             {{0.005, 800}, {0.0065, 260}, {0.0085, 110}}, {0.0085, 44}, mat);
  return s;
}

// A wooden snap trap. Its "bar" swings about its own x axis: 0 lies set towards +z, -pi has
// struck over onto the bait at -z.
Scene build_trap(const Layout&) {
  // Darker wood than the cloth and the crockery, so the board and its bright steel stand out
  // on the table from the game's camera.
  Color wood = srgb(0.5, 0.3, 0.15), wood_dark = srgb(0.32, 0.18, 0.08);
  Color steel = srgb(0.86, 0.87, 0.9), red = srgb(0.85, 0.22, 0.18), cheese = srgb(1.0, 0.8, 0.3);
  Scene s;
  int wood_mat = s.material("trap_wood", {1, 1, 1, 1}, 0.75);
  int metal = s.material("trap_steel", {1, 1, 1, 1}, 0.3, 0.9);
  int bait_mat = s.material("trap_bait", {1, 1, 1, 1}, 0.6);
  int shade_mat = s.material("trap_shadow", {1, 1, 1, 1}, 1.0);
  s.materials[shade_mat].blend = true;
  int root = s.add_node("trap");
  // Its contact shadow: the board sits on the table rather than floating over it.
  int shade = s.add_node("shadow", root);
  s.add(shade, contact_shadow(0.14, 0.27, 0.09, 0.004, 0.75), shade_mat);
  const double top = 0.036;
  Mesh base = bevel_box({0, top / 2, 0}, {0.14, top / 2, 0.27}, 0.008, wood);
  // Grain stripes and a printed label on top.
  for (int i = 0; i < 5; ++i) {
    double x = -0.1 + i * 0.05;
    base.append(bevel_box({x, top + 0.0004, 0.0}, {0.004, 0.0005, 0.25}, 0.0, wood_dark, 1));
  }
  base.append(bevel_box({0, top + 0.0008, 0.17}, {0.07, 0.0008, 0.035}, 0.0, red, 1));
  s.add(root, base, wood_mat);

  // Springs around the hinge wire, the hinge staples and the bait pedal.
  const double hinge_y = top + 0.012;
  Mesh metal_parts;
  metal_parts.append(tube({{-0.13, hinge_y, 0}, {0.13, hinge_y, 0}}, {0.006, 0.006}, 6, steel));
  for (int side = -1; side <= 1; side += 2) {
    std::vector<Vec3> coil;
    std::vector<double> rad;
    // Four turns of eight steps: a thin wire reads as a coil long before it reads as round.
    const int steps = 32;
    for (int i = 0; i <= steps; ++i) {
      double a = i * 2 * PI * 4 / steps;
      coil.push_back({side * (0.03 + 0.05 * i / double(steps)), hinge_y + 0.015 * std::sin(a),
                      0.015 * std::cos(a)});
      rad.push_back(0.0055);
    }
    metal_parts.append(tube(coil, rad, 5, steel));
  }
  metal_parts.append(bevel_box({0, top + 0.003, -0.15}, {0.035, 0.003, 0.045}, 0.002, steel, 1));
  // The catch wire lies along the board towards the set bar.
  metal_parts.append(
      tube({{0, top + 0.005, -0.12}, {0, top + 0.007, 0.2}}, {0.0045, 0.0045}, 6, steel));
  s.add(root, metal_parts, metal);
  Mesh bait = bevel_box({0, top + 0.02, -0.15}, {0.022, 0.014, 0.02}, 0.006, cheese);
  s.add(root, bait, bait_mat);

  int bar = s.add_node("bar", root, {0, hinge_y, 0});
  std::vector<Vec3> loop;
  const double w = 0.115, l = 0.24, rr = 0.03;
  // From the hinge on one side, round the far corners, back to the hinge.
  loop.push_back({-w, 0, 0});
  for (int i = 0; i <= 6; ++i) {
    double a = PI + PI / 2 * i / 6;
    loop.push_back({-w + rr + rr * std::cos(a), 0, l - rr - rr * std::sin(a)});
  }
  for (int i = 0; i <= 6; ++i) {
    double a = PI / 2 + PI / 2 * i / 6;
    loop.push_back({w - rr - rr * std::cos(a), 0, l - rr + rr * std::sin(a)});
  }
  loop.push_back({w, 0, 0});
  // Thick enough to read from the game's camera.
  s.add(bar, tube(loop, std::vector<double>(loop.size(), 0.009), 8, steel), metal);
  return s;
}

// A fluffy house slipper, toe towards -z, its sole's underside on y = 0 around the origin.
Scene build_slipper(const Layout&) {
  Color fluff = srgb(0.98, 0.6, 0.7), sole_col = srgb(0.6, 0.36, 0.38),
        lining = srgb(1.0, 0.93, 0.88);
  Color pom = srgb(1.0, 0.97, 0.95);
  Field sole = stretched(rounded_cylinder({0, 0.03, 0}, 0.2, 0.03, 0.02, sole_col), {0.9, 1, 2.0});
  Field upper = above(ellipsoid({0, 0.05, -0.1}, {0.2, 0.14, 0.29}, fluff), 0.04, 0.02);
  Field opening = ellipsoid({0, 0.16, 0.14}, {0.13, 0.1, 0.2}, lining);
  upper = carve(upper, opening, 0.02);
  upper = displace(upper,
                   [](Vec3 p) { return 0.008 * noise(p * 45.0, 7) + 0.004 * noise(p * 90.0, 3); });
  Field ball = displace(sphere({0, 0.17, -0.2}, 0.065, pom),
                        [](Vec3 p) { return 0.007 * noise(p * 60.0, 11); });
  Field f = blend({sole, upper}, 0.025);
  f = unite(f, ball);
  Scene s;
  int mat = s.material("slipper_fluff", {1, 1, 1, 1}, 0.9);
  int node = s.add_node("slipper");
  // Big on screen: its levels stay finer than the mice's. Its shadow, the aim's cue, needs no
  // more than its outline.
  add_levels(s, node, f, {{-0.24, -0.01, -0.44}, {0.24, 0.26, 0.44}},
             {{0.011, 0}, {0.014, 4200}, {0.018, 2000}}, {0.018, 600}, mat);
  return s;
}

}  // namespace modelgen
