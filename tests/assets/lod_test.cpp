// Levels of detail as the generator makes them and as the game loads them: each level keeps
// every surface (so materials still line up), has clearly fewer triangles than the one before,
// and small parts get none; the pick by screen size takes the coarsest level that still gives
// the covered pixels enough triangles.
#include "tools/modelgen/lod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/gfx/glb.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_instance.h"
#include "engine/gfx/render_list.h"
#include "tools/modelgen/sdf.h"

namespace {

namespace sdf = modelgen::sdf;

size_t triangles(const std::vector<modelgen::Primitive>& prims) {
  size_t n = 0;
  for (const auto& p : prims) n += p.mesh.triangle_count();
  return n;
}

TEST(LevelsOfDetail, TheGeneratorAddsCoarserLevelsWithEverySurface) {
  modelgen::Scene scene;
  int fur = scene.material("fur"), eye = scene.material("eye");
  int big = scene.add_node("head");
  scene.add(big,
            sdf::polygonise(sdf::sphere({0, 0, 0}, 0.1, {0.6, 0.6, 0.6}),
                            {{-0.1, -0.1, -0.1}, {0.1, 0.1, 0.1}}, 0.006),
            fur);
  scene.add(big,
            sdf::polygonise(sdf::sphere({0, 0, 0}, 0.02, {0, 0, 0}),
                            {{-0.02, -0.02, -0.02}, {0.02, 0.02, 0.02}}, 0.004),
            eye);
  int small = scene.add_node("crumb");
  scene.add(small,
            sdf::polygonise(sdf::sphere({0, 0, 0}, 0.01, {1, 1, 1}),
                            {{-0.01, -0.01, -0.01}, {0.01, 0.01, 0.01}}, 0.008),
            fur);
  ASSERT_LT(scene.nodes[size_t(small)].primitives[0].mesh.triangle_count(), 64u);

  modelgen::add_levels_of_detail(scene);
  const modelgen::Node& head = scene.nodes[size_t(big)];
  ASSERT_FALSE(head.lods.empty());
  size_t previous = triangles(head.primitives);
  for (const auto& level : head.lods) {
    ASSERT_EQ(level.size(), head.primitives.size());
    for (size_t i = 0; i < level.size(); ++i) {
      EXPECT_EQ(level[i].material, head.primitives[i].material);
      EXPECT_GT(level[i].mesh.triangle_count(), 0u) << "a surface vanished";
    }
    EXPECT_LT(triangles(level), previous * 7 / 10);
    previous = triangles(level);
    // The shape holds: the same box to a few percent of the head's size, unit normals that
    // point the way their triangles face.
    const modelgen::Mesh& full = head.primitives[0].mesh;
    const modelgen::Mesh& coarse = level[0].mesh;
    eng::Vec3 flo{1e9, 1e9, 1e9}, fhi{-1e9, -1e9, -1e9}, clo = flo, chi = fhi;
    auto grow = [](eng::Vec3& lo, eng::Vec3& hi, eng::Vec3 p) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    };
    for (const auto& v : full.vertices) grow(flo, fhi, v.pos);
    for (const auto& v : coarse.vertices) grow(clo, chi, v.pos);
    EXPECT_LT((clo - flo).length() + (chi - fhi).length(), 0.2 * 0.05) << "bounds moved";
    int against = 0;
    for (size_t t = 0; t + 2 < coarse.indices.size(); t += 3) {
      const auto& a = coarse.vertices[coarse.indices[t]];
      const auto& b = coarse.vertices[coarse.indices[t + 1]];
      const auto& c = coarse.vertices[coarse.indices[t + 2]];
      eng::Vec3 face = (b.pos - a.pos).cross(c.pos - a.pos);
      for (const auto* v : {&a, &b, &c}) {
        EXPECT_NEAR(v->normal.length(), 1, 1e-3);
        against += v->normal.dot(face) <= 0;
      }
    }
    EXPECT_EQ(against, 0) << "normals turned against their faces";
  }
  EXPECT_TRUE(scene.nodes[size_t(small)].lods.empty()) << "a small part needs no levels";
}

