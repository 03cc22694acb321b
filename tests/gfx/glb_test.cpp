// Loading binary glTF models headless: names, hierarchy, transforms, surfaces with their
// materials and colours; and what a missing, broken or damaged file gives.
#include "engine/gfx/glb.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/material.h"
#include "engine/gfx/mesh_instance.h"
#include "test_glb.h"
#include "tests/io/temp_dir.h"

namespace eng::test {
namespace {

using nlohmann::json;

// Compares by the distance between the two points, so one tolerance covers all three axes
// together; a failure prints the vector that came back.
void expect_near(Vec3 got, Vec3 want, const char* what, double tol = 1e-6) {
  EXPECT_LT(got.distance_to(want), tol)
      << what << ": (" << got.x << ", " << got.y << ", " << got.z << ")";
}

// Checks each channel by itself, alpha included. The default tolerance leaves room for the
// six-digit linear constants and for the floats stored in the file.
void expect_color(Color got, Color want, const char* what, double tol = 1e-4) {
  EXPECT_NEAR(got.r, want.r, tol) << what;
  EXPECT_NEAR(got.g, want.g, tol) << what;
  EXPECT_NEAR(got.b, want.b, tol) << what;
  EXPECT_NEAR(got.a, want.a, tol) << what;
}

// Gives null for a null material or one of another type, so callers assert the result before
// reading its fields.
std::shared_ptr<StandardMaterial> standard(const std::shared_ptr<Material>& m) {
  return std::dynamic_pointer_cast<StandardMaterial>(m);
}

// Linear colours as the file stores them, and the sRGB ones the engine keeps.
const Color PAINT_LINEAR[4] = {
    {0.214041, 0, 1, 1}, {1, 0.214041, 0, 0.5}, {0, 0, 0, 1}, {1, 1, 1, 1}};
// Entry i is PAINT_LINEAR[i] converted: 0.214041 becomes 0.5, while 0 and 1 map to themselves. The
// alpha of 0.5 is the same in both tables because alpha is not converted.
const Color PAINT_SRGB[4] = {{0.5, 0, 1, 1}, {1, 0.5, 0, 0.5}, {0, 0, 0, 1}, {1, 1, 1, 1}};

// Table (moved, scaled) > Leg (turned, shared mesh with two surfaces) and Top > Lamp (matrix,
// byte colours, no material; a glowing surface); Floor beside Table with Leg's mesh.
TestGlb props_model() {
  // The calls that add data return accessor numbers, which the primitives below use to refer to
  // it. Materials, meshes and nodes are referred to by their position in their arrays, so
  // reordering one means renumbering its users.
  TestGlb g;
  int tri_pos = g.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
  g.doc["accessors"][tri_pos]["min"] = {0, 0, 0};
  g.doc["accessors"][tri_pos]["max"] = {1, 1, 0};
  int tri_nor = g.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
  int tri_idx = g.indices({0, 1, 2});
  int quad_pos = g.floats({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}, "VEC3", 4);
  // Flattened to 16 floats, four channels for each of the quad's four corners, to match the VEC4
  // accessor with a count of 4.
  std::vector<float> paint;
  for (Color c : PAINT_LINEAR)
    paint.insert(paint.end(), {float(c.r), float(c.g), float(c.b), float(c.a)});
  int quad_col = g.floats(paint, "VEC4", 4);
  // Two triangles sharing the diagonal from corner 0 to corner 2, so four vertices need six
  // indices.
  int quad_idx = g.indices({0, 1, 2, 0, 2, 3});
  int lamp_pos = g.floats({0, 0, 0, 0, 1, 0, 1, 0, 0}, "VEC3", 3);
  // Three RGBA colours as bytes, where 255 stands for 1. The second one's green of 128 is
  // therefore 128 / 255, about 0.502, still in linear light.
  int lamp_col = g.bytes({255, 0, 0, 255, 0, 128, 0, 255, 0, 0, 255, 255}, "VEC4", 3);

  // Paint gives no base colour, so that the default is tested, and Wood leaves out the blend and
  // double-sided settings.
  g.doc["materials"] = json::array({
      {{"name", "Wood"},
       {"pbrMetallicRoughness",
        {{"baseColorFactor", {0.5, 0.2, 0.1, 1}},
         {"roughnessFactor", 0.6},
         {"metallicFactor", 0}}}},
      {{"name", "Paint"}, {"alphaMode", "BLEND"}, {"doubleSided", true}},
      {{"name", "Glow"}, {"emissiveFactor", {1, 0.5, 0}}},
  });
  // Each primitive becomes one surface. Between them they cover normals without colours, colours
  // without normals, float and byte colours, a missing index list and a missing material.
  g.doc["meshes"] = json::array({
      {{"name", "leg_mesh"},
       {"primitives",
        {{{"attributes", {{"POSITION", tri_pos}, {"NORMAL", tri_nor}}},
          {"indices", tri_idx},
          {"material", 0}},
         {{"attributes", {{"POSITION", quad_pos}, {"COLOR_0", quad_col}}},
          {"indices", quad_idx},
          {"material", 1}}}}},
      {{"name", "lamp_mesh"},
       {"primitives",
        {{{"attributes", {{"POSITION", lamp_pos}, {"COLOR_0", lamp_col}}}},
         {{"attributes", {{"POSITION", tri_pos}}}, {"material", 2}}}}},
  });
  // Sine and cosine of 45 degrees. As the y and w of a quaternion stored x, y, z, w, they make a
  // 90 degree turn about y.
  double h = std::sqrt(0.5);
  // The Lamp's matrix is stored column by column: 0.5 on the diagonal is its scale, and the last
  // four numbers hold its translation (0, 1, 0).
  g.doc["nodes"] = json::array({
      {{"name", "Table"}, {"translation", {1, 2, 3}}, {"scale", {2, 2, 2}}, {"children", {1, 2}}},
      {{"name", "Leg"}, {"mesh", 0}, {"translation", {0.5, 0, 0}}, {"rotation", {0, h, 0, h}}},
      {{"name", "Top"}, {"children", {3}}},
      {{"name", "Lamp"},
       {"mesh", 1},
       {"matrix", {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 1, 0, 1}}},
      {{"name", "Floor"}, {"mesh", 0}},
  });
  // Only Table and Floor are listed as roots; Leg, Top and Lamp are reached through their parents'
  // children.
  g.doc["scenes"] = json::array({{{"nodes", {0, 4}}}});
  g.doc["scene"] = 0;
  return g;
}

// The loader's cache outlives a single test, so it is emptied on both sides of each one; otherwise
// a file loaded earlier could answer for a new one at the same path.
class GlbLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test writes its files without a
    // temporary folder.
    ASSERT_FALSE(dir_.path().empty());
    clear_glb_cache();
  }
  void TearDown() override { clear_glb_cache(); }
  test_io::TempDir dir_;
};

