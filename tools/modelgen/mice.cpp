// The four mouse models. Each faces -z with its feet on y = 0; the body is about 0.17 wide
// (half-width) and the nose 0.3 ahead, so the kinds' scales give the sizes the game expects.
// The head and the legs are nodes placed where they join the body, so a pitch swings them.
#include <algorithm>
#include <cmath>

#include "tools/modelgen/models.h"
#include "tools/modelgen/sdf.h"
#include "tools/modelgen/shapes.h"

namespace modelgen {
namespace {

using eng::PI;
using namespace sdf;

struct MouseStyle {
  Color fur, belly, pink, eye;
  Vec3 body_c{0, 0.145, 0.04}, body_r{0.155, 0.13, 0.18};
  double head_r = 0.112;     // skull radius
  double snout_len = 0.075;  // half length of the snout
  double ear_r = 0.072;      // ear disc radius
  double leg_r = 0.03;       // leg thickness
  double tail_len = 0.42, tail_r = 0.024;
  Color tail_col;
  bool headband = false;   // the runner's red sweatband
  bool teeth = false;      // the rat's incisors
  bool cape = false;       // the king's mantle (a part of its own), collar and chain
  double hat_scale = 1.0;  // how big the accessory on "hat" is drawn
  // A darker saddle along the back and the top of the head, and darker ear backs, in this
  // colour (none when fully transparent): a pale mouse then still stands out on a pale cloth.
  Color back{0, 0, 0, 0};
};

// Triangle budgets per part, finest first: the full mesh, then coarser levels for the sizes a
// mouse has in a busy wave (a head some 30 px across, a leg a few). Every level is polygonised
// afresh on a grid of its own and put back onto the field, so it keeps the round shape and the
// painted colours instead of turning lumpy the way a simplified copy does. The busiest wave
// draws some eighty mice, most a few dozen pixels across, so the coarsest levels (also the
// shadow's and the silhouette's proxies) stay near 100-150 triangles a mouse.
struct Level {
  double cell;  // grid spacing
  size_t triangles;
};
constexpr Level HEAD_LEVELS[] = {{0.0155, 640}, {0.0155, 200}, {0.0155, 64}, {0.0155, 44}};
constexpr Level BODY_LEVELS[] = {{0.023, 460}, {0.023, 160}, {0.023, 64}, {0.023, 28}};
constexpr Level CAPED_BODY_LEVELS[] = {{0.023, 330}, {0.023, 120}, {0.023, 64}, {0.023, 28}};
constexpr Level LEG_LEVELS[] = {{0.016, 84}, {0.016, 36}, {0.016, 14}, {0.016, 8}};
constexpr Level MANTLE_LEVELS[] = {{0.012, 300}, {0.012, 110}, {0.012, 48}, {0.012, 24}};
// The shadows' and silhouettes' stand-ins (no eye beads: a flat pass shows none), polygonised
// like the levels; 0 triangles: none, the coarsest level stands in.
constexpr Level HEAD_PROXY{0.0155, 28};
constexpr Level BODY_PROXY{0.023, 18};
constexpr Level MANTLE_PROXY{0.012, 16};
// Tail tubes: sides and segments per level.
constexpr int TAIL_LEVELS[][2] = {{6, 14}, {5, 8}, {4, 5}, {3, 4}};
constexpr double COLOR_WEIGHT = 0.08;  // see SimplifyOptions: holds the eyes and the belly line

// Where the parts join the body.
const Vec3 HEAD_PIVOT{0, 0.19, -0.11};
const double SNOUT_TIP = -0.19;  // head space: 0.3 ahead of the feet' centre
const Vec3 LEG_PIVOTS[4] = {
    {-0.085, 0.105, -0.09}, {0.085, 0.105, -0.09}, {-0.095, 0.11, 0.12}, {0.095, 0.11, 0.12}};
const char* LEG_NAMES[4] = {"leg_fl", "leg_fr", "leg_bl", "leg_br"};

Field body_field(const MouseStyle& st) {
  Field body = ellipsoid(st.body_c, st.body_r, st.fur);
  // Haunches over the back legs and a soft neck towards the head.
  Field haunch_l = ellipsoid({-0.085, 0.13, 0.1}, {0.075, 0.085, 0.1}, st.fur);
  Field haunch_r = ellipsoid({0.085, 0.13, 0.1}, {0.075, 0.085, 0.1}, st.fur);
  Field neck = ellipsoid({0, 0.17, -0.1}, {0.1, 0.1, 0.1}, st.fur);
  Field f = blend({body, haunch_l, haunch_r, neck}, 0.06);
  if (st.back.a > 0) {
    // The saddle: soft-edged, from the neck to the rump, over the top half of the sides.
    f = recolor(f,
                ellipsoid({0, st.body_c.y + st.body_r.y * 0.75, st.body_c.z + 0.01},
                          {st.body_r.x * 0.8, st.body_r.y * 0.6, st.body_r.z * 1.05}, st.back),
                st.back, 0.05);
  }
  // A pale belly underneath.
  f = recolor(f,
              ellipsoid({0, st.body_c.y - st.body_r.y * 0.75, st.body_c.z - 0.02},
                        {st.body_r.x * 0.85, st.body_r.y * 0.6, st.body_r.z * 0.9}, st.belly),
              st.belly, 0.03);
  if (st.cape) {
    // The mantle is a part of its own (mantle_field); the body wears its collar and chain.
    Color ermine = srgb(0.97, 0.95, 0.92), gold = srgb(1.0, 0.78, 0.25);
    Field collar = torus({0, 0.215, -0.06}, 0.095, 0.03, ermine, {0.5, 0, 0});
    Field chain = torus({0, 0.19, -0.13}, 0.07, 0.011, gold, {1.1, 0, 0});
    Field medal = rounded_cylinder({0, 0, 0}, 0.035, 0.008, 0.005, gold);
    medal = placed(medal, trs({0, 0.115, -0.19}, {1.35, 0, 0}));
    f = unite(f, collar);
    f = unite(f, unite(chain, medal));
  }
  return f;
}

// The King Rat's mantle: heavy cloth draped over the back from the shoulders, hanging in folds
// to a hem trimmed with ermine, short of the belly and the legs, so the fur still shows below.
// Matte, in its own material, and a part of its own so the fur's gloss never reaches it.
Field mantle_field(const MouseStyle& st) {
  Color crimson = srgb(0.56, 0.07, 0.12), fold_shade = srgb(0.3, 0.03, 0.07);
  Color gold = srgb(0.95, 0.72, 0.25);
  Color ermine = srgb(0.97, 0.95, 0.92), spot = srgb(0.12, 0.1, 0.1);
  Vec3 c = st.body_c + Vec3{0, 0.01, 0.015};
  Vec3 r = st.body_r;
  // Folds run down the sides from the spine, deeper towards the hem.
  auto fold = [c, r](Vec3 p) {
    double around = std::atan2(p.x, p.y - c.y + 0.1);
    double depth = 0.45 + 0.55 * std::clamp((c.y + r.y - p.y) / r.y, 0.0, 1.0);
    return (0.5 + 0.5 * std::sin(11 * around)) * depth;
  };
  // The hem: lower at the back than at the shoulders.
  auto hem = [c, r](Vec3 p) { return c.y - 0.04 * std::clamp((p.z - c.z) / r.z, -1.0, 1.0); };
  // Solid cloth over the body (the body fills it): its cut faces lie inside the body, and only
  // the thickness of the hem and the front edges shows.
  Field outer = displace(ellipsoid(c, r + Vec3{0.012, 0.012, 0.012}, crimson),
                         [fold](Vec3 p) { return 0.016 * fold(p); });
  double shoulders = c.z - 0.3 * r.z;
  Field draped = intersect(
      outer,
      [hem, shoulders](Vec3 p) {
        return Sample{std::max(hem(p) - p.y, shoulders - p.z), {}};
      },
      0.012);
  // Cloth shade: the folds' hollows darker than their ridges.
  Field shaded = [draped, fold, crimson, fold_shade](Vec3 p) {
    Sample s = draped(p);
    double k = fold(p);
    s.color = lerp(fold_shade, crimson, 0.35 + 0.65 * k);
    return s;
  };
  // A gold edging, then ermine along the hem and across the shoulders where the cloth stands
  // off the body, with its black spots (the cut faces hidden in the body stay plain).
  Field under = ellipsoid(c, r - Vec3{0.004, 0.004, 0.004}, crimson);
  auto band = [hem, shoulders, under](double width) {
    return [=](Vec3 p) {
      return Sample{std::max(std::min(p.y - hem(p), p.z - shoulders) - width, -under(p).d), {}};
    };
  };
  Field trimmed = recolor(shaded, band(0.034), gold, 0.003);
  trimmed = recolor(trimmed, band(0.024), ermine, 0.003);
  for (int i = 0; i < 10; ++i) {
    double a = PI * (i + 0.5) / 10;  // round the back, side to side
    Vec3 at{-std::cos(a) * (r.x + 0.02), 0, c.z + std::sin(a) * (r.z + 0.02)};
    at.y = hem(at) + 0.016;
    trimmed = recolor(trimmed, sphere(at, 0.008, spot), spot, 0.002);
  }
  return trimmed;
}

// Head geometry around the neck pivot; the snout points along -z.
Field head_field(const MouseStyle& st) {
  double r = st.head_r;
  Field skull = ellipsoid({0, 0.03, -0.045}, {r, r * 0.92, r}, st.fur);
  Field cheeks = ellipsoid({0, -0.01, -0.09}, {r * 0.8, r * 0.6, r * 0.6}, st.fur);
  double sl = st.snout_len;
  Field snout = ellipsoid({0, -0.01, SNOUT_TIP + 0.02 + sl}, {0.05, 0.045, sl}, st.fur);
  Field f = blend({skull, cheeks, snout}, 0.04);
  if (st.back.a > 0)  // the saddle runs on over the crown of the head
    f = recolor(f, ellipsoid({0, 0.03 + r * 0.85, 0.0}, {r * 0.55, r * 0.45, r * 0.8}, st.back),
                st.back, 0.03);
  // Lighter muzzle and chin.
  f = recolor(f, ellipsoid({0, -0.04, -0.13}, {0.06, 0.04, 0.08}, st.belly), st.belly, 0.02);
  // Ears: round discs turned outwards, pink inside.
  for (int side = -1; side <= 1; side += 2) {
    double er = st.ear_r;
    Vec3 ec{side * (r * 0.72), 0.03 + r * 0.95, -0.02};
    Vec3 rot{-0.25, side * 0.35, side * 0.55};
    Field ear = rounded_cylinder({0, 0, 0}, er, 0.014, 0.012, st.back.a > 0 ? st.back : st.fur);
    ear = placed(ear, trs(ec, rot + Vec3{PI / 2, 0, 0}));
    Field inner = placed(rounded_cylinder({0, -0.01, 0}, er * 0.72, 0.012, 0.01, st.pink),
                         trs(ec, rot + Vec3{PI / 2, 0, 0}));
    ear = recolor(ear, inner, st.pink, 0.006);
    f = blend(f, ear, 0.015);
    // Eyes: glossy dark beads with a white glint.
    Vec3 eye_c{side * 0.05, 0.05, -0.135};
    Field eye = sphere(eye_c, 0.022, st.eye);
    eye = recolor(eye, sphere(eye_c + Vec3{side * 0.006, 0.013, -0.014}, 0.0065, {1, 1, 1, 1}),
                  {1, 1, 1, 1}, 0.003);
    f = unite(f, eye);
  }
  // The nose at the tip of the snout.
  f = unite(f, sphere({0, -0.005, SNOUT_TIP + 0.02}, 0.022, st.pink));
  if (st.teeth) {
    Color tooth = srgb(0.98, 0.95, 0.82);
    f = unite(f,
              rounded_box({-0.009, -0.055, SNOUT_TIP + 0.04}, {0.008, 0.016, 0.004}, 0.003, tooth));
    f = unite(f,
              rounded_box({0.009, -0.055, SNOUT_TIP + 0.04}, {0.008, 0.016, 0.004}, 0.003, tooth));
  }
  if (st.headband) {
    Color red = srgb(0.9, 0.18, 0.16);
    Field band = torus({0, 0.065, -0.04}, r * 0.93, 0.014, red, {-0.35, 0, 0});
    f = unite(f, band);
  }
  return f;
}

Field leg_field(const MouseStyle& st, bool back) {
  double len = back ? 0.085 : 0.08;
  Field leg = capsule({0, 0, back ? 0.01 : 0}, {0, -len, 0}, st.leg_r * (back ? 1.3 : 1.0),
                      st.leg_r * 0.8, st.fur);
  Field foot = ellipsoid({0, -len - 0.012, -0.025}, {0.032, 0.016, 0.05}, st.pink);
  return blend(leg, foot, 0.015);
}

// The eyes as two small beads of eight triangles each, for the coarse heads: a few hundred
// triangles cannot keep a round eye of the field's, and a mouse without eyes reads as a lump.
// They sit where the field's eyes are, most of each bead inside the head.
Mesh eye_beads(const MouseStyle& st) {
  Mesh m;
  const double r = 0.022;
  for (int side = -1; side <= 1; side += 2) {
    Vec3 c{side * 0.05, 0.05, -0.135};
    const Vec3 dirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    uint32_t v[6];
    for (int i = 0; i < 6; ++i) v[i] = m.add({c + dirs[i] * r, dirs[i], st.eye, {}});
    // Each face joins one x, one y and one z corner, wound outwards.
    for (int x = 0; x < 2; ++x)
      for (int y = 2; y < 4; ++y)
        for (int z = 4; z < 6; ++z) {
          bool flip = ((x == 1) + (y == 3) + (z == 5)) % 2 == 1;
          if (flip)
            m.tri(v[x], v[z], v[y]);
          else
            m.tri(v[x], v[y], v[z]);
        }
  }
  return m;
}

Mesh tail_mesh(const MouseStyle& st, int sides, int n) {
  std::vector<Vec3> path;
  std::vector<double> radius;
  for (int i = 0; i <= n; ++i) {
    double t = double(i) / n;
    double s = t * st.tail_len;
    // Out behind, dipping to the table and curling up at the tip.
    path.push_back(
        {0.06 * std::sin(t * PI * 1.3), 0.0 - 0.07 * std::sin(t * PI * 0.8) + 0.09 * t * t * t, s});
    radius.push_back(st.tail_r * (1.0 - 0.8 * t));
  }
  return tube(path, radius, sides, st.tail_col);
}

// How far a mesh's box lies from another's: the two corners' distances added.
double box_shift(const Mesh& a, const Mesh& b) {
  auto box = [](const Mesh& m) {
    Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (const Vertex& v : m.vertices) {
      lo = {std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y), std::min(lo.z, v.pos.z)};
      hi = {std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y), std::max(hi.z, v.pos.z)};
    }
    return std::pair{lo, hi};
  };
  auto [alo, ahi] = box(a);
  auto [blo, bhi] = box(b);
  return (alo - blo).length() + (ahi - bhi).length();
}