// Every model the game loads: each level (and the shadows' proxy) keeps the surfaces, has fewer
// triangles than the one before, keeps the full mesh's box (to 6 % of its size) and has unit
// normals.
TEST(LevelsOfDetail, EveryModelLoadsWithSaneLevels) {
  const char* models[] = {"kitchen", "plate", "props",  "cheese", "mouse_grey", "mouse_brown",
                          "rat",     "king",  "helmet", "crown",  "trap",       "slipper"};
  int with_levels = 0;
  for (const char* name : models) {
    SCOPED_TRACE(name);
    auto model =
        eng::load_glb(std::string(TARVOLINE_PROJECT_DIR "/assets/models/") + name + ".glb");
    ASSERT_TRUE(model);
    std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
      if (auto* mi = dynamic_cast<eng::MeshInstance*>(n); mi && mi->mesh()) {
        const eng::Mesh& m = *mi->mesh();
        eng::Aabb full = m.bounds();
        double size = (full.max - full.min).length();
        size_t previous = m.triangle_count();
        // The shadows' proxy is held to the same as one more, coarsest level.
        std::vector<std::shared_ptr<eng::Mesh>> levels = m.lods;
        if (m.proxy) levels.push_back(m.proxy);
        for (const auto& level : levels) {
          EXPECT_EQ(level->surfaces.size(), m.surfaces.size()) << m.name;
          EXPECT_LT(level->triangle_count(), previous) << m.name;
          previous = level->triangle_count();
          eng::Aabb b = level->bounds();
          EXPECT_LT((b.min - full.min).length() + (b.max - full.max).length(), 0.06 * size)
              << m.name << " moved out of its box";
          for (const eng::Surface& s : level->surfaces)
            for (const eng::Vec3& nrm : s.normals) ASSERT_NEAR(nrm.length(), 1, 1e-3) << m.name;
        }
        with_levels += !m.lods.empty();
      }
      for (size_t i = 0; i < n->child_count(); ++i) walk(n->child(i));
    };
    walk(model.get());
  }
  EXPECT_GE(with_levels, 30) << "most nodes should have levels";
}

// A mouse as the busiest wave draws it: its coarsest levels together are some hundred and fifty
// triangles, its head and body cast and outline through smaller proxies still, and its coarsest
// head looks out of two dark eyes (the head's darkest colour sits on both sides of the snout).
TEST(LevelsOfDetail, CoarsestMiceAreSmallAndKeepTheirEyes) {
  for (const char* name : {"mouse_grey", "mouse_brown", "rat", "king"}) {
    SCOPED_TRACE(name);
    auto model =
        eng::load_glb(std::string(TARVOLINE_PROJECT_DIR "/assets/models/") + name + ".glb");
    ASSERT_TRUE(model);
    size_t coarsest = 0;
    std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
      if (auto* mi = dynamic_cast<eng::MeshInstance*>(n); mi && mi->mesh()) {
        const eng::Mesh& m = *mi->mesh();
        const eng::Mesh& c = m.lods.empty() ? m : *m.lods.back();
        if (m.name != "mantle") coarsest += c.triangle_count();
        if (m.name == "head" || m.name == "body") {
          EXPECT_TRUE(m.proxy) << m.name << " casts through its coarsest level";
          if (m.proxy) {
            EXPECT_LT(m.proxy->triangle_count(), c.triangle_count()) << m.name;
          }
        }
        if (m.name == "head") {
          EXPECT_FALSE(m.lods.empty());
          int dark_left = 0, dark_right = 0;
          for (const eng::Surface& s : c.surfaces)
            for (size_t i = 0; i < s.colors.size(); ++i)
              if (s.colors[i].r + s.colors[i].g + s.colors[i].b < 0.3 && s.positions[i].z < -0.1)
                (s.positions[i].x < 0 ? dark_left : dark_right) += 1;
          EXPECT_GT(dark_left, 0) << "the left eye is gone";
          EXPECT_GT(dark_right, 0) << "the right eye is gone";
        }
      }
      for (size_t i = 0; i < n->child_count(); ++i) walk(n->child(i));
    };
    walk(model.get());
    EXPECT_GT(coarsest, 100u);
    EXPECT_LT(coarsest, 190u);
  }
}

