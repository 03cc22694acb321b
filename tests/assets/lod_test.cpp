// Levels of detail as the generator makes them and as the game loads them: each level keeps
// every surface (so materials still line up), has clearly fewer triangles than the one before,
// and small parts get none; the pick by screen size takes the coarsest level that still gives
// the covered pixels enough triangles.
#include "tools/modelgen/lod.h"

#include <gtest/gtest.h>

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
  }
  EXPECT_TRUE(scene.nodes[size_t(small)].lods.empty()) << "a small part needs no levels";
}

TEST(LevelsOfDetail, TheGameLoadsTheMiceWithTheirLevels) {
  auto mouse = eng::load_glb(TARVOLINE_PROJECT_DIR "/assets/models/mouse_grey.glb");
  ASSERT_TRUE(mouse);
  int with_levels = 0;
  std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
    if (auto* mi = dynamic_cast<eng::MeshInstance*>(n); mi && mi->mesh()) {
      const eng::Mesh& m = *mi->mesh();
      size_t previous = m.triangle_count();
      for (const auto& level : m.lods) {
        EXPECT_EQ(level->surfaces.size(), m.surfaces.size()) << m.name;
        EXPECT_LT(level->triangle_count(), previous) << m.name;
        previous = level->triangle_count();
      }
      with_levels += !m.lods.empty();
    }
    for (size_t i = 0; i < n->child_count(); ++i) walk(n->child(i));
  };
  walk(mouse.get());
  EXPECT_GE(with_levels, 2) << "the head and body should have levels";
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

}  // namespace
