/*
 * Merges the two ends of one mesh edge at a time, taking candidates from a priority queue ordered
 * by cost. Setup sums a quadric per vertex from its triangles and open edges, then prices each
 * edge by the best place for the merged vertex. The main loop pops a candidate, skips it if either
 * end has changed since it was priced, checks topology and face turning on the mesh as it now
 * stands, and collapses. A collapse adds the quadrics, rewires the triangles and prices the edges
 * around the kept vertex again. Vertices and triangles keep their input numbers until the result
 * is written out.
 */
#include "tools/modelgen/simplify.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <queue>
#include <vector>

namespace modelgen {
namespace {

// A vertex as a point in (x, y, z, r, g, b), colour in sRGB scaled by the colour weight, so
// that one quadric measures both how far a vertex strays from its triangles' planes and how
// far its colour strays from theirs.
constexpr int N = 6;
using Vec6 = std::array<double, N>;

double dot6(const Vec6& a, const Vec6& b) {
  double s = 0;
  for (int i = 0; i < N; ++i) s += a[i] * b[i];
  return s;
}

Vec6 sub6(const Vec6& a, const Vec6& b) {
  Vec6 out;
  for (int i = 0; i < N; ++i) out[i] = a[i] - b[i];
  return out;
}

Vec6 lerp6(const Vec6& a, const Vec6& b, double t) {
  Vec6 out;
  for (int i = 0; i < N; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
  return out;
}

// A zero vector stays zero instead of dividing by zero, so a triangle with coinciding points still
// gives finite numbers in its quadric.
Vec6 normalized6(const Vec6& a) {
  double l = std::sqrt(dot6(a, a));
  Vec6 out{};
  if (l > 0)
    for (int i = 0; i < N; ++i) out[i] = a[i] / l;
  return out;
}

Vec3 pos_of(const Vec6& p) {
  return {p[0], p[1], p[2]};
}

// Squared distance to a flat in the six-dimensional space: v'Av + 2b'v + c.
struct Quadric {
  std::array<double, N * N> a{};
  Vec6 b{};
  double c = 0;

  void add(const Quadric& o) {
    for (int i = 0; i < N * N; ++i) a[i] += o.a[i];
    for (int i = 0; i < N; ++i) b[i] += o.b[i];
    c += o.c;
  }
  double eval(const Vec6& v) const {
    double s = c;
    for (int i = 0; i < N; ++i) {
      double row = 0;
      for (int j = 0; j < N; ++j) row += a[i * N + j] * v[j];
      s += v[i] * row + 2 * b[i] * v[i];
    }
    return s;
  }
};

// The triangle's plane through its three points (position and colour), weighted by its area.
Quadric triangle_quadric(const Vec6& p, const Vec6& q, const Vec6& r, double weight) {
  Vec6 e1 = normalized6(sub6(q, p));
  Vec6 pr = sub6(r, p);
  double along = dot6(pr, e1);
  for (int i = 0; i < N; ++i) pr[i] -= along * e1[i];
  Vec6 e2 = normalized6(pr);
  double p1 = dot6(p, e1), p2 = dot6(p, e2);
  Quadric out;
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j)
      out.a[i * N + j] = weight * ((i == j ? 1.0 : 0.0) - e1[i] * e1[j] - e2[i] * e2[j]);
    out.b[i] = weight * (p1 * e1[i] + p2 * e2[i] - p[i]);
  }
  out.c = weight * (dot6(p, p) - p1 * p1 - p2 * p2);
  return out;
}

// A plane through an open edge, upright on its triangle: moving off the edge costs, moving
// along it does not.
Quadric edge_quadric(Vec3 p, Vec3 q, Vec3 face_normal, double weight) {
  Vec3 m = (q - p).cross(face_normal).normalized();
  double d = -m.dot(p);
  double mv[3] = {m.x, m.y, m.z};
  Quadric out;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out.a[i * N + j] = weight * mv[i] * mv[j];
    out.b[i] = weight * d * mv[i];
  }
  out.c = weight * d * d;
  return out;
}

