#include "game/fx_shapes.h"

#include <cmath>
#include <vector>

#include "engine/gfx/mesh.h"

namespace game {

using eng::Vec3;

std::shared_ptr<eng::Mesh> make_star_mesh() {
  // Ten rim points, the first straight down; a fan on each side from a centre 0.012 off the
  // plane, so the star is puffed a little.
  std::vector<Vec3> rim;
  for (int i = 0; i < 10; ++i) {
    double a = eng::TAU * i / 10 - eng::PI / 2;
    double r = i % 2 == 0 ? 0.05 : 0.022;
    rim.push_back({std::cos(a) * r, std::sin(a) * r, 0});
  }
  std::vector<Vec3> pos, nrm;
  for (double side : {1.0, -1.0}) {
    Vec3 centre{0, 0, 0.012 * side};
    for (int i = 0; i < 10; ++i) {
      Vec3 a = rim[i], b = rim[(i + 1) % 10];
      if (side < 0) std::swap(a, b);  // wound to face -z
      for (Vec3 p : {centre, a, b}) {
        pos.push_back(p);
        nrm.push_back({0, 0, side});
      }
    }
  }
  auto m = eng::Mesh::from_triangles(std::move(pos), std::move(nrm));
  m->name = "fx_star";
  return m;
}

std::shared_ptr<eng::Mesh> make_flash_mesh() {
  std::vector<Vec3> pos, nrm;
  auto rim = [](int i) {
    double a = eng::TAU * i / 24;
    double r = i % 2 == 0 ? 1.0 : 0.45;
    return Vec3{std::cos(a) * r, 0, std::sin(a) * r};
  };
  for (int i = 0; i < 24; ++i) {
    // Counter-clockwise seen from above: centre, next, this.
    for (Vec3 p : {Vec3{}, rim((i + 1) % 24), rim(i)}) {
      pos.push_back(p);
      nrm.push_back({0, 1, 0});
    }
  }
  auto m = eng::Mesh::from_triangles(std::move(pos), std::move(nrm));
  m->name = "fx_flash";
  return m;
}

std::shared_ptr<eng::Mesh> make_puff_mesh() {
  auto mesh = eng::Mesh::sphere(0.5, 12, 6);
  mesh->name = "puff";
  // Even ring counts keep the equator, so a coarse puff is as wide as a fine one.
  mesh->lods = {eng::Mesh::sphere(0.5, 8, 4), eng::Mesh::sphere(0.5, 6, 2)};
  return mesh;
}

std::shared_ptr<eng::Mesh> make_ring_mesh() {
  auto mesh = eng::Mesh::torus(0.86, 1.0, 32, 6);
  mesh->name = "dust_ring";
  mesh->lods = {eng::Mesh::torus(0.86, 1.0, 20, 4), eng::Mesh::torus(0.86, 1.0, 12, 3)};
  return mesh;
}

std::shared_ptr<eng::Mesh> make_halo_mesh() {
  auto mesh = eng::Mesh::torus(0.05, 0.065, 24, 6);
  mesh->name = "halo";
  mesh->lods = {eng::Mesh::torus(0.05, 0.065, 16, 4), eng::Mesh::torus(0.05, 0.065, 8, 4)};
  return mesh;
}

std::shared_ptr<eng::Mesh> make_crumb_mesh() {
  const Vec3 size{0.035, 0.03, 0.035};
  auto mesh = eng::Mesh::box(size);
  mesh->name = "crumb";
  // For a tumbling crumb a few pixels across: a tetrahedron in 4 triangles, flat shaded, on
  // four corners of a box grown so that it covers, on average over all the ways it turns, as
  // much of the screen as the crumb (a tetrahedron's shadow is 0.58 of its box's).
  Vec3 h = size * (0.5 * 1.31);
  const Vec3 corners[4] = {Vec3{1, 1, 1} * h, Vec3{1, -1, -1} * h, Vec3{-1, 1, -1} * h,
                           Vec3{-1, -1, 1} * h};
  std::vector<Vec3> pos, nrm;
  for (int skip = 0; skip < 4; ++skip) {
    Vec3 t[3];
    for (int i = 0, k = 0; i < 4; ++i)
      if (i != skip) t[k++] = corners[i];
    Vec3 n = (t[1] - t[0]).cross(t[2] - t[0]).normalized();
    if (n.dot(t[0]) < 0) std::swap(t[1], t[2]), n = n * -1.0;  // wound to face out
    for (Vec3 p : t) {
      pos.push_back(p);
      nrm.push_back(n);
    }
  }
  mesh->lods = {eng::Mesh::from_triangles(std::move(pos), std::move(nrm))};
  return mesh;
}

}  // namespace game
