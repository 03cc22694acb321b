#pragma once
// Hard-surface building blocks built straight as meshes: turned profiles, bevelled boxes,
// tubes along a path and flat polygons.
#include <functional>
#include <vector>

#include "tools/modelgen/mesh.h"

namespace modelgen {

using ColorFn = std::function<Color(Vec3 pos)>;

// Turns a profile of (radius, height) points about the y axis. The profile runs from the
// bottom centre outwards and up to the top centre, so normals face out. A point given twice
// makes a sharp crease there.
Mesh lathe(const std::vector<Vec2>& profile, int segments, const ColorFn& color);
Mesh lathe(const std::vector<Vec2>& profile, int segments, Color color);
// The same with one colour per profile point (bands; give a point twice for a sharp edge).
Mesh lathe(const std::vector<Vec2>& profile, int segments, const std::vector<Color>& colors);

// A box of half extents `half` with its edges rounded by radius r (r 0: sharp), centred on
// the origin.
Mesh bevel_box(Vec3 half, double r, Color color, int bevel_segments = 2);
Mesh bevel_box(Vec3 center, Vec3 half, double r, Color color, int bevel_segments = 2);
// The same box with one flat chamfer per edge in the fewest triangles (44): one quad per face,
// per edge and a triangle per corner. Every vertex carries its face's normal, so a chamfer
// shades from one face's normal to the other's, as a one-step bevel does, in 40 % of its
// triangles.
Mesh chamfer_box(Vec3 center, Vec3 half, double r, Color color);

// A tube through the points, radius per point, with `sides` around; ends closed by fans.
// uv: x around the tube, y along it from 0 to 1.
Mesh tube(const std::vector<Vec3>& path, const std::vector<double>& radius, int sides, Color color);
// Points on a circular arc in the plane spanned by u and v around c.
std::vector<Vec3> arc(Vec3 c, Vec3 u, Vec3 v, double radius, double a0, double a1, int steps);

// A flat convex polygon facing `normal`, triangulated as a fan.
Mesh polygon(const std::vector<Vec3>& points, Vec3 normal, Color color);
// A horizontal ellipse of half-axes rx, rz at height y, facing up, as a fan of `segments`.
Mesh ellipse_disc(double rx, double rz, double y, int segments, Color color);

// Turns every triangle so that its winding agrees with its vertices' normals.
void orient_to_normals(Mesh& mesh);
// Drops the triangles whose doubled area is at most `min_doubled_area` (collapsed at a point or
// along an edge).
void drop_flat_triangles(Mesh& mesh, double min_doubled_area);

}  // namespace modelgen

namespace modelgen {

// A turned profile with a colour per point, built up point by point.
struct Profile {
  std::vector<Vec2> points;
  std::vector<Color> colors;
  std::vector<bool> given;  // per point: passed to to() or edge(), not added along a step

  // Adds the point, with extra points along the way from the last one so that no step is
  // longer than `step` (0: none).
  void to(double r, double y, Color c, double step = 0.0);
  // Repeats the last point with another colour: a sharp band edge.
  void edge(Color c);
  Mesh turn(int segments) const;
  // The same outline through the given points only: the points added along straight steps
  // change no silhouette, only how finely the shading follows it (a coarse level's saving).
  Profile corners() const;
};

}  // namespace modelgen