// A level may move the part's box by no more than this share of its size: a thin leg or an
// ear tip that a coarse level loses shows, in the picture and in the shadow it casts.
constexpr double MAX_BOX_SHIFT = 0.05;

// The part's mesh at each level, the finest as its primitive and the rest as its levels; the
// levels stop at the first that would no longer keep the part's box.
// `extra` (painted detail a coarse grid would lose) is added to every level but the finest.
// A `proxy` that keeps the box too becomes the part's shadow and silhouette stand-in.
template <size_t N>
void add_part(Scene& s, int node, const Field& f, Bounds b, const Level (&levels)[N], int mat,
              const Mesh& extra = {}, Level proxy = {0, 0}) {
  Mesh full = polygonise(f, b, levels[0].cell, levels[0].triangles, COLOR_WEIGHT);
  Vec3 lo = full.vertices.empty() ? Vec3{} : full.vertices[0].pos, hi = lo;
  for (const Vertex& v : full.vertices) {
    lo = {std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y), std::min(lo.z, v.pos.z)};
    hi = {std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y), std::max(hi.z, v.pos.z)};
  }
  double size = (hi - lo).length();
  for (size_t i = 1; i < N; ++i) {
    Mesh m = polygonise(f, b, levels[i].cell, levels[i].triangles, COLOR_WEIGHT, true);
    if (box_shift(m, full) > MAX_BOX_SHIFT * size) break;
    m.append(extra);
    s.nodes[size_t(node)].lods.push_back({Primitive{std::move(m), mat}});
  }
  if (proxy.triangles > 0) {
    Mesh m = polygonise(f, b, proxy.cell, proxy.triangles, COLOR_WEIGHT, true);
    if (box_shift(m, full) <= MAX_BOX_SHIFT * size)
      s.nodes[size_t(node)].proxy = {Primitive{std::move(m), mat}};
  }
  s.add(node, full, mat);
}

