#pragma once
// Soft shapes as signed distance fields (negative inside) that carry a colour, joined with
// smooth unions, and turned into meshes by polygonise().
#include <cstddef>
#include <functional>

#include "tools/modelgen/mesh.h"

namespace modelgen::sdf {

struct Sample {
  double d = 1e9;
  Color color;
};

using Field = std::function<Sample(Vec3)>;

Field sphere(Vec3 c, double r, Color col);
Field ellipsoid(Vec3 c, Vec3 radii, Color col);
// A capsule from a to b whose radius goes from ra to rb (a rounded cone).
Field capsule(Vec3 a, Vec3 b, double ra, double rb, Color col);
inline Field capsule(Vec3 a, Vec3 b, double r, Color col) {
  return capsule(a, b, r, r, col);
}
Field rounded_box(Vec3 c, Vec3 half, double r, Color col, Vec3 pitch_yaw_roll = {});
// A ring of tube radius r around the axis y (after the rotation), centre radius big_r.
Field torus(Vec3 c, double big_r, double r, Color col, Vec3 pitch_yaw_roll = {});
// A vertical cylinder with rounded edges (radius r, half height h, edge rounding e).
Field rounded_cylinder(Vec3 c, double r, double h, double e, Color col);

// The field seen through a placement: the shape is moved by t (rigid motions only).
Field placed(Field a, const eng::Transform& t);
// Smooth union with blend width k; colours blend over the same width.
Field blend(Field a, Field b, double k);
Field blend(std::initializer_list<Field> parts, double k);
Field unite(Field a, Field b);
// Removes b from a with a soft edge of width k; the cut takes b's colour.
Field carve(Field a, Field b, double k);
Field intersect(Field a, Field b, double k);
// Keeps the shape, but recolours it where region is inside (d < 0), softly over width k.
Field recolor(Field a, Field region, Color col, double k);
// Moves the surface out by amount(p) (bumps, fluff).
Field displace(Field a, std::function<double(Vec3)> amount);

struct Bounds {
  Vec3 lo, hi;
};

// Surface-nets polygonisation on a grid of spacing h: one vertex per cell that the surface
// crosses, moved onto the surface, normals from the field's gradient, colours from the field.
Mesh polygonise(const Field& f, Bounds bounds, double h);
// The same, brought down to about `triangles` triangles by simplify() (colour borders held
// with color_weight, see SimplifyOptions), every vertex then put back onto the surface with
// the field's own normal, so the fewer triangles still follow the round shape. keep_box: see
// SimplifyOptions (for coarse levels, which must keep the shape's extent).
Mesh polygonise(const Field& f, Bounds bounds, double h, size_t triangles, double color_weight,
                bool keep_box = false);

// Smooth value noise in [-1, 1], the same for the same point and seed.
double noise(Vec3 p, uint32_t seed);

}  // namespace modelgen::sdf
