/*
 * Builds shapes as functions from a point to a signed distance and a colour, and turns them into
 * triangle meshes. The primitives and the operators return closures that hold their inputs by
 * value, so a model is a tree of nested calls evaluated afresh for every sampled point. The first
 * polygonise samples that tree on a grid, places a vertex in each crossed cell and joins the
 * vertices with quads. The second one simplifies that mesh and pulls the vertices back onto the
 * field. Both rely on gradient and onto_surface, which need nothing from a field but its distance.
 */
#include "tools/modelgen/sdf.h"

#include "tools/modelgen/simplify.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace modelgen::sdf {
namespace {

Color mix(Color a, Color b, double t) {
  return eng::lerp(a, b, t);
}

double smin_weight(double a, double b, double k) {
  // The weight reaches 0 or 1 once the distances differ by k or more. With a = 0.1, b = 0.3 and k
  // = 0.4 it is 0.75, leaning to the nearer a. k must not be zero.
  return eng::clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);  // 1 picks a, 0 picks b
}

}  // namespace

Field sphere(Vec3 c, double r, Color col) {
  return [=](Vec3 p) { return Sample{(p - c).length() - r, col}; };
}

Field ellipsoid(Vec3 c, Vec3 radii, Color col) {
  return [=](Vec3 p) {
    Vec3 q = p - c;
    Vec3 a{q.x / radii.x, q.y / radii.y, q.z / radii.z};
    Vec3 b{q.x / (radii.x * radii.x), q.y / (radii.y * radii.y), q.z / (radii.z * radii.z)};
    double k0 = a.length(), k1 = b.length();
    // A first-order estimate of the distance, exact when the radii are equal. Radii (1, 2, 1) and
    // the offset (0, 3, 0) give k0 = 1.5, k1 = 0.75 and d = 1. At the centre the quotient would be
    // 0 / 0, so the smallest radius stands in.
    double d = k1 > 1e-12 ? k0 * (k0 - 1.0) / k1 : -std::min({radii.x, radii.y, radii.z});
    return Sample{d, col};
  };
}

Field capsule(Vec3 a, Vec3 b, double ra, double rb, Color col) {
  return [=](Vec3 p) {
    Vec3 ab = b - a;
    // Finds the nearest point of the segment as a fraction. When a equals b the guard gives t = 0,
    // and the shape is a sphere of radius ra.
    double t = eng::clamp((p - a).dot(ab) / std::max(1e-12, ab.length_squared()), 0.0, 1.0);
    double r = eng::lerp(ra, rb, t);
    return Sample{(p - (a + ab * t)).length() - r, col};
  };
}

Field rounded_box(Vec3 c, Vec3 half, double r, Color col, Vec3 pitch_yaw_roll) {
  eng::Basis inv = eng::Basis::from_euler(pitch_yaw_roll).transposed();
  return [=](Vec3 p) {
    Vec3 q = inv * (p - c);
    // The half size includes the rounding. With half 1 and r 0.2, a point at x = 1.5 on the axis
    // gets d.x = 0.7 and a distance of 0.7 - 0.2 = 0.5.
    Vec3 d{std::abs(q.x) - half.x + r, std::abs(q.y) - half.y + r, std::abs(q.z) - half.z + r};
    Vec3 outside{std::max(d.x, 0.0), std::max(d.y, 0.0), std::max(d.z, 0.0)};
    double inside = std::min(std::max({d.x, d.y, d.z}), 0.0);
    return Sample{outside.length() + inside - r, col};
  };
}

Field torus(Vec3 c, double big_r, double r, Color col, Vec3 pitch_yaw_roll) {
  eng::Basis inv = eng::Basis::from_euler(pitch_yaw_roll).transposed();
  return [=](Vec3 p) {
    Vec3 q = inv * (p - c);
    double ring = std::sqrt(q.x * q.x + q.z * q.z) - big_r;
    return Sample{std::sqrt(ring * ring + q.y * q.y) - r, col};
  };
}