Scene build_mouse(const MouseStyle& st) {
  Scene s;
  int fur = s.material("fur", {1, 1, 1, 1}, 0.5);
  int tail_mat = s.material("tail", {1, 1, 1, 1}, 0.45);
  int root = s.add_node("mouse");
  int body = s.add_node("body", root);
  Bounds body_b{{-0.26, -0.01, -0.25}, {0.26, 0.34, 0.28}};
  if (st.cape)
    add_part(s, body, body_field(st), body_b, CAPED_BODY_LEVELS, fur, {}, BODY_PROXY);
  else
    add_part(s, body, body_field(st), body_b, BODY_LEVELS, fur, {}, BODY_PROXY);
  if (st.cape) {
    int cloth = s.material("mantle_cloth", {1, 1, 1, 1}, 0.95);
    int mantle = s.add_node("mantle", root);
    add_part(s, mantle, mantle_field(st), body_b, MANTLE_LEVELS, cloth, {}, MANTLE_PROXY);
  }

  int head = s.add_node("head", root, HEAD_PIVOT);
  double r = st.head_r;
  Bounds head_b{{-0.2, -0.1, -0.22}, {0.2, 0.1 + r * 1.8, 0.1}};
  add_part(s, head, head_field(st), head_b, HEAD_LEVELS, fur, eye_beads(st), HEAD_PROXY);
  // The hat sits on the skull between the ears, wherever the surface came out.
  double skull_top = 0.03 + r * 0.88;
  for (const Vertex& v : s.nodes[size_t(head)].primitives[0].mesh.vertices)
    if (std::abs(v.pos.x) < 0.02) skull_top = std::max(skull_top, v.pos.y);
  int hat = s.add_node("hat", head, {0, skull_top - 0.005, -0.04});
  s.nodes[hat].scale = {st.hat_scale, st.hat_scale, st.hat_scale};

  for (int i = 0; i < 4; ++i) {
    bool back = i >= 2;
    int leg = s.add_node(LEG_NAMES[i], root, LEG_PIVOTS[i]);
    Bounds lb{{-0.06, -0.14, -0.1}, {0.06, 0.05, 0.06}};
    add_part(s, leg, leg_field(st, back), lb, LEG_LEVELS, fur);
  }
  int tail = s.add_node("tail", root, {0, 0.1, st.body_c.z + st.body_r.z - 0.03});
  for (const auto& [sides, segments] : TAIL_LEVELS) {
    Primitive p{tail_mesh(st, sides, segments), tail_mat, true};
    if (s.nodes[size_t(tail)].primitives.empty())
      s.nodes[size_t(tail)].primitives.push_back(std::move(p));
    else
      s.nodes[size_t(tail)].lods.push_back({std::move(p)});
  }
  return s;
}

