/*
 * Builds meshes directly from outlines, boxes, paths and polygons. Most builders lay out vertices
 * with outward normals first, join them without regard to winding, and let orient_to_normals turn
 * the triangles at the end, so a wrong normal also flips the faces around it. Hard edges are made
 * by repeating a position with another normal. Profile collects an outline with its colours and
 * hands it to lathe, where a repeated point means a crease.
 */
#include "tools/modelgen/shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace modelgen {

using eng::PI;

void drop_flat_triangles(Mesh& mesh, double min_doubled_area) {
  std::vector<uint32_t> kept;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vec3& a = mesh.vertices[mesh.indices[i]].pos;
    const Vec3& b = mesh.vertices[mesh.indices[i + 1]].pos;
    const Vec3& c = mesh.vertices[mesh.indices[i + 2]].pos;
    // The cross product's length is twice the triangle's area. Vertices are left in place even if
    // nothing uses them any more, so indices stay valid.
    if ((b - a).cross(c - a).length() > min_doubled_area)
      kept.insert(kept.end(), {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});
  }
  mesh.indices = std::move(kept);
}

void orient_to_normals(Mesh& mesh) {
  auto& V = mesh.vertices;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    Vec3 face = (V[b].pos - V[a].pos).cross(V[c].pos - V[a].pos);
    Vec3 avg = V[a].normal + V[b].normal + V[c].normal;
    // Exchanging two corners reverses the winding. The sum of the three normals decides, so one
    // that leans away does not flip the face by itself.
    if (face.dot(avg) < 0) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
  }
}

namespace {

Mesh lathe_impl(const std::vector<Vec2>& profile, int segments,
                const std::function<Color(Vec3, size_t)>& color) {
  Mesh m;
  size_t n = profile.size();
  auto seg_normal = [&](size_t i) -> Vec2 {  // of the segment from i to i + 1
    Vec2 t = profile[i + 1] - profile[i];
    double l = t.length();
    // Turns the direction a quarter clockwise. A segment going up gets a normal away from the
    // axis, and one going outwards gets a normal pointing down, so the outline should run from the
    // bottom outwards and then up.
    return l < 1e-12 ? Vec2{} : Vec2{t.y / l, -t.x / l};
  };
  std::vector<Vec2> normals(n);
  for (size_t i = 0; i < n; ++i) {
    Vec2 sum;
    // Two equal points in a row mark a crease, and each copy takes the normal of the segment on
    // its own side. In (1, 0), (1, 1), (1, 1), (0, 1) the first copy points outwards and the
    // second up. Elsewhere the two segments' normals are averaged.
    bool crease_before = i > 0 && (profile[i] - profile[i - 1]).length() < 1e-12;
    bool crease_after = i + 1 < n && (profile[i + 1] - profile[i]).length() < 1e-12;
    if (i > 0 && !crease_before) sum += seg_normal(i - 1);
    if (i + 1 < n && !crease_after) sum += seg_normal(i);
    normals[i] = sum.normalized();
  }
  for (size_t i = 0; i < n; ++i) {
    // The first column is repeated at the end, because the seam needs both u = 0 and u = 1.
    for (int s = 0; s <= segments; ++s) {
      double a = 2 * PI * s / segments;
      double ca = std::cos(a), sa = std::sin(a);
      Vertex v;
      v.pos = {profile[i].x * ca, profile[i].y, profile[i].x * sa};
      v.normal = Vec3{normals[i].x * ca, normals[i].y, normals[i].x * sa}.normalized();
      v.color = color(v.pos, i);
      v.uv = {double(s) / segments, double(i) / (n - 1)};
      m.add(v);
    }
  }
  uint32_t row = segments + 1;
  for (size_t i = 0; i + 1 < n; ++i) {
    // The two copies of a crease lie on each other, so there is no band between them.
    if ((profile[i + 1] - profile[i]).length() < 1e-12) continue;
    for (int s = 0; s < segments; ++s) {
      uint32_t a = i * row + s, b = a + 1, c = a + row + 1, d = a + row;
      // A row on the axis shrinks to a point, which leaves one of the quad's two triangles without
      // area; that one is left out.
      if (profile[i].x > 1e-9) m.tri(a, b, c);
      if (profile[i + 1].x > 1e-9) m.tri(a, c, d);
    }
  }
  orient_to_normals(m);
  return m;
}

}  // namespace