// The point where the quadric is smallest, when that is well defined.
bool minimum(const Quadric& q, Vec6& out) {
  double m[N][N + 1];
  double scale = 0;
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) m[i][j] = q.a[i * N + j];
    m[i][N] = -q.b[i];
    scale = std::max(scale, std::abs(m[i][i]));
  }
  if (scale <= 0) return false;
  for (int col = 0; col < N; ++col) {
    int pivot = col;
    for (int r = col + 1; r < N; ++r)
      if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
    if (std::abs(m[pivot][col]) < 1e-9 * scale) return false;
    for (int j = 0; j <= N; ++j) std::swap(m[col][j], m[pivot][j]);
    for (int r = 0; r < N; ++r) {
      if (r == col) continue;
      double f = m[r][col] / m[col][col];
      for (int j = col; j <= N; ++j) m[r][j] -= f * m[col][j];
    }
  }
  for (int i = 0; i < N; ++i) out[i] = m[i][N] / m[i][i];
  return true;
}

// Not normalized: the length is twice the triangle's area, which the callers use for weights and
// for the collapse test.
Vec3 face_normal(Vec3 a, Vec3 b, Vec3 c) {
  return (b - a).cross(c - a);
}

// Where a collapse puts the vertex it keeps: on one end, or at t along the edge with the
// quadric's own point.
struct Placement {
  double cost = 0;
  Vec6 point{};
  int end = -1;  // 0: a's attributes, 1: b's, -1: interpolated at t
  double t = 0.5;
};

// An edge with its price and the versions of both ends when it was priced. Pairs are queued with a
// < b, and a is the slot that survives, even when the placement takes b's point.
struct Candidate {
  double cost;
  uint32_t a, b, version_a, version_b;
  Placement place;
};

// Cheapest first; equal costs by vertex numbers, so the order never depends on the heap.
struct Later {
  // std::priority_queue serves its greatest element, so the comparison is reversed to bring the
  // lowest cost to the top.
  bool operator()(const Candidate& x, const Candidate& y) const {
    if (x.cost != y.cost) return x.cost > y.cost;
    if (x.a != y.a) return x.a > y.a;
    return x.b > y.b;
  }
};

// Holds references to the mesh and the options, so both must outlive the object.
class Simplifier {
 public:
  Simplifier(const Mesh& mesh, const SimplifyOptions& options) : opt_(options), mesh_(mesh) {}

  Mesh run() {
    setup();
    // An inner edge takes two triangles with it, so the result can land just under the target: 101
    // triangles with a target of 100 become 99.
    while (alive_triangles_ > opt_.target_triangles && !queue_.empty()) {
      Candidate c = queue_.top();
      queue_.pop();
      // Outdated entries stay in the heap and are thrown away here, which is cheaper than
      // searching for them at each collapse.
      if (c.version_a != version_[c.a] || c.version_b != version_[c.b]) continue;
      // Checked at this moment because collapses nearby can change the neighbourhood without
      // changing either end's version. A refused edge is dropped and comes back only if a later
      // collapse keeps one of its ends.
      if (!allowed(c.a, c.b, pos_of(c.place.point))) continue;
      collapse(c.a, c.b, c.place);
    }
    return output();
  }

 private:
  const SimplifyOptions& opt_;
  const Mesh& mesh_;
  std::vector<Vec6> point_;
  std::vector<Vertex> attr_;
  std::vector<Quadric> quadric_;
  std::vector<uint32_t> version_;
  std::vector<std::array<uint32_t, 3>> tris_;
  std::vector<bool> tri_alive_;
  std::vector<bool> pinned_;  // held in place (keep_box)
  std::vector<std::vector<uint32_t>> vertex_tris_;
  size_t alive_triangles_ = 0;
  std::priority_queue<Candidate, std::vector<Candidate>, Later> queue_;

  Vec6 point_for(const Vertex& v) const {
    Color s = v.color.to_srgb();
    double w = opt_.color_weight;
    return {v.pos.x, v.pos.y, v.pos.z, s.r * w, s.g * w, s.b * w};
  }

  Vec3 pos(uint32_t v) const { return pos_of(point_[v]); }