MouseStyle grey_style() {
  MouseStyle st;
  st.fur = srgb(0.6, 0.61, 0.66);
  st.belly = srgb(0.9, 0.88, 0.86);
  st.pink = srgb(0.96, 0.6, 0.66);
  st.eye = srgb(0.08, 0.06, 0.08);
  st.tail_col = srgb(0.93, 0.66, 0.68);
  return st;
}

// The grey mouse itself: the same grey, with a slate saddle and ear backs and deeper pink
// ears and feet, so that it reads on the cream and pink checks of the cloth. (Its tail takes
// its colour from the tail shader, as every kind's does.)
MouseStyle grey_mouse_style() {
  MouseStyle st = grey_style();
  st.back = srgb(0.36, 0.37, 0.43);
  st.pink = srgb(0.93, 0.52, 0.6);
  return st;
}

}  // namespace

Scene build_mouse_grey(const Layout&) {
  return build_mouse(grey_mouse_style());
}

Scene build_mouse_brown(const Layout&) {
  MouseStyle st = grey_style();
  st.fur = srgb(0.72, 0.46, 0.26);
  st.belly = srgb(0.98, 0.88, 0.7);
  st.body_r = {0.145, 0.125, 0.21};
  st.leg_r = 0.027;
  st.ear_r = 0.066;
  st.headband = true;
  return build_mouse(st);
}

Scene build_rat(const Layout&) {
  MouseStyle st = grey_style();
  st.fur = srgb(0.43, 0.38, 0.36);
  st.belly = srgb(0.72, 0.66, 0.6);
  st.pink = srgb(0.88, 0.56, 0.56);
  st.body_c = {0, 0.16, 0.04};
  st.body_r = {0.17, 0.15, 0.22};
  st.head_r = 0.092;
  st.snout_len = 0.085;
  st.ear_r = 0.045;
  st.leg_r = 0.034;
  st.tail_len = 0.5;
  st.tail_r = 0.028;
  st.tail_col = srgb(0.8, 0.6, 0.58);
  st.teeth = true;
  return build_mouse(st);
}

Scene build_king(const Layout&) {
  MouseStyle st = grey_style();
  st.fur = srgb(0.55, 0.48, 0.44);
  st.belly = srgb(0.93, 0.86, 0.78);
  st.body_c = {0, 0.165, 0.03};
  st.body_r = {0.18, 0.165, 0.21};
  st.head_r = 0.1;
  st.leg_r = 0.036;
  st.tail_len = 0.45;
  st.tail_r = 0.028;
  st.cape = true;
  st.hat_scale = 1.05;
  return build_mouse(st);
}

}  // namespace modelgen