TEST_F(GlbLoading, NodesKeepTheirNamesHierarchyAndTransforms) {
  std::string path = dir_.file("props.glb");
  ASSERT_TRUE(props_model().write(path));
  auto root = load_glb(path);
  EXPECT_TRUE(glb_loaded(path));
  // The root is a node added above the scene's own roots and named after the file without its
  // extension.
  EXPECT_EQ(root->name(), "props");
  ASSERT_EQ(root->child_count(), 2u);
  auto* table = dynamic_cast<Node3D*>(root->child(0));
  auto* floor = dynamic_cast<MeshInstance*>(root->child(1));
  // The casts give null for a node of the wrong type, so this has to come before the pointers are
  // used.
  ASSERT_TRUE(table && floor);
  EXPECT_EQ(table->name(), "Table");
  EXPECT_EQ(floor->name(), "Floor");
  EXPECT_EQ(dynamic_cast<MeshInstance*>(table), nullptr) << "a node without a mesh";

  ASSERT_EQ(table->child_count(), 2u);
  auto* leg = dynamic_cast<MeshInstance*>(table->child(0));
  auto* top = dynamic_cast<Node3D*>(table->child(1));
  ASSERT_TRUE(leg && top);
  EXPECT_EQ(leg->name(), "Leg");
  EXPECT_EQ(top->name(), "Top");
  ASSERT_EQ(top->child_count(), 1u);
  auto* lamp = dynamic_cast<MeshInstance*>(top->child(0));
  ASSERT_TRUE(lamp);
  EXPECT_EQ(lamp->name(), "Lamp");

  Transform t = table->local_transform();
  expect_near(t.origin, {1, 2, 3}, "table position");
  expect_near(t.basis.x, {2, 0, 0}, "table scale");
  // A quarter turn about y: x goes to -z, z to x.
  Transform l = leg->local_transform();
  expect_near(l.basis.x, {0, 0, -1}, "leg x axis");
  expect_near(l.basis.z, {1, 0, 0}, "leg z axis");
  // Table scales Leg's offset by 2 and then moves it: 1 + 2 * 0.5 = 2 in x, with y and z straight
  // from Table.
  expect_near(leg->world_position(), {2, 2, 3}, "leg in the world");
  Transform m = lamp->local_transform();
  expect_near(m.origin, {0, 1, 0}, "lamp matrix translation");
  expect_near(m.basis.y, {0, 0.5, 0}, "lamp matrix scale");
  // Top has no transform of its own, so Lamp's offset (0, 1, 0) is doubled by Table and added to
  // (1, 2, 3), giving (1, 4, 3).
  expect_near(lamp->world_position(), {1, 4, 3}, "lamp in the world");
}