Mesh lathe(const std::vector<Vec2>& profile, int segments, const ColorFn& color) {
  return lathe_impl(profile, segments, [&](Vec3 p, size_t) { return color(p); });
}

Mesh lathe(const std::vector<Vec2>& profile, int segments, Color color) {
  return lathe_impl(profile, segments, [color](Vec3, size_t) { return color; });
}

Mesh lathe(const std::vector<Vec2>& profile, int segments, const std::vector<Color>& colors) {
  // Picks the colour by profile point, so there must be at least as many colours as points.
  return lathe_impl(profile, segments, [&](Vec3, size_t i) { return colors[i]; });
}

namespace {

// Coordinates along one axis of a bevelled box face, spaced evenly in bevel angle.
std::vector<double> bevel_coords(double a, double r, int segs) {
  std::vector<double> out;
  double inner = a - r;
  // The tangent runs from 0 to 1, so the bevel is split into equal angles. With a = 1, r = 0.2 and
  // 2 segments the coordinates are -1, -0.883, -0.8, 0.8, 0.883 and 1.
  for (int k = segs; k >= 0; --k) out.push_back(-inner - r * std::tan(PI / 4 * k / segs));
  for (int k = 0; k <= segs; ++k) out.push_back(inner + r * std::tan(PI / 4 * k / segs));
  return out;
}

}  // namespace

Mesh bevel_box(Vec3 half, double r, Color color, int bevel_segments) {
  // A radius beyond the smallest half size would turn the inner box inside out.
  r = std::min({r, half.x, half.y, half.z});
  int segs = r > 1e-9 ? bevel_segments : 1;
  Mesh m;
  double hs[3] = {half.x, half.y, half.z};
  for (int axis = 0; axis < 3; ++axis) {
    int ua = (axis + 1) % 3, va = (axis + 2) % 3;
    std::vector<double> us = bevel_coords(hs[ua], r, segs), vs = bevel_coords(hs[va], r, segs);
    for (int side = -1; side <= 1; side += 2) {
      uint32_t base = static_cast<uint32_t>(m.vertices.size());
      for (double v : vs) {
        for (double u : us) {
          double p[3];
          p[axis] = side * hs[axis];
          p[ua] = u;
          p[va] = v;
          double in[3], off[3];
          for (int c = 0; c < 3; ++c) {
            // The nearest point of the inner box, which is the box shrunk by r. Pushing out from
            // there by r rounds the edges and corners. Neighbouring faces reach the same positions
            // and normals along their common border, so the seam does not show.
            in[c] = eng::clamp(p[c], -(hs[c] - r), hs[c] - r);
            off[c] = p[c] - in[c];
          }
          Vec3 o{off[0], off[1], off[2]};
          Vec3 n = o.length() > 1e-12 ? o.normalized() : Vec3{};
          // Without a radius the point lies on the inner box and has no offset to take a direction
          // from, so the face's axis is used.
          if (o.length() <= 1e-12) {
            double f[3] = {0, 0, 0};
            f[axis] = side;
            n = {f[0], f[1], f[2]};
          }
          Vertex vert;
          vert.pos = r > 1e-9 ? Vec3{in[0], in[1], in[2]} + n * r : Vec3{p[0], p[1], p[2]};
          // A tiny radius can still leave a slanted offset at the border; a sharp box needs the
          // plain face normal.
          if (r <= 1e-9) {
            double f[3] = {0, 0, 0};
            f[axis] = side;
            n = {f[0], f[1], f[2]};
          }
          vert.normal = n;
          vert.color = color;
          m.add(vert);
        }
      }
      uint32_t nu = static_cast<uint32_t>(us.size());
      for (uint32_t j = 0; j + 1 < vs.size(); ++j) {
        for (uint32_t i = 0; i + 1 < nu; ++i) {
          uint32_t a = base + j * nu + i;
          m.quad(a, a + 1, a + 1 + nu, a + nu);
        }
      }
    }
  }
  // Drop the slivers of zero area left where flat spans have no width.
  std::vector<uint32_t> kept;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3& a = m.vertices[m.indices[i]].pos;
    const Vec3& b = m.vertices[m.indices[i + 1]].pos;
    const Vec3& c = m.vertices[m.indices[i + 2]].pos;
    // When r equals a half size, the flat span on that axis has no width and its triangles no
    // area.
    if ((b - a).cross(c - a).length() > 1e-14) {
      kept.insert(kept.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
    }
  }
  m.indices = kept;
  orient_to_normals(m);
  return m;
}

