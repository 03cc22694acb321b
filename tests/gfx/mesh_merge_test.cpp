// Merging the still pieces of a model: one mesh per look, placed where the pieces were, drawn
// like them in fewer calls; what cannot be merged is left alone.
#include <gtest/gtest.h>

#include "engine/gfx/mesh_merge.h"
#include "gfx_scene.h"

namespace eng::test {
namespace {

std::shared_ptr<StandardMaterial> lit(Color c) {
  return StandardMaterial::lit(c);
}

// One triangle in the x-y plane facing +z, with normals (or without: flat shaded).
std::shared_ptr<Mesh> triangle(bool with_normals = true) {
  std::vector<Vec3> n;
  if (with_normals) n = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  return Mesh::from_triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, n);
}

std::vector<MeshInstance*> merged_children(Node3D& root) {
  std::vector<MeshInstance*> out;
  for (size_t i = 0; i < root.child_count(); ++i)
    if (auto* mi = dynamic_cast<MeshInstance*>(root.child(i)); mi && mi->mesh())
      if (mi->name() == root.name() + "_merged") out.push_back(mi);
  return out;
}

TEST(MeshMerge, PiecesOfOneLookBecomeOneMeshPlacedWhereTheyWere) {
  Node3D root("tray");
  root.set_position({5, 0, 0});  // the root's own placement stays out of the merged vertices
  auto china = lit({0.9, 0.9, 0.9});
  auto* pot = root.add<MeshInstance>("pot", triangle());
  pot->material_override = china;
  pot->set_position({1, 2, 3});
  // A handle under the pot, turned a quarter about y and doubled: its vertices and normal follow.
  auto* handle = pot->add<MeshInstance>("handle", triangle());
  handle->material_override = china;
  handle->set_yaw(PI / 2);
  handle->set_uniform_scale(2);
  Vec3 handle_corner =
      root.world_transform().inverse() * (handle->world_transform() * Vec3{1, 0, 0});
  Vec3 handle_normal = (handle->world_transform().basis * Vec3{0, 0, 1}).normalized();

  EXPECT_EQ(merge_still_meshes(root), 2u);
  auto merged = merged_children(root);
  ASSERT_EQ(merged.size(), 1u);
  const Surface& s = merged[0]->mesh()->surfaces.at(0);
  ASSERT_EQ(s.positions.size(), 6u);
  ASSERT_EQ(s.indices.size(), 6u);
  EXPECT_EQ(s.material, china);
  EXPECT_NEAR((s.positions[0] - Vec3{1, 2, 3}).length(), 0, 1e-9);
  EXPECT_NEAR((s.positions[4] - handle_corner).length(), 0, 1e-9);
  EXPECT_NEAR((s.normals[3] - handle_normal).length(), 0, 1e-9);
  EXPECT_NEAR(s.normals[3].length(), 1, 1e-9);
  // The pieces keep their nodes (found by name, the handle still under the pot) but draw nothing.
  EXPECT_EQ(root.find_as<MeshInstance>("handle"), handle);
  EXPECT_EQ(handle->parent(), pot);
  EXPECT_EQ(pot->mesh(), nullptr);
  EXPECT_EQ(handle->mesh(), nullptr);
}

TEST(MeshMerge, LooksStayApartAndWhatCannotMergeIsLeftAlone) {
  Node3D root("tray");
  auto red = lit({1, 0, 0}), blue = lit({0, 0, 1});
  auto glass = StandardMaterial::fade({1, 1, 1, 0.5});
  auto shader = std::make_shared<ShaderMaterial>("shaders/none");
  auto add = [&](const char* name, std::shared_ptr<Material> m, bool shadow = true,
                 bool normals = true) {
    auto* mi = root.add<MeshInstance>(name, triangle(normals));
    mi->material_override = std::move(m);
    mi->cast_shadow = shadow;
    return mi;
  };
  add("red_a", red);
  add("red_b", red);
  add("red_no_shadow", red, false);
  add("red_flat", red, true, false);
  add("blue", blue);
  auto* see_through = add("glass", glass);
  auto* custom = add("custom", shader);
  auto* hidden = add("hidden", red);
  hidden->set_visible(false);

  EXPECT_EQ(merge_still_meshes(root), 5u);
  auto merged = merged_children(root);
  // red (two pieces), red without shadow, red flat shaded, blue.
  ASSERT_EQ(merged.size(), 4u);
  EXPECT_EQ(merged[0]->mesh()->surfaces[0].positions.size(), 6u);
  EXPECT_FALSE(merged[1]->cast_shadow);
  EXPECT_TRUE(merged[2]->mesh()->surfaces[0].normals.empty());
  EXPECT_EQ(merged[3]->mesh()->surfaces[0].material, blue);
  for (MeshInstance* kept : {see_through, custom, hidden}) EXPECT_NE(kept->mesh(), nullptr);
}

// Pieces with levels give the merged mesh levels: level k joins every piece's k-th, or its
// coarsest when it has fewer, or itself when it has none; each level has fewer triangles.
TEST(MeshMerge, PiecesWithLevelsGiveTheMergedMeshLevels) {
  Node3D root("tray");
  auto china = lit({0.9, 0.9, 0.9});
  auto with_levels = [](std::vector<int> segments) {
    auto mesh = Mesh::sphere(0.5, segments[0], segments[0] / 2);
    for (size_t i = 1; i < segments.size(); ++i)
      mesh->lods.push_back(Mesh::sphere(0.5, segments[i], segments[i] / 2));
    return mesh;
  };
  auto two = with_levels({32, 16, 8}), one = with_levels({24, 6}), none = with_levels({4});
  for (auto& [mesh, x] : {std::pair{two, 0.0}, {one, 2.0}, {none, 4.0}}) {
    auto* mi = root.add<MeshInstance>("piece", mesh);
    mi->material_override = china;
    mi->set_position({x, 0, 0});
  }
  merge_still_meshes(root);
  auto merged = merged_children(root);
  ASSERT_EQ(merged.size(), 1u);
  const Mesh& m = *merged[0]->mesh();
  ASSERT_EQ(m.lods.size(), 2u);
  auto tris = [](const std::shared_ptr<Mesh>& x) { return x->triangle_count(); };
  EXPECT_EQ(m.triangle_count(), tris(two) + tris(one) + tris(none));
  EXPECT_EQ(m.lods[0]->triangle_count(), tris(two->lods[0]) + tris(one->lods[0]) + tris(none));
  EXPECT_EQ(m.lods[1]->triangle_count(), tris(two->lods[1]) + tris(one->lods[0]) + tris(none));
  for (const auto& level : m.lods) {
    ASSERT_EQ(level->surfaces.size(), 1u);
    const Surface& s = level->surfaces[0];
    EXPECT_EQ(s.material, china) << "a level lost its look";
    EXPECT_EQ(s.normals.size(), s.positions.size());
    // Placed like the full mesh: the same box around them.
    Aabb full = m.bounds(), coarse = level->bounds();
    EXPECT_NEAR((full.min - coarse.min).length(), 0, 0.05);
    EXPECT_NEAR((full.max - coarse.max).length(), 0, 0.05);
  }
}

TEST(MeshMerge, AMirroredPieceKeepsItsFrontAndBadTrianglesAreDropped) {
  Node3D root("tray");
  auto mat = lit({1, 1, 1});
  auto* mirrored = root.add<MeshInstance>("mirrored", triangle());
  mirrored->material_override = mat;
  mirrored->set_scale({-1, 1, 1});
  auto broken = triangle();
  broken->surfaces[0].indices = {0, 1, 2, 0, 1, 7};  // the second names a missing vertex
  root.add<MeshInstance>("broken", broken)->material_override = mat;

  merge_still_meshes(root);
  auto merged = merged_children(root);
  ASSERT_EQ(merged.size(), 1u);
  const Surface& s = merged[0]->mesh()->surfaces[0];
  ASSERT_EQ(s.indices.size(), 6u);
  // The mirrored triangle's winding still faces +z, the way its normal points.
  Vec3 a = s.positions[s.indices[0]], b = s.positions[s.indices[1]], c = s.positions[s.indices[2]];
  EXPECT_GT((b - a).cross(c - a).z, 0);
  EXPECT_GT(s.normals[0].z, 0);
}

class MeshMergeDrawn : public GfxScene {};

TEST_F(MeshMergeDrawn, TheMergedModelDrawsTheSamePixelsInFewerCalls) {
  add_sun({-2, 6, 4}, true);
  camera_->look_at_from({0, 4, 5}, {0, 0, 0});
  auto* floor = add_mesh(Mesh::plane({8, 8}), lit({0.8, 0.8, 0.8}), {0, 0, 0});
  floor->cast_shadow = true;
  auto* tray = root().add<Node3D>("tray");
  tray->set_position({0, 0.3, 0});
  auto red = lit({0.9, 0.2, 0.1}), blue = lit({0.2, 0.3, 0.9});
  for (int i = 0; i < 6; ++i) {
    auto* mi = add_mesh(i % 2 ? Mesh::box({0.4, 0.4, 0.4}) : Mesh::sphere(0.25, 16, 8),
                        i % 3 ? red : blue, {(i - 2.5) * 0.7, 0, (i % 2) * 0.6}, tray);
    mi->set_yaw(0.4 * i);
  }
  draw("pieces");
  std::vector<uint8_t> before = pixels_;
  int calls_before = renderer().stats().draw_calls;

  merge_still_meshes(*tray);
  draw("merged");
  EXPECT_LT(renderer().stats().draw_calls, calls_before);
  ASSERT_EQ(pixels_.size(), before.size());
  int differing = 0;
  for (size_t i = 0; i < before.size(); ++i) differing += std::abs(before[i] - pixels_[i]) > 2;
  EXPECT_LT(differing, 20) << "of " << before.size() << " channel values";
}

}  // namespace
}  // namespace eng::test