Field rounded_cylinder(Vec3 c, double r, double h, double e, Color col) {
  return [=](Vec3 p) {
    Vec3 q = p - c;
    // The rounded box formula in two dimensions: distance from the axis and height.
    double dx = std::sqrt(q.x * q.x + q.z * q.z) - r + e;
    double dy = std::abs(q.y) - h + e;
    double out =
        std::sqrt(std::max(dx, 0.0) * std::max(dx, 0.0) + std::max(dy, 0.0) * std::max(dy, 0.0));
    return Sample{out + std::min(std::max(dx, dy), 0.0) - e, col};
  };
}

Field placed(Field a, const eng::Transform& t) {
  eng::Transform inv = t.inverse();
  // Moving the shape by t is the same as asking the unmoved shape about the point moved back.
  return [=](Vec3 p) { return a(inv * p); };
}

Field blend(Field a, Field b, double k) {
  return [=](Vec3 p) {
    Sample sa = a(p), sb = b(p);
    double h = smin_weight(sa.d, sb.d, k);
    // The extra term swells the joint most where both distances agree, by k / 4: two distances of
    // 0.1 with k = 0.2 give 0.05.
    double d = eng::lerp(sb.d, sa.d, h) - k * h * (1.0 - h);
    return Sample{d, mix(sb.color, sa.color, h)};
  };
}

Field blend(std::initializer_list<Field> parts, double k) {
  Field out;
  // Folds from left to right, and the order can change the result because smooth unions do not
  // associate. An empty list yields an empty Field, which throws when called.
  for (const Field& f : parts) out = out ? blend(out, f, k) : f;
  return out;
}

Field unite(Field a, Field b) {
  return [=](Vec3 p) {
    Sample sa = a(p), sb = b(p);
    return sa.d <= sb.d ? sa : sb;
  };
}

Field carve(Field a, Field b, double k) {
  return [=](Vec3 p) {
    Sample sa = a(p), sb = b(p);
    double nb = -sb.d;
    double h = eng::clamp(0.5 + 0.5 * (nb - sa.d) / k, 0.0, 1.0);  // 1 picks the cut
    // A smooth maximum of a and the inverted b. The term is added here, so the rim of the cut is
    // rounded off instead of filled.
    double d = eng::lerp(sa.d, nb, h) + k * h * (1.0 - h);
    return Sample{d, mix(sa.color, sb.color, h)};
  };
}

Field intersect(Field a, Field b, double k) {
  return [=](Vec3 p) {
    Sample sa = a(p), sb = b(p);
    double h = eng::clamp(0.5 - 0.5 * (sb.d - sa.d) / k, 0.0, 1.0);
    double d = eng::lerp(sb.d, sa.d, h) + k * h * (1.0 - h);
    return Sample{d, sa.color};
  };
}

Field recolor(Field a, Field region, Color col, double k) {
  return [=](Vec3 p) {
    Sample s = a(p);
    // Half the new colour lies on the region's border, all of it from k / 2 inside, none from k /
    // 2 outside.
    double t = eng::clamp(0.5 - region(p).d / k, 0.0, 1.0);
    s.color = mix(s.color, col, t);
    return s;
  };
}

Field displace(Field a, std::function<double(Vec3)> amount) {
  return [=](Vec3 p) {
    Sample s = a(p);
    s.d -= amount(p);
    return s;
  };
}

double noise(Vec3 p, uint32_t seed) {
  // Mixes a lattice point and the seed into a repeatable value in [-1, 1]. The arithmetic is
  // unsigned, so overflow wraps in a defined way.
  auto hash = [seed](int x, int y, int z) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h ^ (h >> 13)) * 0xC2B2AE3Du;
    h ^= static_cast<uint32_t>(y) * 0x27D4EB2Fu;
    h = (h ^ (h >> 15)) * 0x165667B1u;
    h ^= static_cast<uint32_t>(z) * 0x9E3779B1u;
    h = (h ^ (h >> 16)) * 0x85EBCA77u;
    h ^= h >> 13;
    return (h & 0xFFFFFF) / double(0xFFFFFF) * 2.0 - 1.0;
  };
  // Floor is needed because a plain cast rounds towards zero: -0.3 must fall in cell -1 with
  // fraction 0.7.
  int ix = static_cast<int>(std::floor(p.x)), iy = static_cast<int>(std::floor(p.y)),
      iz = static_cast<int>(std::floor(p.z));
  // The slope is zero at both ends, so neighbouring cells meet without a visible crease.
  auto fade = [](double t) { return t * t * (3 - 2 * t); };
  double fx = fade(p.x - ix), fy = fade(p.y - iy), fz = fade(p.z - iz);
  double v = 0;
  for (int c = 0; c < 8; ++c) {
    int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
    // The eight weights sum to 1, which keeps the result within the range of the hash.
    double w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy) * (dz ? fz : 1 - fz);
    v += w * hash(ix + dx, iy + dy, iz + dz);
  }
  return v;
}