Mesh bevel_box(Vec3 center, Vec3 half, double r, Color color, int bevel_segments) {
  Mesh m = bevel_box(half, r, color, bevel_segments);
  m.translate(center);
  return m;
}

Mesh chamfer_box(Vec3 center, Vec3 half, double r, Color color) {
  // Keeps the inset corners from crossing over the centre.
  r = std::min({r, half.x, half.y, half.z});
  const double hs[3] = {half.x, half.y, half.z};
  Mesh m;
  // Vertex of corner (sx, sy, sz) (bits 0..2 set: +) on the face across `axis`.
  auto vertex = [](int corner, int axis) { return static_cast<uint32_t>(corner * 3 + axis); };
  // Makes 24 vertices, three for each corner, one on every face that meets there. They keep the
  // plain face normals, so the shading bends across the chamfers while the faces stay flat.
  for (int corner = 0; corner < 8; ++corner) {
    double sign[3], in[3];
    for (int c = 0; c < 3; ++c) {
      // A set bit means the positive side: corner 5 is (+, -, +).
      sign[c] = corner >> c & 1 ? 1.0 : -1.0;
      in[c] = sign[c] * (hs[c] - r);
    }
    for (int axis = 0; axis < 3; ++axis) {
      double p[3] = {in[0], in[1], in[2]}, n[3] = {0, 0, 0};
      p[axis] = sign[axis] * hs[axis];
      n[axis] = sign[axis];
      Vertex v;
      v.pos = center + Vec3{p[0], p[1], p[2]};
      v.normal = {n[0], n[1], n[2]};
      v.color = color;
      m.add(v);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    int b = 1 << (axis + 1) % 3, c = 1 << (axis + 2) % 3, a = 1 << axis;
    for (int side = 0; side < 2; ++side) {
      // The face across `axis`: its four corners.
      int s = side ? a : 0;
      m.quad(vertex(s, axis), vertex(s | b, axis), vertex(s | b | c, axis), vertex(s | c, axis));
    }
    // The four edges along `axis`: between the faces across the other two axes.
    int ub = (axis + 1) % 3, uc = (axis + 2) % 3;
    for (int e = 0; e < 4; ++e) {
      // The two bits of e choose the signs on the other two axes, which gives the four edges
      // parallel to this one.
      int k = (e & 1 ? b : 0) | (e & 2 ? c : 0);
      m.quad(vertex(k, ub), vertex(k | a, ub), vertex(k | a, uc), vertex(k, uc));
    }
  }
  for (int corner = 0; corner < 8; ++corner)
    m.tri(vertex(corner, 0), vertex(corner, 1), vertex(corner, 2));
  // Without a chamfer, the edges and corners have no area.
  drop_flat_triangles(m, 1e-14);
  orient_to_normals(m);
  return m;
}

Mesh tube(const std::vector<Vec3>& path, const std::vector<double>& radius, int sides,
          Color color) {
  Mesh m;
  size_t n = path.size();
  // A single point has no direction, so the mesh stays empty. The radius list must be as long as
  // the path.
  if (n < 2) return m;
  std::vector<Vec3> tangents(n);
  for (size_t i = 0; i < n; ++i) {
    // Inner points take their direction from both neighbours, the ends from the one they have.
    Vec3 a = path[i > 0 ? i - 1 : 0], b = path[i + 1 < n ? i + 1 : n - 1];
    tangents[i] = (b - a).normalized();
  }
  // Parallel transport of a frame along the path.
  Vec3 ref = std::abs(tangents[0].y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  // The reference must not be parallel to the first tangent, or the cross product would vanish.
  Vec3 nrm = tangents[0].cross(ref).normalized();
  std::vector<Vec3> ns(n), bs(n);
  for (size_t i = 0; i < n; ++i) {
    // Takes the previous normal and removes the part along the new tangent, so the frame turns
    // with the path but does not twist around it.
    nrm = (nrm - tangents[i] * nrm.dot(tangents[i])).normalized();
    ns[i] = nrm;
    bs[i] = tangents[i].cross(nrm);
  }
  for (size_t i = 0; i < n; ++i) {
    for (int s = 0; s <= sides; ++s) {
      double a = 2 * PI * s / sides;
      Vec3 dir = ns[i] * std::cos(a) + bs[i] * std::sin(a);
      Vertex v;
      v.pos = path[i] + dir * radius[i];
      v.normal = dir;
      v.color = color;
      v.uv = {double(s) / sides, double(i) / (n - 1)};
      m.add(v);
    }
  }
  uint32_t row = sides + 1;
  for (uint32_t i = 0; i + 1 < n; ++i) {
    for (int s = 0; s < sides; ++s) {
      uint32_t a = i * row + s;
      m.quad(a, a + 1, a + 1 + row, a + row);
    }
  }
  for (int end = 0; end < 2; ++end) {
    size_t i = end ? n - 1 : 0;
    // An end that tapers to a point needs no cap.
    if (radius[i] < 1e-6) continue;
    Vertex c;
    c.pos = path[i];
    c.normal = end ? tangents[i] : -tangents[i];
    c.color = color;
    c.uv = {0.5, end ? 1.0 : 0.0};
    uint32_t centre = m.add(c);
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int s = 0; s <= sides; ++s) {
      // The rim is copied with the cap's normal to keep the edge sharp. It is taken by value
      // because adding a vertex may move the array.
      Vertex v = m.vertices[i * row + s];
      v.normal = c.normal;
      m.add(v);
    }
    for (int s = 0; s < sides; ++s) m.tri(centre, first + s, first + s + 1);
  }
  orient_to_normals(m);
  return m;
}

std::vector<Vec3> arc(Vec3 c, Vec3 u, Vec3 v, double radius, double a0, double a1, int steps) {
  std::vector<Vec3> out;
  for (int i = 0; i <= steps; ++i) {
    // Both end angles are included, giving steps + 1 points; steps must be at least 1. The curve
    // is a circle when u and v are perpendicular unit vectors.
    double a = a0 + (a1 - a0) * i / steps;
    out.push_back(c + (u * std::cos(a) + v * std::sin(a)) * radius);
  }
  return out;
}

Mesh polygon(const std::vector<Vec3>& points, Vec3 normal, Color color) {
  Mesh m;
  Vec3 centre;
  for (const Vec3& p : points) centre += p;
  // The fan starts at the mean of the points, which suits outlines whose edges can all be seen
  // from there, such as convex ones. At least one point is needed.
  centre = centre / static_cast<double>(points.size());
  Vertex c;
  c.pos = centre;
  c.normal = normal;
  c.color = color;
  uint32_t ci = m.add(c);
  for (const Vec3& p : points) {
    Vertex v = c;
    v.pos = p;
    m.add(v);
  }
  uint32_t n = static_cast<uint32_t>(points.size());
  // The remainder closes the ring: with 4 points the last triangle uses vertices 0, 4 and 1.
  for (uint32_t i = 0; i < n; ++i) m.tri(ci, 1 + i, 1 + (i + 1) % n);
  orient_to_normals(m);
  return m;
}

Mesh ellipse_disc(double rx, double rz, double y, int segments, Color color) {
  std::vector<Vec3> pts;
  for (int i = 0; i < segments; ++i) {
    double a = 2 * PI * i / segments;
    pts.push_back({rx * std::cos(a), y, rz * std::sin(a)});
  }
  return polygon(pts, {0, 1, 0}, color);
}

}  // namespace modelgen