  // The order matters: pins must be set before edges are priced, the triangle lists must be
  // complete before open edges can be counted, and the quadrics must be summed before the first
  // push.
  void setup() {
    size_t nv = mesh_.vertices.size();
    point_.resize(nv);
    attr_ = mesh_.vertices;
    quadric_.assign(nv, Quadric{});
    version_.assign(nv, 0);
    vertex_tris_.assign(nv, {});
    for (size_t i = 0; i < nv; ++i) point_[i] = point_for(mesh_.vertices[i]);
    pin_box_extremes();
    for (size_t i = 0; i + 2 < mesh_.indices.size(); i += 3) {
      std::array<uint32_t, 3> t{mesh_.indices[i], mesh_.indices[i + 1], mesh_.indices[i + 2]};
      if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;  // already degenerate
      uint32_t id = static_cast<uint32_t>(tris_.size());
      tris_.push_back(t);
      for (uint32_t v : t) vertex_tris_[v].push_back(id);
    }
    tri_alive_.assign(tris_.size(), true);
    alive_triangles_ = tris_.size();
    add_face_quadrics();
    add_edge_quadrics();
    for (uint32_t a = 0; a < nv; ++a)
      for (uint32_t b : neighbours(a))
        if (a < b) push(a, b);
  }

  void pin_box_extremes() {
    size_t nv = mesh_.vertices.size();
    pinned_.assign(nv, false);
    if (!opt_.keep_box || nv == 0) return;
    for (int axis = 0; axis < 3; ++axis) {
      auto at = [&](size_t i) {
        const Vec3& p = mesh_.vertices[i].pos;
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
      };
      size_t lo = 0, hi = 0;
      for (size_t i = 1; i < nv; ++i) {
        // Strict comparisons let the first of several equal vertices win, so a flat side of the
        // box is held by one vertex, not by all of them.
        if (at(i) < at(lo)) lo = i;
        if (at(i) > at(hi)) hi = i;
      }
      pinned_[lo] = pinned_[hi] = true;
    }
  }

  void add_face_quadrics() {
    for (const auto& t : tris_) {
      // Weighting by area makes the cost independent of how finely a flat stretch is cut, and lets
      // slivers count for almost nothing.
      double area = 0.5 * face_normal(pos(t[0]), pos(t[1]), pos(t[2])).length();
      Quadric q = triangle_quadric(point_[t[0]], point_[t[1]], point_[t[2]], area);
      for (uint32_t v : t) quadric_[v].add(q);
    }
  }

  // Open edges hold their place strongly, so the outline of an open mesh stays where it was.
  void add_edge_quadrics() {
    for (const auto& t : tris_) {
      Vec3 n = face_normal(pos(t[0]), pos(t[1]), pos(t[2])).normalized();
      for (int e = 0; e < 3; ++e) {
        uint32_t a = t[e], b = t[(e + 1) % 3];
        if (edge_triangles(a, b) != 1) continue;
        double len2 = (pos(b) - pos(a)).length_squared();
        // Squared length scales as area does, so the balance holds at any model size. For an edge
        // of 0.1 the weight is 1, and straying by 0.01 costs 0.0001; the same move off a right
        // triangle with legs of 0.1 costs 0.0000005.
        Quadric q = edge_quadric(pos(a), pos(b), n, 100.0 * len2);
        quadric_[a].add(q);
        quadric_[b].add(q);
      }
    }
  }

  static bool has(const std::array<uint32_t, 3>& t, uint32_t v) {
    return t[0] == v || t[1] == v || t[2] == v;
  }