namespace {

Vec3 gradient(const Field& f, Vec3 p, double e) {
  Vec3 g{f({p.x + e, p.y, p.z}).d - f({p.x - e, p.y, p.z}).d,
         f({p.x, p.y + e, p.z}).d - f({p.x, p.y - e, p.z}).d,
         f({p.x, p.y, p.z + e}).d - f({p.x, p.y, p.z - e}).d};
  return g * (0.5 / e);
}

}  // namespace

namespace {

// Newton steps from p onto the surface, kept within reach of where it started.
Vec3 onto_surface(const Field& f, Vec3 p, double h, double reach) {
  Vec3 start = p;
  for (int it = 0; it < 3; ++it) {
    Vec3 g = gradient(f, p, h * 0.25);
    double g2 = g.length_squared();
    // Where the field is flat there is no direction to step in, and the division would blow up.
    if (g2 < 1e-12) break;
    p -= g * (f(p).d / g2);
  }
  // A point that strayed too far goes all the way back to its start, not to the limit of the
  // reach.
  return (p - start).length() > reach ? start : p;
}

}  // namespace

Mesh polygonise(const Field& f, Bounds bounds, double h) {
  // Pad by one cell so a shape touching the bounds still closes.
  Vec3 lo = bounds.lo - Vec3{h, h, h};
  // Bounds from 0 to 1 with h = 0.25 give lo = -0.25 and 7 samples, the last at 1.25, one cell
  // beyond the upper bound.
  int nx = static_cast<int>(std::ceil((bounds.hi.x - lo.x) / h)) + 2;
  int ny = static_cast<int>(std::ceil((bounds.hi.y - lo.y) / h)) + 2;
  int nz = static_cast<int>(std::ceil((bounds.hi.z - lo.z) / h)) + 2;
  auto at = [&](int i, int j, int k) { return lo + Vec3{i * h, j * h, k * h}; };
  // The cast makes the whole index size_t, so a large grid does not overflow int.
  auto idx = [&](int i, int j, int k) { return (static_cast<size_t>(k) * ny + j) * nx + i; };

  std::vector<double> d(static_cast<size_t>(nx) * ny * nz);
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) d[idx(i, j, k)] = f(at(i, j, k)).d;

  Mesh mesh;
  // Holds the mesh vertex of each cell, or -1 where the surface does not pass.
  std::vector<int32_t> cell_vertex(d.size(), -1);
  // Bits 0, 1 and 2 of the corner number are its x, y and z offsets; corner 5 is (1, 0, 1).
  static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  static const int edge[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int k = 0; k + 1 < nz; ++k)
    for (int j = 0; j + 1 < ny; ++j)
      for (int i = 0; i + 1 < nx; ++i) {
        double v[8];
        int inside = 0;
        for (int c = 0; c < 8; ++c) {
          v[c] = d[idx(i + corner[c][0], j + corner[c][1], k + corner[c][2])];
          // Exactly zero counts as outside. The edge tests below use the same comparison and must
          // agree with it, or quads would look for vertices that were not made.
          inside += v[c] < 0;
        }
        if (inside == 0 || inside == 8) continue;
        Vec3 sum;
        int n = 0;
        for (const auto& e : edge) {
          double a = v[e[0]], b = v[e[1]];
          if ((a < 0) == (b < 0)) continue;
          // The signs differ, so a - b cannot be zero. Distances -1 and 3 cross at t = 0.25.
          double t = a / (a - b);
          Vec3 pa = at(i + corner[e[0]][0], j + corner[e[0]][1], k + corner[e[0]][2]);
          Vec3 pb = at(i + corner[e[1]][0], j + corner[e[1]][1], k + corner[e[1]][2]);
          sum += eng::lerp(pa, pb, t);
          ++n;
        }
        // A cell with mixed corners has at least one crossed edge, so n is not zero.
        Vec3 p = onto_surface(f, sum / n, h, h);  // kept near the cell
        Vertex vert;
        vert.pos = p;
        vert.normal = gradient(f, p, h * 0.5).normalized();
        vert.color = f(p).color;
        cell_vertex[idx(i, j, k)] = static_cast<int32_t>(mesh.add(vert));
      }

  // One quad per grid edge that the surface crosses, joining the four cells around it.
  auto emit = [&](int c0, int c1, int c2, int c3, Vec3 edge_mid) {
    if (c0 < 0 || c1 < 0 || c2 < 0 || c3 < 0) return;
    uint32_t q[4] = {uint32_t(c0), uint32_t(c1), uint32_t(c2), uint32_t(c3)};
    const auto& V = mesh.vertices;
    Vec3 n = (V[q[2]].pos - V[q[0]].pos).cross(V[q[3]].pos - V[q[1]].pos);
    // The gradient points out of the shape. Swapping two opposite corners reverses the winding
    // when the quad faces inwards.
    if (n.dot(gradient(f, edge_mid, h * 0.5)) < 0) std::swap(q[1], q[3]);
    // Split along the shorter diagonal.
    if ((V[q[0]].pos - V[q[2]].pos).length_squared() <=
        (V[q[1]].pos - V[q[3]].pos).length_squared()) {
      mesh.tri(q[0], q[1], q[2]);
      mesh.tri(q[0], q[2], q[3]);
    } else {
      mesh.tri(q[0], q[1], q[3]);
      mesh.tri(q[1], q[2], q[3]);
    }
  };
  auto cv = [&](int i, int j, int k) { return cell_vertex[idx(i, j, k)]; };
  // Starts at 1 because the cells one step back are read. Crossings on the outer layer of the grid
  // get no quad, so a shape reaching beyond its bounds stays open there.
  for (int k = 1; k + 1 < nz; ++k)
    for (int j = 1; j + 1 < ny; ++j)
      for (int i = 1; i + 1 < nx; ++i) {
        double a = d[idx(i, j, k)];
        Vec3 p = at(i, j, k);
        if ((a < 0) != (d[idx(i + 1, j, k)] < 0))
          emit(cv(i, j - 1, k - 1), cv(i, j, k - 1), cv(i, j, k), cv(i, j - 1, k),
               p + Vec3{h / 2, 0, 0});
        if ((a < 0) != (d[idx(i, j + 1, k)] < 0))
          emit(cv(i - 1, j, k - 1), cv(i, j, k - 1), cv(i, j, k), cv(i - 1, j, k),
               p + Vec3{0, h / 2, 0});
        if ((a < 0) != (d[idx(i, j, k + 1)] < 0))
          emit(cv(i - 1, j - 1, k), cv(i, j - 1, k), cv(i, j, k), cv(i - 1, j, k),
               p + Vec3{0, 0, h / 2});
      }
  return mesh;
}

Mesh polygonise(const Field& f, Bounds bounds, double h, size_t triangles, double color_weight,
                bool keep_box) {
  SimplifyOptions opt;
  opt.keep_box = keep_box;
  opt.target_triangles = triangles;
  opt.color_weight = color_weight;
  Mesh mesh = simplify(polygonise(f, bounds, h), opt);
  for (Vertex& v : mesh.vertices) {
    // Simplifying leaves vertices off the curved surface; the reach of half a cell keeps the
    // correction from jumping to another part of the shape.
    v.pos = onto_surface(f, v.pos, h, 0.5 * h);
    Vec3 n = gradient(f, v.pos, h * 0.5).normalized();
    // A vanishing gradient gives no unit vector, and the vertex then keeps the normal it had.
    if (n.length_squared() > 0.5) v.normal = n;
  }
  return mesh;
}

}  // namespace modelgen::sdf