// The crockery's coarsest levels (turned through fewer points) keep every painted band where it
// was: each colour of the full piece (saucer, cup, rim, tea, the teapot's dots) is still on it,
// over the same heights.
TEST(LevelsOfDetail, CoarsestCrockeryKeepsItsBands) {
  auto model = eng::load_glb(TARVOLINE_PROJECT_DIR "/assets/models/props.glb");
  ASSERT_TRUE(model);
  struct Band {
    eng::Color colour;
    double lo, hi;  // heights it covers
  };
  auto bands = [](const eng::Mesh& m) {
    std::vector<Band> out;
    for (const eng::Surface& s : m.surfaces)
      for (size_t i = 0; i < s.colors.size(); ++i) {
        const eng::Color& c = s.colors[i];
        double y = s.positions[i].y;
        auto same = [&](const Band& b) {
          return std::abs(b.colour.r - c.r) + std::abs(b.colour.g - c.g) +
                     std::abs(b.colour.b - c.b) <
                 0.02;
        };
        auto it = std::find_if(out.begin(), out.end(), same);
        if (it == out.end())
          out.push_back({c, y, y});
        else
          it->lo = std::min(it->lo, y), it->hi = std::max(it->hi, y);
      }
    return out;
  };
  int pieces = 0;
  for (size_t i = 0; i < model->child_count(); ++i) {
    auto* mi = dynamic_cast<eng::MeshInstance*>(model->child(i));
    if (!mi || !mi->mesh() || mi->mesh()->lods.empty()) continue;
    const eng::Mesh& m = *mi->mesh();
    SCOPED_TRACE(m.name);
    ++pieces;
    double height = m.bounds().max.y - m.bounds().min.y;
    std::vector<Band> full = bands(m), coarse = bands(*m.lods.back());
    ASSERT_EQ(coarse.size(), full.size()) << "a band or the dots are gone";
    for (size_t k = 0; k < full.size(); ++k) {
      EXPECT_NEAR(coarse[k].lo, full[k].lo, 0.02 * height) << "band " << k << " moved";
      EXPECT_NEAR(coarse[k].hi, full[k].hi, 0.02 * height) << "band " << k << " moved";
    }
  }
  EXPECT_GE(pieces, 5);
}

// The cabinets and knobs carry levels their builder made. The doors' fronts shade flat at
// every level: each triangle that lies in a face of its box has that face's normal at all three
// corners (a simplified level, folding the edges' chamfers into the fronts, shades them in
// bands). Each knob is a mesh of its own, so that it picks its level by its own size, with a
// coarse level of a few dozen triangles over the same box.
TEST(LevelsOfDetail, CabinetsShadeFlatAndKnobsGoCoarseOneByOne) {
  auto model = eng::load_glb(TARVOLINE_PROJECT_DIR "/assets/models/kitchen.glb");
  ASSERT_TRUE(model);
  auto* cabinets = dynamic_cast<eng::MeshInstance*>(model->find("cabinets"));
  ASSERT_TRUE(cabinets && cabinets->mesh());
  const eng::Mesh& cab = *cabinets->mesh();
  ASSERT_FALSE(cab.lods.empty());
  std::vector<const eng::Mesh*> levels{&cab};
  for (const auto& l : cab.lods) levels.push_back(l.get());
  for (size_t k = 0; k < levels.size(); ++k) {
    int flat = 0, bent = 0;
    for (const eng::Surface& s : levels[k]->surfaces)
      for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
        const uint32_t i[3] = {s.indices[t], s.indices[t + 1], s.indices[t + 2]};
        eng::Vec3 face = (s.positions[i[1]] - s.positions[i[0]])
                             .cross(s.positions[i[2]] - s.positions[i[0]])
                             .normalized();
        bool in_a_face = std::max({std::abs(face.x), std::abs(face.y), std::abs(face.z)}) > 0.9999;
        if (!in_a_face) continue;
        ++flat;
        for (uint32_t v : i) bent += s.normals[v].dot(face) < 0.9999;
      }
    EXPECT_GT(flat, 100) << "level " << k;
    EXPECT_EQ(bent, 0) << "level " << k << ": fronts shaded off their face";
  }

  eng::Node* knobs = model->find("knobs");
  ASSERT_TRUE(knobs);
  int count = 0;
  std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
    if (auto* mi = dynamic_cast<eng::MeshInstance*>(n); mi && mi->mesh()) {
      const eng::Mesh& m = *mi->mesh();
      SCOPED_TRACE(m.name);
      ++count;
      eng::Aabb full = m.bounds();
      EXPECT_LT((full.max - full.min).length(), 0.5) << "knobs folded into one mesh";
      ASSERT_FALSE(m.lods.empty());
      const eng::Mesh& coarse = *m.lods.back();
      EXPECT_GE(coarse.triangle_count(), 24u);
      EXPECT_LE(coarse.triangle_count(), 48u);
      eng::Aabb b = coarse.bounds();
      EXPECT_LT((b.min - full.min).length() + (b.max - full.max).length(), 0.03) << "moved";
    }
    for (size_t i = 0; i < n->child_count(); ++i) walk(n->child(i));
  };
  walk(knobs);
  EXPECT_GE(count, 20);
}