  // Sorted and free of repeats, as the set operations in keeps_topology() require.
  std::vector<uint32_t> neighbours(uint32_t v) const {
    std::vector<uint32_t> out;
    for (uint32_t t : vertex_tris_[v])
      for (uint32_t u : tris_[t])
        if (u != v) out.push_back(u);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

  // One means an open edge, two an inner one. Vertices are matched by number, so a seam whose
  // vertices are doubled counts as open on both sides.
  int edge_triangles(uint32_t a, uint32_t b) const {
    int n = 0;
    for (uint32_t t : vertex_tris_[a]) n += has(tris_[t], b);
    return n;
  }

  bool on_boundary(uint32_t v) const {
    for (uint32_t u : neighbours(v))
      if (edge_triangles(v, u) == 1) return true;
    return false;
  }

  // The parameter t is the point's projection onto the edge, used to blend attributes. On an edge
  // from x = 0 to x = 2, a point at x = 0.5 gives 0.25 and one at x = 3 is clamped to 1. The tiny
  // floor keeps an edge of no length from dividing by zero.
  Placement interpolated(uint32_t a, uint32_t b, const Quadric& q, const Vec6& p) const {
    Vec3 pa = pos(a), ab = pos(b) - pa;
    double t = eng::clamp((pos_of(p) - pa).dot(ab) / std::max(1e-30, ab.length_squared()), 0, 1);
    return {q.eval(p), p, -1, t};
  }

  // The cheapest allowed place for the kept vertex; false when the edge may not collapse.
  bool place(uint32_t a, uint32_t b, Placement& best) const {
    bool edge_open = edge_triangles(a, b) == 1;
    bool open_a = on_boundary(a), open_b = on_boundary(b);
    if (open_a && open_b && !edge_open) return false;  // would pinch the outline
    Quadric q = quadric_[a];
    q.add(quadric_[b]);
    if (pinned_[a] || pinned_[b]) {  // a pinned end stays; two pinned ends never merge
      if (pinned_[a] == pinned_[b]) return false;
      bool keep_a = pinned_[a];
      // Keeping the pinned end here would pull an open vertex off the outline, so the edge is
      // refused.
      if (keep_a ? (open_b && !open_a) : (open_a && !open_b)) return false;
      const Vec6& p = keep_a ? point_[a] : point_[b];
      best = {q.eval(p), p, keep_a ? 0 : 1, keep_a ? 0.0 : 1.0};
      double len2 = (pos(b) - pos(a)).length_squared();
      best.cost = std::max(best.cost, 0.0) + opt_.evenness * len2 * len2;
      return true;
    }
    // If just one end is open, only that end is offered, so the outline is not drawn inwards.
    // Every other case offers both ends, so the list is never empty.
    std::vector<Placement> options;
    if (!open_b || open_a) options.push_back({q.eval(point_[a]), point_[a], 0, 0.0});
    if (!open_a || open_b) options.push_back({q.eval(point_[b]), point_[b], 1, 1.0});
    if (open_a == open_b)
      options.push_back(interpolated(a, b, q, lerp6(point_[a], point_[b], 0.5)));
    if (!open_a && !open_b) {  // an open edge keeps to its line: ends or middle only
      Vec6 m;
      double len = (pos(b) - pos(a)).length();
      Vec3 mid = (pos(a) + pos(b)) * 0.5;
      // A nearly singular system can put its minimum far away, so the point must lie within one
      // edge length of the middle.
      if (minimum(q, m) && (pos_of(m) - mid).length() <= len)
        options.push_back(interpolated(a, b, q, m));
    }
    best = options[0];
    for (const Placement& p : options)
      if (p.cost < best.cost) best = p;
    double len2 = (pos(b) - pos(a)).length_squared();
    // Rounding can push a near-zero error below zero, hence the floor. The evenness term is the
    // same for each option and only ranks edges against each other: at 0.02, an edge of 0.5 adds
    // 0.00125 and one of 0.1 adds 0.000002.
    best.cost = std::max(best.cost, 0.0) + opt_.evenness * len2 * len2;
    return true;
  }

  void push(uint32_t a, uint32_t b) {
    Placement p;
    if (!place(a, b, p)) return;
    queue_.push({p.cost, a, b, version_[a], version_[b], p});
  }

  // The kept vertex needs at least three neighbours, and the two ends may share no neighbour
  // but the corners of their common triangles (else the collapse pinches the surface).
  bool keeps_topology(uint32_t a, uint32_t b) const {
    std::vector<uint32_t> na = neighbours(a), nb = neighbours(b), common, all;
    std::set_intersection(na.begin(), na.end(), nb.begin(), nb.end(), std::back_inserter(common));
    std::set_union(na.begin(), na.end(), nb.begin(), nb.end(), std::back_inserter(all));
    if (static_cast<int>(common.size()) != edge_triangles(a, b)) return false;
    return all.size() >= 5;  // a and b themselves and three more
  }

  // No surviving triangle may fold over, turn too far or shrink to nothing.
  bool keeps_faces(uint32_t a, uint32_t b, Vec3 target) const {
    for (uint32_t v : {a, b}) {
      for (uint32_t t : vertex_tris_[v]) {
        const auto& tri = tris_[t];
        // Triangles holding both ends vanish in the collapse, so their shape does not matter.
        if (has(tri, a) && has(tri, b)) continue;
        Vec3 p[3], q[3];
        for (int k = 0; k < 3; ++k) {
          p[k] = pos(tri[k]);
          q[k] = tri[k] == v ? target : p[k];
        }
        Vec3 before = face_normal(p[0], p[1], p[2]), after = face_normal(q[0], q[1], q[2]);
        double la = after.length(), lb = before.length();
        if (la <= 1e-14 || lb <= 0) return false;
        // Compares cosines without a division. The default of 0.3 allows a turn of about 72
        // degrees from the face as it stands before this collapse.
        if (before.dot(after) < opt_.min_face_cos * la * lb) return false;
      }
    }
    return true;
  }

  bool allowed(uint32_t a, uint32_t b, Vec3 target) const {
    return keeps_topology(a, b) && keeps_faces(a, b, target);
  }

  Vertex attributes(uint32_t a, uint32_t b, const Placement& p) const {
    if (p.end == 0) return attr_[a];
    if (p.end == 1) return attr_[b];
    const Vertex &va = attr_[a], &vb = attr_[b];
    Vertex out;
    out.pos = pos_of(p.point);
    out.normal = eng::lerp(va.normal, vb.normal, p.t).normalized();
    // Opposite normals can cancel out in the blend; the nearer end's normal then stands in.
    if (out.normal.length_squared() < 0.5) out.normal = p.t < 0.5 ? va.normal : vb.normal;
    out.uv = eng::lerp(va.uv, vb.uv, p.t);
    out.color = eng::lerp(va.color, vb.color, p.t);
    if (opt_.color_weight > 0) {
      double w = opt_.color_weight;
      // The quadric's point may lie outside the colour range, so each channel is clamped after the
      // weight is divided out. Alpha is no part of the point and keeps its blended value.
      Color s{eng::clamp(p.point[3] / w, 0, 1), eng::clamp(p.point[4] / w, 0, 1),
              eng::clamp(p.point[5] / w, 0, 1), out.color.a};
      out.color = s.to_linear();
    }
    return out;
  }

  void collapse(uint32_t a, uint32_t b, const Placement& p) {
    attr_[a] = attributes(a, b, p);
    point_[a] = p.point;
    // The survivor always sits in slot a, so a pin on b has to move there with b's point.
    pinned_[a] = pinned_[a] || pinned_[b];
    quadric_[a].add(quadric_[b]);
    for (uint32_t t : vertex_tris_[b]) {
      auto& tri = tris_[t];
      if (has(tri, a)) {
        // A dead triangle still names b in its corners, so it must leave the lists before
        // neighbours(a) is asked, or b would turn up as a neighbour again.
        tri_alive_[t] = false;
        --alive_triangles_;
        continue;
      }
      for (uint32_t& v : tri)
        if (v == b) v = a;
      vertex_tris_[a].push_back(t);
    }
    vertex_tris_[b].clear();
    drop_dead(a);
    // The far corners of the dead triangles list them too, and edge_triangles() would count them
    // there.
    for (uint32_t n : neighbours(a)) drop_dead(n);
    // Raising both versions outdates each queued edge at either end. Only the quadric of a has
    // changed, so only its edges are priced again.
    ++version_[a];
    ++version_[b];
    for (uint32_t n : neighbours(a)) push(std::min(a, n), std::max(a, n));
  }

  void drop_dead(uint32_t v) {
    auto& list = vertex_tris_[v];
    list.erase(std::remove_if(list.begin(), list.end(), [&](uint32_t t) { return !tri_alive_[t]; }),
               list.end());
  }

  Mesh output() const {
    Mesh out;
    // Here -1 marks a vertex that no living triangle uses. The rest are numbered in input order,
    // which keeps the output repeatable.
    std::vector<int64_t> remap(attr_.size(), -1);
    for (size_t t = 0; t < tris_.size(); ++t)
      if (tri_alive_[t])
        for (uint32_t v : tris_[t]) remap[v] = 0;
    for (size_t v = 0; v < attr_.size(); ++v) {
      if (remap[v] < 0) continue;
      Vertex vert = attr_[v];
      vert.pos = pos(static_cast<uint32_t>(v));
      remap[v] = out.add(vert);
    }
    for (size_t t = 0; t < tris_.size(); ++t)
      if (tri_alive_[t])
        out.tri(static_cast<uint32_t>(remap[tris_[t][0]]),
                static_cast<uint32_t>(remap[tris_[t][1]]),
                static_cast<uint32_t>(remap[tris_[t][2]]));
    return out;
  }
};

}  // namespace

Mesh simplify(const Mesh& mesh, const SimplifyOptions& options) {
  // A mesh already within the target comes back as it is, including vertices that no triangle
  // uses; a simplified one loses those.
  if (mesh.triangle_count() <= options.target_triangles) return mesh;
  return Simplifier(mesh, options).run();
}

}  // namespace modelgen