namespace modelgen {

void Profile::to(double r, double y, Color c, double step) {
  Vec2 p{r, y};
  if (!points.empty() && step > 0) {
    Vec2 from = points.back();
    // Going from (0, 0) to (1, 0) with step 0.3 gives n = 4 and inserts points at 0.25, 0.5 and
    // 0.75. The inserted points already carry the new colour.
    int n = static_cast<int>(std::ceil(from.distance_to(p) / step));
    for (int i = 1; i < n; ++i) {
      points.push_back(eng::lerp(from, p, double(i) / n));
      colors.push_back(c);
      given.push_back(false);
    }
  }
  points.push_back(p);
  colors.push_back(c);
  given.push_back(true);
}

void Profile::edge(Color c) {
  // Repeats the last point so that lathe sees a crease and the colour changes there without a
  // gradient. The profile must already have a point.
  points.push_back(points.back());
  colors.push_back(c);
  given.push_back(true);
}

Profile Profile::corners() const {
  Profile out;
  for (size_t i = 0; i < points.size(); ++i) {
    // Skips the points that to() inserted but keeps repeated ones, so creases and colour changes
    // survive in the reduced outline.
    if (i < given.size() && !given[i]) continue;
    out.points.push_back(points[i]);
    out.colors.push_back(colors[i]);
    out.given.push_back(true);
  }
  return out;
}

Mesh Profile::turn(int segments) const {
  return lathe(points, segments, colors);
}

}  // namespace modelgen