TEST(LevelsOfDetail, PickedByTheScreenAreaItCovers) {
  // Levels of 1000, 350 and 120 triangles, at 6 pixels per triangle.
  const std::vector<size_t> levels{1000, 350, 120};
  struct Case {
    double pixels;
    size_t level;
  };
  const Case cases[] = {
      {100, 2},   // a speck: the coarsest
      {720, 2},   // exactly 120 triangles' worth
      {721, 1},   // a pixel more needs the next
      {2100, 1},  // 350 triangles' worth
      {2101, 0},  // beyond it: the full mesh
      {1e9, 0},   // filling the screen many times over: still the full mesh
      {0, 2},     // covering nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(eng::pick_lod(levels, c.pixels, 6), c.level) << c.pixels << " pixels";
  EXPECT_EQ(eng::pick_lod(levels, 100, 0), 0u) << "no pixel budget: always the full mesh";
  EXPECT_EQ(eng::pick_lod({1000}, 100, 6), 0u) << "no levels";
}

TEST(LevelsOfDetail, BeyondTheSmoothAreaTheNeedGrowsWithSizeAcross) {
  // Levels of 40000, 14000, 4800 and 1600 triangles at 16 pixels per triangle; up to the
  // smooth area A the need is A / 16 = 1024 at most.
  const std::vector<size_t> levels{40000, 14000, 4800, 1600};
  const double A = eng::LOD_SMOOTH_AREA;
  struct Case {
    double pixels;
    size_t level;
  };
  const double exactly_1600 = std::pow(1600.0 * 16, 2) / A;  // sqrt(px · A) / 16 = 1600
  const Case cases[] = {
      {A / 4, 3},                // 256 triangles' worth: the coarsest
      {A, 3},                    // 1024
      {A * 4, 2},                // four times the area needs only twice the triangles: 2048
      {exactly_1600, 3},         // exactly the coarsest level's 1600
      {exactly_1600 * 1.01, 2},  // a little more needs the next
      {A * 16, 2},               // four times across: 4096
      {A * 100, 1},              // ten times across: 10240
      {A * 1600, 0},             // forty times across: 40960, more than the full mesh has
  };
  for (const Case& c : cases)
    EXPECT_EQ(eng::pick_lod(levels, c.pixels, 16), c.level) << c.pixels / A << " smooth areas";
  // Growing the covered area never picks a coarser level.
  size_t last = levels.size();
  for (double px = 1; px < 1e8; px *= 1.3) {
    size_t l = eng::pick_lod(levels, px, 16);
    EXPECT_LE(l, last) << px;
    last = l;
  }
}

// A mesh uploaded as far as the area estimate looks: its parts' bounds (a non-zero vao marks a
// drawable part; nothing is drawn).
eng::GpuMesh parts_of(eng::Vec3 lo, eng::Vec3 hi) {
  eng::GpuMesh gm;
  eng::GpuMesh::Part p;
  p.vao = 1;
  p.lo[0] = float(lo.x), p.lo[1] = float(lo.y), p.lo[2] = float(lo.z);
  p.hi[0] = float(hi.x), p.hi[1] = float(hi.y), p.hi[2] = float(hi.z);
  gm.parts.push_back(p);
  return gm;
}

TEST(LevelsOfDetail, TheScreenAreaShrinksWithDistanceAndNeverPassesTheView) {
  eng::LodView view;
  view.camera_pos = {0, 0, 0};
  view.camera_forward = {0, 0, -1};
  view.focal_px = 1000;
  view.screen_area = 1280.0 * 720;
  eng::GpuMesh ball = parts_of({-1, -1, -1}, {1, 1, 1});
  auto at = [](double z) {
    eng::Transform t;
    t.origin = {0, 0, z};
    return t;
  };
  double near_px = eng::screen_pixels(ball, at(-10), view);
  double far_px = eng::screen_pixels(ball, at(-20), view);
  EXPECT_NEAR(near_px, 3.14159265 * 100 * 100, 1);  // a unit radius at 10 units: 100 pixels
  EXPECT_NEAR(far_px, near_px / 4, 1);
  EXPECT_EQ(eng::screen_pixels(ball, at(-0.5), view), view.screen_area) << "camera inside";
  EXPECT_EQ(eng::screen_pixels(ball, at(-1.5), view), view.screen_area) << "larger than the view";
  eng::Transform doubled = at(-20);
  doubled.basis = eng::Basis::scaling({2, 2, 2});
  EXPECT_NEAR(eng::screen_pixels(ball, doubled, view), near_px, 1) << "twice as big, twice as far";
  EXPECT_EQ(eng::screen_pixels(eng::GpuMesh{}, at(-10), view), 0) << "nothing to draw";
}

}  // namespace