TEST_F(GlbLoading, SurfacesKeepTheirMaterialsAndColours) {
  std::string path = dir_.file("props.glb");
  ASSERT_TRUE(props_model().write(path));
  auto root = load_glb(path);
  auto* table = root->child(0);
  auto* leg = dynamic_cast<MeshInstance*>(table->child(0));
  auto* lamp = dynamic_cast<MeshInstance*>(table->child(1)->child(0));
  ASSERT_TRUE(leg && lamp && leg->mesh() && lamp->mesh());
  // A reference into the mesh that `root` keeps in use, so `root` has to stay alive until the
  // checks are done.
  const Mesh& legs = *leg->mesh();
  EXPECT_EQ(legs.name, "leg_mesh");
  ASSERT_EQ(legs.surfaces.size(), 2u);

  const Surface& wood = legs.surfaces[0];
  EXPECT_EQ(wood.material_name, "Wood");
  ASSERT_EQ(wood.positions.size(), 3u);
  expect_near(wood.positions[1], {1, 0, 0}, "a wood vertex");
  ASSERT_EQ(wood.normals.size(), 3u);
  expect_near(wood.normals[2], {0, 0, 1}, "a wood normal");
  EXPECT_EQ(wood.indices, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_TRUE(wood.colors.empty());
  auto wood_mat = standard(wood.material);
  ASSERT_TRUE(wood_mat);
  EXPECT_EQ(wood_mat->name, "Wood");
  // glTF factors are linear; the engine's colours sRGB.
  expect_color(wood_mat->albedo, Color(0.5, 0.2, 0.1).to_srgb(), "wood base colour");
  EXPECT_NEAR(wood_mat->roughness, 0.6, 1e-6);
  // The wood surface has no vertex colours, so its material must not ask for them; the paint
  // surface of the same mesh must.
  EXPECT_FALSE(wood_mat->vertex_color);
  EXPECT_FALSE(wood_mat->transparent());

  const Surface& paint = legs.surfaces[1];
  EXPECT_EQ(paint.material_name, "Paint");
  ASSERT_EQ(paint.colors.size(), 4u);
  for (int i = 0; i < 4; ++i) expect_color(paint.colors[i], PAINT_SRGB[i], "paint vertex colour");
  EXPECT_EQ(paint.indices.size(), 6u);
  auto paint_mat = standard(paint.material);
  ASSERT_TRUE(paint_mat);
  EXPECT_TRUE(paint_mat->vertex_color) << "vertex colours are used where the surface has them";
  EXPECT_EQ(paint_mat->blend, BlendMode::ALPHA);
  EXPECT_TRUE(paint_mat->double_sided);
  expect_color(paint_mat->albedo, {1, 1, 1, 1}, "glTF's default base colour");

  const Mesh& lamps = *lamp->mesh();
  ASSERT_EQ(lamps.surfaces.size(), 2u);
  const Surface& bulb = lamps.surfaces[0];
  ASSERT_EQ(bulb.colors.size(), 3u);
  expect_color(bulb.colors[0], {1, 0, 0, 1}, "byte colour");
  // Linear 128 / 255 comes out at about 0.74 in sRGB. The tolerance is wider than for the float
  // colours.
  expect_color(bulb.colors[1], Color(0, 128 / 255.0, 0).to_srgb(), "byte colour", 1e-3);
  EXPECT_TRUE(bulb.indices.empty()) << "no index list: every three vertices";
  // The primitive names no material, yet the surface must get a standard one with vertex colours
  // switched on and an empty material name.
  ASSERT_TRUE(standard(bulb.material)) << "colours without a material still show";
  EXPECT_TRUE(standard(bulb.material)->vertex_color);
  EXPECT_EQ(bulb.material_name, "");
  auto glow = standard(lamps.surfaces[1].material);
  ASSERT_TRUE(glow);
  expect_color(glow->emission, Color(1, 0.5, 0).to_srgb(), "emission");

  // Leg and Floor use one mesh of the file.
  auto* floor = dynamic_cast<MeshInstance*>(root->child(1));
  ASSERT_TRUE(floor);
  // Compares the pointers, not the contents: both nodes must hold the same mesh object.
  EXPECT_EQ(floor->mesh(), leg->mesh());
}

TEST_F(GlbLoading, EveryLoadIsAFreshTreeSharingMeshesAndMaterials) {
  std::string path = dir_.file("props.glb");
  ASSERT_TRUE(props_model().write(path));
  auto a = load_glb(path);
  auto b = load_glb(path);
  ASSERT_EQ(a->child_count(), 2u);
  ASSERT_EQ(b->child_count(), 2u);
  // The nodes must be separate objects, while the mesh and material pointers below must be equal
  // across the two loads.
  EXPECT_NE(a->child(0), b->child(0));
  auto* leg_a = dynamic_cast<MeshInstance*>(a->child(0)->child(0));
  auto* leg_b = dynamic_cast<MeshInstance*>(b->child(0)->child(0));
  ASSERT_TRUE(leg_a && leg_b);
  EXPECT_EQ(leg_a->mesh(), leg_b->mesh());
  EXPECT_EQ(leg_a->mesh_material(0), leg_b->mesh_material(0));
  // Moving one copy leaves the other where the file put it.
  leg_a->set_position({9, 9, 9});
  expect_near(leg_b->local_transform().origin, {0.5, 0, 0}, "the other copy");
  // The cache holds the file: a changed file is not read again until the cache is cleared.
  ASSERT_TRUE(TestGlb::write_bytes(path, {1, 2, 3}));
  // The file now holds three bytes that are no model, so two children can only come from the
  // cache. Once that is cleared, the same path gives an empty model.
  EXPECT_EQ(load_glb(path)->child_count(), 2u);
  clear_glb_cache();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(load_glb(path)->child_count(), 0u);
  ::testing::internal::GetCapturedStderr();
}

TEST_F(GlbLoading, AMissingOrMalformedFileGivesAnEmptyModelAndNamesTheFile) {
  std::vector<uint8_t> good = props_model().bytes_of_file();
  TestGlb bad_json;
  // The 12-byte file header and the 8-byte chunk header come first, so byte 20 is the first
  // character of the JSON text. Changing it leaves the brackets unmatched while the lengths still
  // agree.
  std::vector<uint8_t> broken_json = bad_json.bytes_of_file();
  // Cut the JSON chunk short inside its text, keeping the lengths the header claims.
  broken_json[20] = '[';
  // With `create` false nothing is written and `bytes` goes unused, so the path does not exist
  // when it is loaded.
  struct Case {
    const char* file;
    bool create;
    std::vector<uint8_t> bytes;
  };
  // The first 40 bytes hold both headers and 20 bytes of JSON, so truncated.glb ends inside the
  // text. In half.glb too, the header promises more than the file has.
  const Case cases[] = {
      {"missing.glb", false, {}},
      {"empty.glb", true, {}},
      {"text.glb", true, {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'}},
      {"truncated.glb", true, std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"half.glb", true, std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"bad_json.glb", true, broken_json},
  };
  for (const Case& c : cases) {
    std::string path = dir_.file(c.file);
    if (c.create) {
      ASSERT_TRUE(TestGlb::write_bytes(path, c.bytes));
    }
    ::testing::internal::CaptureStderr();
    auto root = load_glb(path);
    std::string err = ::testing::internal::GetCapturedStderr();
    // Even a failed load returns a node, so callers get an empty model and not null; glb_loaded()
    // is what tells the two apart.
    ASSERT_TRUE(root) << c.file;
    EXPECT_EQ(root->child_count(), 0u) << c.file;
    // Dropping the four characters of ".glb" gives the expected name: "missing.glb" must give a
    // root called "missing".
    EXPECT_EQ(root->name(), std::string(c.file).substr(0, std::string(c.file).size() - 4));
    EXPECT_FALSE(glb_loaded(path)) << c.file;
    EXPECT_NE(err.find(path), std::string::npos) << c.file << ": " << err;
    // One message per file, not one per load.
    ::testing::internal::CaptureStderr();
    // The failure has to be remembered as well: this second load of the same path must print
    // nothing.
    load_glb(path);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.file;
  }
}

TEST_F(GlbLoading, DamagedPartsAreLeftOutAndTheRestLoads) {
  TestGlb g;
  int pos = g.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
  int idx = g.indices({0, 1, 2});
  // The mesh has three vertices, so 0 to 2 are the valid indices and 7 points past them.
  int bad_idx = g.indices({0, 1, 7});
  int overrun = g.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
  // 1000 positions of three floats would take 12000 bytes, where 36 were written.
  g.doc["accessors"][overrun]["count"] = 1000;  // far past the end of its buffer
  // One sound primitive, then three that fail in different ways: an index out of range, an
  // accessor longer than its data, and an accessor number that does not exist.
  g.doc["meshes"] = json::array({{{"name", "mixed"},
                                  {"primitives",
                                   {{{"attributes", {{"POSITION", pos}}}, {"indices", idx}},
                                    {{"attributes", {{"POSITION", pos}}}, {"indices", bad_idx}},
                                    {{"attributes", {{"POSITION", overrun}}}},
                                    {{"attributes", {{"POSITION", 99}}}}}}}});
  g.doc["nodes"] = json::array({
      {{"name", "Good"}, {"mesh", 0}},
      {{"name", "NoSuchMesh"}, {"mesh", 5}},
      {{"name", "Loop"}, {"children", {2}}},  // its own child
  });
  g.doc["scenes"] = json::array({{{"nodes", {0, 1, 2}}}});
  std::string path = dir_.file("damaged.glb");
  ASSERT_TRUE(g.write(path));

  auto root = load_glb(path);
  // Damage inside the file does not count as a failed load, unlike the files that give an empty
  // model.
  EXPECT_TRUE(glb_loaded(path));
  ASSERT_EQ(root->child_count(), 3u);
  auto* good = dynamic_cast<MeshInstance*>(root->child(0));
  ASSERT_TRUE(good && good->mesh());
  EXPECT_EQ(good->mesh()->surfaces.size(), 1u) << "only the sound surface is kept";
  // A mesh number that does not exist costs the node its mesh only: it stays in the tree as a
  // plain node under its own name.
  EXPECT_EQ(dynamic_cast<MeshInstance*>(root->child(1)), nullptr);
  EXPECT_EQ(root->child(1)->name(), "NoSuchMesh");
  // The loop ends at a depth limit instead of recursing for ever.
  int depth = 0;
  // Follows the first child down from Loop, counting levels. The walk itself ends only if the
  // loader has cut the loop.
  for (Node* n = root->child(2); n->child_count() > 0; n = n->child(0)) ++depth;
  EXPECT_LE(depth, 100);
}

}  // namespace
}  // namespace eng::test
