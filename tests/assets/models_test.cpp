// The generated models: each loads, has the parts the game looks for, and its geometry agrees
// with the layout file and with the sizes the game assumes; the generator is deterministic.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The engine links its own copy of the glTF reader; this one lives under another name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define tinygltf models_test_gltf
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;
namespace gltf = models_test_gltf;

namespace {

// Turns the cheese's angles from radians into the layout's degrees, and gives the trap bar its
// half turn.
constexpr double PI = 3.14159265358979323846;

// A default V3 is the zero vector, so a normal that was never filled in has length 0 and fails the
// unit-length check.
struct V3 {
  double x = 0, y = 0, z = 0;
  V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator*(double s) const { return {x * s, y * s, z * s}; }
  double dot(V3 o) const { return x * o.x + y * o.y + z * o.z; }
  V3 cross(V3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  double length() const { return std::sqrt(dot(*this)); }
  double radius_xz() const { return std::sqrt(x * x + z * z); }
};

// A node-to-model placement: a 3x3 matrix (columns) and an offset.
struct Placement {
  // The defaults are the identity placement, so a node without any transform leaves its points
  // where they are.
  V3 cx{1, 0, 0}, cy{0, 1, 0}, cz{0, 0, 1}, t;
  V3 apply(V3 p) const { return cx * p.x + cy * p.y + cz * p.z + t; }
  // For directions: the offset is left out, since moving a node must not change where a normal
  // points. A scale in the columns still stretches the result, so a unit normal stays one only
  // where the placement has no scale.
  V3 rotate(V3 d) const { return cx * d.x + cy * d.y + cz * d.z; }
  // The child acts first: a.then(b).apply(p) equals a.apply(b.apply(p)). The child's columns are
  // directions and go through rotate, but its offset is a point in this space and has to go
  // through apply.
  Placement then(const Placement& child) const {
    return {rotate(child.cx), rotate(child.cy), rotate(child.cz), apply(child.t)};
  }
};

// Turns by a radians about x; a positive quarter turn takes +y to +z. A half turn either way sends
// (x, y, z) to (x, -y, -z).
Placement rotation_x(double a) {
  double c = std::cos(a), s = std::sin(a);
  return {{1, 0, 0}, {0, c, s}, {0, -s, c}, {}};
}

// Fields missing from the file stay zero, alpha included, so the checks for unit normals and
// opaque colours fail instead of passing on made-up defaults.
struct Vertex {
  V3 pos, normal;
  std::array<double, 4> color{};
};

// One glTF primitive, decoded; the material name is empty if the primitive has none assigned.
struct Prim {
  std::string material;
  std::vector<Vertex> vertices;  // in the node's own space
  std::vector<uint32_t> indices;
};

std::string models_dir() {
  return std::string(TARVOLINE_PROJECT_DIR) + "/assets/models/";
}
std::string layout_path() {
  return std::string(TARVOLINE_PROJECT_DIR) + "/assets/levels/kitchen_layout.json";
}

class Model {
 public:
  // Returns whether the file was read and keeps the loader's message for error(); its warnings are
  // dropped.
  bool load(const std::string& path) {
    gltf::TinyGLTF loader;
    std::string err, warn;
    ok_ = loader.LoadBinaryFromFile(&m_, &err, &warn, path);
    error_ = err;
    return ok_;
  }
  const std::string& error() const { return error_; }
  const gltf::Model& raw() const { return m_; }

  // Returns the first node in file order with this name, or -1 if there is none.
  int find(const std::string& name) const {
    for (size_t i = 0; i < m_.nodes.size(); ++i)
      if (m_.nodes[i].name == name) return static_cast<int>(i);
    return -1;
  }
  // glTF nodes list their children but not their parent, so every child list is searched; -1 means
  // the node is a root.
  int parent(int node) const {
    for (size_t i = 0; i < m_.nodes.size(); ++i)
      for (int c : m_.nodes[i].children)
        if (c == node) return static_cast<int>(i);
    return -1;
  }
  // Builds the placement from translation, rotation and scale, which act on a point in the order
  // scale, rotation, translation. A property the file leaves out is an empty vector here and keeps
  // its identity default; a node's matrix property is not consulted.
  Placement local(int node) const {
    const gltf::Node& n = m_.nodes[node];
    Placement p;
    // glTF stores the quaternion as x, y, z, w and expects unit length. For a quarter turn about
    // y, (0, 0.7071, 0, 0.7071), cx becomes (0, 0, -1): +x turns to -z.
    if (n.rotation.size() == 4) {
      double x = n.rotation[0], y = n.rotation[1], z = n.rotation[2], w = n.rotation[3];
      p.cx = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
      p.cy = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
      p.cz = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
    }
    // Has to follow the rotation, which overwrites the columns. Multiplying whole columns scales
    // along the node's own axes, before it is turned.
    if (n.scale.size() == 3) {
      p.cx = p.cx * n.scale[0];
      p.cy = p.cy * n.scale[1];
      p.cz = p.cz * n.scale[2];
    }
    if (n.translation.size() == 3) p.t = {n.translation[0], n.translation[1], n.translation[2]};
    return p;
  }
  // Climbs from the node to its root and puts each ancestor's placement in front of what has been
  // gathered, so the root's acts last on a point.
  Placement global(int node) const {
    Placement p = local(node);
    for (int q = parent(node); q >= 0; q = parent(q)) p = local(q).then(p);
    return p;
  }
  V3 origin(int node) const { return global(node).t; }

  // Decodes the node's own mesh afresh on each call and leaves out its children; a node without a
  // mesh gives an empty list. Callers that need model space apply global() to the positions
  // themselves.
  std::vector<Prim> prims(int node) const {
    std::vector<Prim> out;
    const gltf::Node& n = m_.nodes[node];
    if (n.mesh < 0) return out;
    for (const gltf::Primitive& p : m_.meshes[n.mesh].primitives) {
      Prim prim;
      if (p.material >= 0) prim.material = m_.materials[p.material].name;
      // Each attribute comes back empty if it is absent or not stored as floats. The position
      // count sets the number of vertices, and the other two are used only where their sizes match
      // it.
      std::vector<float> pos = floats(p, "POSITION"), nrm = floats(p, "NORMAL"),
                         col = floats(p, "COLOR_0");
      size_t count = pos.size() / 3;
      for (size_t i = 0; i < count; ++i) {
        Vertex v;
        v.pos = {pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]};
        if (nrm.size() == pos.size()) v.normal = {nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]};
        // Takes four-component colours only; with three components the sizes differ and the colour
        // stays at zero, alpha too.
        if (col.size() == count * 4)
          v.color = {col[i * 4], col[i * 4 + 1], col[i * 4 + 2], col[i * 4 + 3]};
        prim.vertices.push_back(v);
      }
      prim.indices = indices(p);
      out.push_back(prim);
    }
    return out;
  }
  // Every vertex of the node and the nodes below it, in model space.
  std::vector<V3> points_below(int node) const {
    std::vector<V3> out;
    // Each call works out the full placement of its own node, so the points returned for the
    // children are already in model space and must not be transformed again when they are
    // appended.
    Placement g = global(node);
    for (const Prim& p : prims(node))
      for (const Vertex& v : p.vertices) out.push_back(g.apply(v.pos));
    for (int c : m_.nodes[node].children) {
      std::vector<V3> more = points_below(c);
      out.insert(out.end(), more.begin(), more.end());
    }
    return out;
  }
  // Counts the node and everything below it. Passing 0 counts what hangs from the first node in
  // the file, so it covers a whole model only when that node is its root.
  size_t triangles_below(int node) const {
    size_t n = 0;
    for (const Prim& p : prims(node)) n += p.indices.size() / 3;
    for (int c : m_.nodes[node].children) n += triangles_below(c);
    return n;
  }

 private:
  // Returns the attribute's components as one flat list, x y z x y z for positions. An empty list
  // stands for both a missing attribute and one that is not stored as floats.
  std::vector<float> floats(const gltf::Primitive& p, const char* attr) const {
    auto it = p.attributes.find(attr);
    if (it == p.attributes.end()) return {};
    const gltf::Accessor& a = m_.accessors[it->second];
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) return {};
    const gltf::BufferView& bv = m_.bufferViews[a.bufferView];
    int comps = gltf::GetNumComponentsInType(a.type);
    // The start is the view's offset in the buffer plus the accessor's offset in the view. The
    // values must be tightly packed, as a single copy takes them all: 100 three-component
    // positions are 300 floats, or 1200 bytes.
    const unsigned char* data = m_.buffers[bv.buffer].data.data() + bv.byteOffset + a.byteOffset;
    std::vector<float> out(a.count * comps);
    std::memcpy(out.data(), data, out.size() * sizeof(float));
    return out;
  }
  // Widens the indices to 32 bits whatever their stored size; a primitive without an index list
  // gives an empty result.
  std::vector<uint32_t> indices(const gltf::Primitive& p) const {
    if (p.indices < 0) return {};
    const gltf::Accessor& a = m_.accessors[p.indices];
    const gltf::BufferView& bv = m_.bufferViews[a.bufferView];
    const unsigned char* data = m_.buffers[bv.buffer].data.data() + bv.byteOffset + a.byteOffset;
    std::vector<uint32_t> out(a.count);
    for (size_t i = 0; i < a.count; ++i) {
      // Anything other than 16-bit is read as 32-bit, so the models have to use one of these two.
      // memcpy makes the read independent of how the data is aligned.
      if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
        uint16_t v;
        std::memcpy(&v, data + i * 2, 2);
        out[i] = v;
      } else {
        std::memcpy(&out[i], data + i * 4, 4);
      }
    }
    return out;
  }

  gltf::Model m_;
  bool ok_ = false;
  std::string error_;
};

// Each model is read once for the whole test program.
const Model& model(const std::string& name) {
  // A std::map keeps references to its entries valid when others are added. Tests rely on this,
  // for example by holding the mouse while the helmet and the crown are loaded.
  static std::map<std::string, Model> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    // The entry is made before loading, so a model that fails to load is cached as well and not
    // tried again; its error() still tells why.
    it = cache.emplace(name, Model{}).first;
    it->second.load(models_dir() + name + ".glb");
  }
  return it->second;
}

// Parses without exceptions: a missing or malformed file gives a discarded value, which callers
// can test with is_discarded().
nlohmann::json layout() {
  std::ifstream in(layout_path());
  return nlohmann::json::parse(in, nullptr, false);
}

// Starts inside out, so the first point added sets both corners. A box that got no points stays
// inverted and contains nothing.
struct Box {
  V3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
  void add(V3 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // A positive slack widens the box by that much on all six sides; points exactly on a face count
  // as inside.
  bool contains(V3 p, double slack = 0) const {
    return p.x >= lo.x - slack && p.x <= hi.x + slack && p.y >= lo.y - slack &&
           p.y <= hi.y + slack && p.z >= lo.z - slack && p.z <= hi.z + slack;
  }
};

Box bounds(const std::vector<V3>& pts) {
  Box b;
  for (const V3& p : pts) b.add(p);
  return b;
}

// These names are also the file names compared between two runs of the generator, so a model added
// here must be one that the generator writes.
const char* const ALL_MODELS[] = {"kitchen",    "plate",       "props", "cheese",
                                  "mouse_grey", "mouse_brown", "rat",   "king",
                                  "helmet",     "crown",       "trap",  "slipper"};
// The walking models. The tests that loop over them look up a body, a head with a hat point, and
// four legs by name in each.
const char* const MICE[] = {"mouse_grey", "mouse_brown", "rat", "king"};

// ------------------------------------------------------------------ every model

TEST(Models, EveryModelLoadsWithSoundMeshes) {
  for (const char* name : ALL_MODELS) {
    SCOPED_TRACE(name);
    const Model& m = model(name);
    // A failed load shows up here as a model without nodes, and the loader's message is printed
    // with it.
    ASSERT_TRUE(m.raw().nodes.size() > 0) << m.error();
    size_t meshes = 0;
    for (size_t n = 0; n < m.raw().nodes.size(); ++n) {
      for (const Prim& p : m.prims(static_cast<int>(n))) {
        ++meshes;
        EXPECT_FALSE(p.material.empty()) << "every surface has a named material";
        ASSERT_FALSE(p.vertices.empty());
        ASSERT_EQ(p.indices.size() % 3, 0u);
        // An index past the end would make the edge and winding checks read outside the vertex
        // list.
        for (uint32_t i : p.indices) ASSERT_LT(i, p.vertices.size());
        bool blended = false;  // a soft shadow's alpha lies in its vertex colours
        for (const auto& mat : m.raw().materials)
          if (mat.name == p.material) blended = mat.alphaMode == "BLEND";
        for (const Vertex& v : p.vertices) {
          ASSERT_NEAR(v.normal.length(), 1.0, 1e-3) << "normals are unit vectors";
          // A blended surface may fade to nothing, so only the upper limit is checked. Elsewhere
          // alpha must be nearly 1, which also catches missing colours, as their alpha stays 0.
          if (blended)
            ASSERT_LE(v.color[3], 1.0) << p.material;
          else
            ASSERT_GT(v.color[3], 0.99) << "vertex colours are present and opaque";
        }
      }
    }
    EXPECT_GT(meshes, 0u);
  }
}

// Triangles wound so their faces point the way their vertex normals do (a wrong winding shows
// as holes once back faces are culled).
TEST(Models, TrianglesFaceTheirNormals) {
  for (const char* name : ALL_MODELS) {
    SCOPED_TRACE(name);
    const Model& m = model(name);
    size_t total = 0, wrong = 0;
    for (size_t n = 0; n < m.raw().nodes.size(); ++n) {
      for (const Prim& p : m.prims(static_cast<int>(n))) {
        for (size_t i = 0; i + 2 < p.indices.size(); i += 3) {
          const Vertex &a = p.vertices[p.indices[i]], &b = p.vertices[p.indices[i + 1]],
                       &c = p.vertices[p.indices[i + 2]];
          V3 face = (b.pos - a.pos).cross(c.pos - a.pos);
          // The cross product's length is twice the triangle's area; for a sliver this thin its
          // direction is mostly rounding noise and says nothing about the winding.
          if (face.length() < 1e-10) continue;
          ++total;
          // The sum points along the average of the three corner normals, so a negative dot
          // product means the face is turned more than 90 degrees away from it.
          if (face.dot(a.normal + b.normal + c.normal) < 0) ++wrong;
        }
      }
    }
    ASSERT_GT(total, 0u);
    // A few triangles may disagree where smooth normals bend sharply, but fewer than one in a
    // hundred: of 1200 triangles, 11 pass and 12 fail.
    EXPECT_LT(double(wrong) / total, 0.01) << wrong << " of " << total;
  }
}

TEST(Models, RequiredPartsAreNamed) {
  // Only the presence of a name is checked, wherever it sits in the node tree.
  const std::map<std::string, std::vector<std::string>> parts = {
      {"kitchen",
       {"walls", "floor", "cabinets", "window", "curtains", "baseboard", "knobs", "mouse_holes",
        "chairs", "tablecloth", "cat_zzz"}},
      {"plate", {"plate"}},
      {"trap", {"bar"}},
      {"mouse_grey", {"body", "head", "leg_fl", "leg_fr", "leg_bl", "leg_br", "tail", "hat"}},
      {"mouse_brown", {"body", "head", "leg_fl", "leg_fr", "leg_bl", "leg_br", "tail", "hat"}},
      {"rat", {"body", "head", "leg_fl", "leg_fr", "leg_bl", "leg_br", "tail", "hat"}},
      {"king", {"body", "head", "leg_fl", "leg_fr", "leg_bl", "leg_br", "tail", "hat"}},
  };
  for (const auto& [name, names] : parts) {
    for (const std::string& part : names) {
      EXPECT_GE(model(name).find(part), 0) << name << " lacks " << part;
    }
  }
}

// ------------------------------------------------------------------ the mice

TEST(Mice, FaceMinusZWithTheSizesTheGameAssumes) {
  for (const char* name : MICE) {
    SCOPED_TRACE(name);
    const Model& m = model(name);
    Box body = bounds(m.points_below(m.find("body")));
    Box head = bounds(m.points_below(m.find("head")));
    // Body radius about 0.17 of the model's scale, the mouth 0.3 ahead along -z.
    double half_width = (body.hi.x - body.lo.x) / 2;
    EXPECT_GT(half_width, 0.14);
    EXPECT_LT(half_width, 0.22);
    // Forward is -z, so the lowest z of the head is its foremost point.
    EXPECT_NEAR(head.lo.z, -0.3, 0.035) << "nose tip";
    EXPECT_LT(head.lo.z, body.lo.z) << "the head is in front";
    // Feet on the ground, nothing below it.
    double lowest = 1e9;
    for (const char* leg : {"leg_fl", "leg_fr", "leg_bl", "leg_br"})
      lowest = std::min(lowest, bounds(m.points_below(m.find(leg))).lo.y);
    EXPECT_NEAR(lowest, 0.0, 0.012);
    EXPECT_GT(body.lo.y, -0.012);
    // Some eighty of them are drawn at once, each three times (shadow, silhouette, colour).
    EXPECT_GT(m.triangles_below(0), 1200u) << "enough to stay round up close";
    EXPECT_LT(m.triangles_below(0), 1800u) << "a whole mouse stays under two thousand triangles";
  }
}

// Each leg and the head hang from the point where they join the body, so a pitch swings them
// about that joint rather than about the model's origin.
TEST(Mice, LegsAndHeadPivotWhereTheyJoinTheBody) {
  for (const char* name : MICE) {
    SCOPED_TRACE(name);
    const Model& m = model(name);
    Box body = bounds(m.points_below(m.find("body")));
    for (const char* leg_name : {"leg_fl", "leg_fr", "leg_bl", "leg_br"}) {
      int leg = m.find(leg_name);
      V3 pivot = m.origin(leg);
      EXPECT_TRUE(body.contains(pivot)) << leg_name << " joint inside the body";
      Box leg_box = bounds(m.points_below(leg));
      // The leg may rise a little above its joint, but less than 0.06; the next check wants it to
      // reach more than 0.07 below.
      EXPECT_LT(leg_box.hi.y, pivot.y + 0.06) << leg_name << " hangs below its joint";
      EXPECT_GT(pivot.y - leg_box.lo.y, 0.07) << leg_name << " reaches down from its joint";
      // In "leg_fl" the character at index 4 tells front from back and the one at index 5 left
      // from right.
      bool left = std::string(leg_name)[5] == 'l', front = std::string(leg_name)[4] == 'f';
      // Comparing the two truth values checks both sides at once: a left leg needs x below 0, and
      // a right leg must not have it.
      EXPECT_EQ(pivot.x < 0, left) << "left is -x when facing -z";
      EXPECT_EQ(pivot.z < 0, front);
    }
    int head = m.find("head");
    EXPECT_TRUE(body.contains(m.origin(head), 0.01)) << "the neck joint is on the body";
    // The hat point sits on top of the head and moves with it.
    int hat = m.find("hat");
    EXPECT_EQ(m.parent(hat), head);
    double skull_top = -1e9;  // between the ears
    Placement hg = m.global(head);
    // The strip is chosen by x in the head's own space, and the height is then taken in model
    // space to compare with the hat point's origin.
    for (const Prim& p : m.prims(head))
      for (const Vertex& v : p.vertices)
        if (std::abs(v.pos.x) < 0.02) skull_top = std::max(skull_top, hg.apply(v.pos).y);
    EXPECT_NEAR(m.origin(hat).y, skull_top, 0.02);
  }
}

TEST(Mice, KindsDifferAtAGlance) {
  // Mean colour of the body: grey, brown, dark rat, and the king's red mantle.
  auto mean_colour = [](const char* name, const char* part = "body") {
    // Averages over vertices, not over area, so finely divided regions weigh more. The part must
    // exist and have vertices, as the sum is divided by their number.
    const Model& m = model(name);
    std::array<double, 3> sum{};
    size_t n = 0;
    for (const Prim& p : m.prims(m.find(part)))
      for (const Vertex& v : p.vertices) {
        for (int k = 0; k < 3; ++k) sum[k] += v.color[k];
        ++n;
      }
    for (double& s : sum) s /= n;
    return sum;
  };
  // The king is measured on his mantle rather than his body, because the red is the cloth's and
  // not the fur's.
  auto grey = mean_colour("mouse_grey"), brown = mean_colour("mouse_brown"),
       rat = mean_colour("rat"), king = mean_colour("king", "mantle");
  EXPECT_LT(std::abs(grey[0] - grey[2]), 0.08) << "grey is grey";
  // Warm means much more red than blue: with a blue of 0.2 the red has to be above 0.36.
  EXPECT_GT(brown[0], brown[2] * 1.8) << "brown is warm";
  EXPECT_LT(rat[0] + rat[1] + rat[2], grey[0] + grey[1] + grey[2]) << "the rat is darker";
  EXPECT_GT(king[0], king[1] * 1.5) << "the king wears red";
  // The rat is bulkier than the mouse, the king bulkier still.
  auto volume = [](const char* name) {
    // This is the volume of the bounding box, not of the mesh, which is enough to rank the kinds
    // by bulk.
    Box b = bounds(model(name).points_below(model(name).find("body")));
    return (b.hi.x - b.lo.x) * (b.hi.y - b.lo.y) * (b.hi.z - b.lo.z);
  };
  EXPECT_GT(volume("rat"), volume("mouse_grey") * 1.1);
  EXPECT_GT(volume("king"), volume("rat"));
}

// A grey mouse on a cream and pink cloth: its back is a darker grey than its flanks, still
// grey, so the pale mouse keeps its outline from above.
TEST(Mice, GreyMiceWearADarkerSaddle) {
  const Model& m = model("mouse_grey");
  int body = m.find("body");
  Box b = bounds(m.points_below(body));
  double top = 0, top_n = 0, low = 0, low_n = 0, tint = 0;
  for (const Prim& p : m.prims(body))
    for (const Vertex& v : p.vertices) {
      double lum = (v.color[0] + v.color[1] + v.color[2]) / 3;
      // Height as a fraction of the body, 0 at its lowest point and 1 at its top. The box is in
      // model space and v.pos in the node's own, so the two agree as long as the body node has no
      // transform.
      double h = (v.pos.y - b.lo.y) / (b.hi.y - b.lo.y);
      // The back is the top 15 % of the height close to the spine. The flanks are a band between
      // 30 and 50 %, well out to the sides. Vertices in neither are ignored.
      if (h > 0.85 && std::abs(v.pos.x) < 0.05)
        top += lum, ++top_n, tint += std::abs(v.color[0] - v.color[2]);
      if (h > 0.3 && h < 0.5 && std::abs(v.pos.x) > 0.1) low += lum, ++low_n;
    }
  // Without vertices in both bands the averages below would divide by zero.
  ASSERT_GT(top_n, 0);
  ASSERT_GT(low_n, 0);
  // The back may have at most three quarters of the flanks' brightness: with flanks at 0.6 it has
  // to stay below 0.45.
  EXPECT_LT(top / top_n, 0.75 * (low / low_n)) << "a darker back than flanks";
  EXPECT_LT(tint / top_n, 0.06) << "still grey";
}

// Cloth, not a ball: the mantle is matte, drapes over the back from the shoulders, and stops
// short of the belly and the legs, so the king's own body still shows round it.
TEST(Mice, TheKingsMantleDrapesOverTheBack) {
  const Model& m = model("king");
  int mantle = m.find("mantle");
  ASSERT_GE(mantle, 0);
  EXPECT_NE(m.parent(mantle), m.find("body")) << "its own part: the fur's gloss stays off it";
  auto prims = m.prims(mantle);
  // With a single surface, prims[0] is the whole cloth, and the material and colour checks below
  // cover all of it.
  ASSERT_EQ(prims.size(), 1u);
  const gltf::Material* cloth = nullptr;
  for (const auto& mat : m.raw().materials)
    if (mat.name == prims[0].material) cloth = &mat;
  ASSERT_TRUE(cloth);
  EXPECT_GE(cloth->pbrMetallicRoughness.roughnessFactor, 0.9);
  // glTF takes a metallic factor of 1 when none is given, so the file has to state 0 for the cloth
  // to pass.
  EXPECT_EQ(cloth->pbrMetallicRoughness.metallicFactor, 0.0);

  Box body = bounds(m.points_below(m.find("body")));
  Box cape = bounds(m.points_below(mantle));
  // The 0.06 is for both sides together, about 0.03 of cloth on each.
  EXPECT_LT(cape.hi.x - cape.lo.x, (body.hi.x - body.lo.x) + 0.06) << "hugs the body";
  EXPECT_GT(cape.hi.y, body.hi.y - 0.02) << "over the back";
  // The hem must stay above the lowest 40 % of the body: on a body from 0 to 0.3 it has to end
  // above 0.12.
  EXPECT_GT(cape.lo.y, body.lo.y + 0.4 * (body.hi.y - body.lo.y)) << "hem above the belly";
  EXPECT_GT(cape.lo.z, body.lo.z + 0.1) << "from the shoulders back, the chest free";
  // A hem and trim: pale ermine along its lowest edge outside, dark red cloth on the back.
  double pale = 0, pale_n = 0, top_red = 0, top_n = 0;
  for (const Vertex& v : prims[0].vertices) {
    double lum = (v.color[0] + v.color[1] + v.color[2]) / 3;
    bool outer_side = std::abs(v.normal.y) < 0.7;  // not the cut face hidden in the body
    if (v.pos.y < cape.lo.y + 0.015 && outer_side) pale += lum, ++pale_n;
    // Red minus green measures how red the cloth is; a grey or white vertex adds about 0, so a
    // pale back would fail.
    if (v.pos.y > cape.hi.y - 0.03) top_red += v.color[0] - v.color[1], ++top_n;
  }
  ASSERT_GT(pale_n, 0);
  ASSERT_GT(top_n, 0);
  EXPECT_GT(pale / pale_n, 0.6) << "ermine hem";
  EXPECT_GT(top_red / top_n, 0.1) << "red cloth on the back";
}

TEST(Mice, AccessoriesFitOnTheHead) {
  const Model& mouse = model("mouse_grey");
  Box head = bounds(mouse.points_below(mouse.find("head")));
  double head_half_width = (head.hi.x - head.lo.x) / 2;
  for (const char* name : {"helmet", "crown"}) {
    SCOPED_TRACE(name);
    const Model& m = model(name);
    // The accessory's own origin is the point that goes onto the hat node, so y = 0 below is the
    // height of the top of the head.
    Box b = bounds(m.points_below(0));
    double half_width = (b.hi.x - b.lo.x) / 2;
    // Around the hat point at the top of the head: as wide as the skull, not the ears.
    EXPECT_GT(half_width, 0.04);
    EXPECT_LT(half_width, head_half_width);
    EXPECT_LT(b.lo.y, 0.0) << "reaches down over the crown of the head";
    EXPECT_GT(b.hi.y, 0.02);
    EXPECT_LT(std::abs(b.lo.x + b.hi.x) / 2, 0.01) << "centred";
    EXPECT_GT(m.triangles_below(0), 500u);
    EXPECT_LT(m.triangles_below(0), 900u) << "worn by many mice at once";
  }
}

// ------------------------------------------------------------------ plate, cheese, props

double plate_profile(double r) {
  // Radius and height pairs, sorted by radius, with straight lines between them: flat at 0.05 out
  // to 1.05, up to 0.16 at 1.6, then slightly down to the edge. At r = 1.32, halfway from 1.22 to
  // 1.42, the height is 0.075 + 0.055 * 0.5 = 0.1025.
  const double pts[6][2] = {{0.0, 0.05},  {1.05, 0.05}, {1.22, 0.075},
                            {1.42, 0.13}, {1.6, 0.16},  {1.64, 0.155}};
  for (int i = 1; i < 6; ++i) {
    if (pts[i][0] >= r) {
      // The lower limit keeps the division finite should two points ever share a radius.
      double t = (r - pts[i - 1][0]) / std::max(0.001, pts[i][0] - pts[i - 1][0]);
      return pts[i - 1][1] + (pts[i][1] - pts[i - 1][1]) * t;
    }
  }
  // Beyond the last point the height stays at that of the edge.
  return 0.155;
}

TEST(Plate, UpperSurfaceFollowsTheProfileExactly) {
  const Model& m = model("plate");
  int plate = m.find("plate");
  ASSERT_GE(plate, 0);
  Placement g = m.global(plate);
  size_t on_top = 0;
  double widest = 0, highest = 0;
  for (const Prim& p : m.prims(plate)) {
    for (const Vertex& v : p.vertices) {
      V3 q = g.apply(v.pos);
      highest = std::max(highest, q.y);
      // Leaves the vertices that face upwards, out to the edge with a hair of slack; the underside
      // and steep side walls do not follow the profile. The highest point is taken before this,
      // over the whole plate.
      if (g.rotate(v.normal).y < 0.3 || q.radius_xz() > 1.6401) continue;
      ++on_top;
      widest = std::max(widest, q.radius_xz());
      ASSERT_NEAR(q.y, plate_profile(q.radius_xz()), 2e-4) << "at r " << q.radius_xz();
    }
  }
  // Makes sure that the filter above let enough vertices through for the profile check to mean
  // something.
  EXPECT_GT(on_top, 1000u);
  EXPECT_NEAR(widest, 1.64, 1e-3) << "the surface runs out to the edge";
  EXPECT_NEAR(highest, 0.16, 2e-3) << "the rim's height";
}

TEST(Cheese, MeshFillsItsLayoutBlockWithRindOutside) {
  nlohmann::json lay = layout();
  ASSERT_FALSE(lay.is_discarded());
  const nlohmann::json& c = lay["cheese"];
  // The block is a sector of a wheel: R is its radius, H its height, y0 the height of its
  // underside, and the two angles, in degrees, are its cut sides.
  double cx = c["wheel_center"][0], cz = c["wheel_center"][1], R = c["R"], H = c["H"], y0 = c["y0"];
  double th0 = c["theta0"], th1 = c["theta1"];
  const Model& m = model("cheese");
  bool has_rind = false, has_cut = false;
  double min_a = 1e9, max_a = -1e9, max_r = 0, lo_y = 1e9, hi_y = -1e9;
  for (size_t n = 0; n < m.raw().nodes.size(); ++n) {
    Placement g = m.global(static_cast<int>(n));
    for (const Prim& p : m.prims(static_cast<int>(n))) {
      // The material's name decides: a surface with "rind" in it is rind, and everything else
      // counts as cut cheese.
      bool rind = p.material.find("rind") != std::string::npos;
      (rind ? has_rind : has_cut) = true;
      for (const Vertex& v : p.vertices) {
        V3 q = g.apply(v.pos);
        V3 nrm = g.rotate(v.normal);
        double r = std::hypot(q.x - cx, q.z - cz);
        // atan2 gives angles from -180 to 180 degrees, so the layout's range has to lie within
        // that and must not cross the seam at 180.
        double a = std::atan2(q.z - cz, q.x - cx) * 180 / PI;
        max_r = std::max(max_r, r);
        lo_y = std::min(lo_y, q.y);
        hi_y = std::max(hi_y, q.y);
        // At the wheel's centre the angle has no meaning, so the tip of the wedge is left out of
        // the angle checks.
        if (r > 1e-6) {
          min_a = std::min(min_a, a);
          max_a = std::max(max_a, a);
          ASSERT_GE(a, th0 - 1e-3);
          ASSERT_LE(a, th1 + 1e-3);
        }
        ASSERT_LE(r, R + 1e-3);
        // The outer curved face is rind; the two cut faces are not.
        V3 radial{(q.x - cx) / std::max(r, 1e-9), 0, (q.z - cz) / std::max(r, 1e-9)};
        // Looks at upright faces only, and away from the tip, where the radial direction changes
        // quickly. A normal along the radius belongs to the curved outer face, and one at right
        // angles to it to a flat cut face.
        if (std::abs(nrm.y) < 0.1 && r > 0.2) {
          bool outer = radial.dot(nrm) > 0.99;
          if (outer) {
            EXPECT_TRUE(rind) << "outer face at angle " << a;
          }
          if (std::abs(radial.dot(nrm)) < 0.01) {
            EXPECT_FALSE(rind) << "cut face at r " << r;
          }
        }
      }
      // Small triangles everywhere, so the hollows of the bites look round.
      for (size_t i = 0; i + 2 < p.indices.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
          // The remainder closes the loop, so e runs over the edges 0-1, 1-2 and 2-0.
          V3 a = p.vertices[p.indices[i + e]].pos, b = p.vertices[p.indices[i + (e + 1) % 3]].pos;
          ASSERT_LT((b - a).length(), 0.08);
        }
    }
  }
  EXPECT_TRUE(has_rind);
  EXPECT_TRUE(has_cut);
  // The checks in the loop keep the mesh from passing the block's limits; these make sure that it
  // also reaches them.
  EXPECT_NEAR(max_r, R, 1e-3);
  EXPECT_NEAR(lo_y, y0, 1e-3);
  EXPECT_NEAR(hi_y, y0 + H, 1e-3);
  EXPECT_NEAR(min_a, th0, 0.01);
  EXPECT_NEAR(max_a, th1, 0.01);
}

TEST(Props, EachObstacleHasItsCrockeryStandingThere) {
  nlohmann::json lay = layout();
  ASSERT_FALSE(lay.is_discarded());
  const Model& m = model("props");
  const nlohmann::json& obstacles = lay["obstacles"];
  ASSERT_GT(obstacles.size(), 0u);
  // Only the scene's root nodes are counted, so a handle or spout on a child node is not taken for
  // a piece of its own.
  std::vector<int> roots = m.raw().scenes[0].nodes;
  ASSERT_EQ(roots.size(), obstacles.size()) << "one piece per obstacle";
  for (size_t i = 0; i < obstacles.size(); ++i) {
    // An obstacle is listed as x, z, radius and top height.
    double x = obstacles[i][0], z = obstacles[i][1], radius = obstacles[i][2],
           top = obstacles[i][3];
    SCOPED_TRACE("obstacle " + std::to_string(i));
    int found = -1;
    for (int r : roots) {
      V3 o = m.origin(r);
      // Pieces are matched to obstacles by position, so neither their order nor their names
      // matter.
      if (std::hypot(o.x - x, o.z - z) < 1e-4) found = r;
    }
    ASSERT_GE(found, 0) << "a piece centred at " << x << ", " << z;
    EXPECT_NEAR(m.origin(found).y, 0.0, 1e-6);
    // Its body fills the footprint; handles and spouts hang on a child of their own.
    double widest = 0;
    Placement g = m.global(found);
    for (const Prim& p : m.prims(found))
      for (const Vertex& v : p.vertices) {
        V3 q = g.apply(v.pos);
        widest = std::max(widest, std::hypot(q.x - x, q.z - z));
      }
    EXPECT_NEAR(widest, radius, 0.01);
    // Unlike the footprint, the height takes in the children too, so whatever stands highest on
    // the piece has to end at the obstacle's top.
    Box all = bounds(m.points_below(found));
    EXPECT_NEAR(all.hi.y, top, 0.005) << "top height";
    EXPECT_NEAR(all.lo.y, 0.0, 0.005) << "stands on the table";
  }
}

TEST(Kitchen, TableclothTopIsTheLayoutEllipseAtHeightZero) {
  nlohmann::json lay = layout();
  double rx = lay["table"]["rx"], rz = lay["table"]["rz"];
  const Model& m = model("kitchen");
  int cloth = m.find("tablecloth");
  ASSERT_GE(cloth, 0);
  Placement g = m.global(cloth);
  double outermost = 0;
  size_t top = 0;
  for (const Prim& p : m.prims(cloth))
    for (const Vertex& v : p.vertices) {
      V3 q = g.apply(v.pos);
      // The skirt also starts at height 0, so the height alone is not enough; the upward normal
      // keeps only the flat top.
      if (std::abs(q.y) > 1e-5 || g.rotate(v.normal).y < 0.99) continue;
      ++top;
      // The ellipse equation: 0 at the centre, 1 on the outline. With rx 6 and rz 4 the point (3,
      // 2) gives 0.25 + 0.25 = 0.5.
      double e = (q.x / rx) * (q.x / rx) + (q.z / rz) * (q.z / rz);
      ASSERT_LE(e, 1.0 + 1e-4);
      outermost = std::max(outermost, e);
    }
  EXPECT_GT(top, 100u);
  EXPECT_NEAR(outermost, 1.0, 1e-3);
  // Nothing of the kitchen pokes up through the table top inside its outline.
  for (size_t n = 0; n < m.raw().nodes.size(); ++n) {
    if (m.raw().nodes[n].name == "chairs") continue;  // their backs stand outside the rim
    for (const V3& q : m.points_below(static_cast<int>(n))) {
      double e = (q.x / rx) * (q.x / rx) + (q.z / rz) * (q.z / rz);
      // As e grows with the square of the distance, 0.98 is about 99 % of the way to the rim; the
      // outermost strip is left out.
      if (e < 0.98) {
        ASSERT_LE(q.y, 1e-5) << m.raw().nodes[n].name;
      }
    }
  }
}

// The skirt's rose hem band holds its height whatever the number of rows: cream down to two
// thirds of the drop, rose from five sixths, a soft blend between.
TEST(Kitchen, TableclothHemBandKeepsItsHeight) {
  const Model& m = model("kitchen");
  int cloth = m.find("tablecloth");
  ASSERT_GE(cloth, 0);
  Placement g = m.global(cloth);
  const double drop = 0.62;
  double lowest_cream = 0, highest_rose = -1e9;
  for (const Prim& p : m.prims(cloth))
    for (const Vertex& v : p.vertices) {
      V3 q = g.apply(v.pos);
      if (q.y > -0.01) continue;  // the top
      // Cream and rose differ clearly in green, so this channel sorts each skirt vertex into one
      // or the other.
      if (v.color[1] < 0.5)
        highest_rose = std::max(highest_rose, q.y);
      else
        lowest_cream = std::min(lowest_cream, q.y);
    }
  // With a drop of 0.62 the cream ends at about -0.413 and the rose starts at about -0.517. Each
  // vertex counts as one or the other, so no row may lie well between these heights: the blend is
  // the colour interpolated across that strip.
  EXPECT_NEAR(lowest_cream, -drop * 4 / 6, 0.01);
  EXPECT_NEAR(highest_rose, -drop * 5 / 6, 0.01);
}

// ------------------------------------------------------------------ trap and slipper

TEST(Trap, BarSwingsFromSetToStruckOverTheBoard) {
  const Model& m = model("trap");
  int bar = m.find("bar");
  ASSERT_GE(bar, 0);
  double board_top = -1e9;
  // The board belongs to the bar's parent node; its wooden surfaces are picked by material name,
  // so other parts of the trap do not raise the measured top.
  for (const Prim& p : m.prims(m.parent(bar))) {
    if (p.material.find("wood") == std::string::npos) continue;
    for (const Vertex& v : p.vertices) board_top = std::max(board_top, v.pos.y);
  }
  std::vector<V3> set, struck;
  Placement joint = m.global(bar);
  // The turn is applied in the bar's own space, before its placement, so it swings about the bar's
  // origin, the hinge. This half turn flips both y and z there, which carries the bar from one
  // side to the other.
  Placement swung = joint.then(rotation_x(-PI));
  for (const Prim& p : m.prims(bar))
    for (const Vertex& v : p.vertices) {
      set.push_back(joint.apply(v.pos));
      struck.push_back(swung.apply(v.pos));
    }
  Box a = bounds(set), b = bounds(struck);
  EXPECT_GT(a.lo.z, -0.02) << "set: the bar lies back towards +z";
  EXPECT_LT(b.hi.z, 0.02) << "struck: it has swung over to -z";
  EXPECT_GT(a.lo.y, board_top - 0.02) << "lies on the board, not through it";
  // The half turn flips the bar's height about the hinge as well, so the struck pose needs its own
  // check against the board.
  EXPECT_GT(b.lo.y, board_top - 0.02);
  EXPECT_LT(a.hi.y, board_top + 0.05);
}

// Seen from the game's camera the trap must sit on the cloth: a soft shadow lies under the
// board, darkest in the middle and gone at its rim, just above the table.
TEST(Trap, SitsInASoftShadow) {
  const Model& m = model("trap");
  int shadow = m.find("shadow");
  ASSERT_GE(shadow, 0);
  auto prims = m.prims(shadow);
  ASSERT_EQ(prims.size(), 1u);
  Box board;
  for (const Prim& p : m.prims(m.parent(m.find("bar"))))
    if (p.material.find("wood") != std::string::npos) {
      std::vector<V3> pts;
      for (const Vertex& v : p.vertices) pts.push_back(v.pos);
      board = bounds(pts);
    }
  double darkest = 0, rim = 1, widest = 0;
  for (const Vertex& v : prims[0].vertices) {
    EXPECT_GT(v.pos.y, 0.0);
    EXPECT_LT(v.pos.y, 0.01);
    EXPECT_LT(v.color[0] + v.color[1] + v.color[2], 0.05) << "a shadow is dark";
    darkest = std::max(darkest, v.color[3]);
    widest = std::max(widest, std::abs(v.pos.x));
    if (std::abs(v.pos.x) >= widest - 1e-9) rim = v.color[3];
  }
  EXPECT_GT(darkest, 0.4);
  EXPECT_LT(rim, 0.01) << "fades to nothing at its edge";
  // Both are distances from x = 0, so this compares half widths and needs the board centred there.
  EXPECT_GT(widest, board.hi.x) << "reaches out beyond the board";
  EXPECT_LT(widest, board.hi.x + 0.12);
}

TEST(Slipper, SoleCoversTheReachAtItsScale) {
  const Model& m = model("slipper");
  Box b = bounds(m.points_below(m.raw().scenes[0].nodes[0]));
  // The box is in the model's own units and is multiplied by the scale before comparing: a toe
  // exactly at the reach lies at -0.45 / 1.25 = -0.36 in the model. The tolerance of 0.2 applies
  // after scaling.
  const double scale = 1.25, reach = 0.45;
  EXPECT_NEAR(b.lo.y, 0.0, 0.01) << "the sole lands on the aim point";
  EXPECT_NEAR(b.lo.z * scale, -reach, 0.2) << "toe towards -z";
  EXPECT_NEAR(b.hi.z * scale, reach, 0.2);
  EXPECT_GT((b.hi.x - b.lo.x) * scale, reach * 0.7);
  EXPECT_LT(std::abs(b.lo.x + b.hi.x) / 2, 0.01);
}

// ------------------------------------------------------------------ the generator

std::string generator_path() {
  char buf[4096];
  // readlink does not end the text with a zero, so one byte of the buffer is held back for it. If
  // the link cannot be read the path is empty, and the generator tests skip themselves.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = 0;
  // The generator is looked for one directory above the one that holds the test program:
  // /build/tests/some_test leads to /build/modelgen.
  return (fs::path(buf).parent_path().parent_path() / "modelgen").string();
}

// A file that cannot be opened gives an empty list, so callers must check for that: two missing
// files would compare as equal.
std::vector<char> read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Generator, SameInputSameBytes) {
  std::string gen = generator_path();
  if (!fs::exists(gen)) GTEST_SKIP() << "no generator next to the tests";
  // The process id in the name keeps test programs that run at the same time out of each other's
  // files.
  fs::path base = fs::temp_directory_path() / ("modelgen_test_" + std::to_string(getpid()));
  std::vector<fs::path> dirs = {base / "a", base / "b"};
  for (const fs::path& d : dirs) {
    fs::create_directories(d);
    // The quotes keep a path with spaces together as one argument when the shell splits the
    // command.
    std::string cmd = "'" + gen + "' --layout='" + layout_path() + "' --out='" + d.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  for (const char* name : ALL_MODELS) {
    std::string file = std::string(name) + ".glb";
    std::vector<char> a = read_bytes(dirs[0] / file), b = read_bytes(dirs[1] / file);
    EXPECT_FALSE(a.empty()) << file;
    // Compared as a plain truth value, so a mismatch does not print the contents of both files.
    EXPECT_TRUE(a == b) << file << " differs between two runs";
  }
  fs::remove_all(base);
}

TEST(Generator, RefusesABrokenLayout) {
  std::string gen = generator_path();
  if (!fs::exists(gen)) GTEST_SKIP() << "no generator next to the tests";
  fs::path base = fs::temp_directory_path() / ("modelgen_bad_" + std::to_string(getpid()));
  fs::create_directories(base);
  struct Case {
    const char* what;
    const char* text;
  };
  // Each case breaks at a different depth: text that does not parse, valid JSON without a section,
  // and an obstacle that has x, z and radius but no top height.
  const Case cases[] = {
      {"not JSON", "{ table"},
      {"no cheese", R"({"table": {"rx": 6, "rz": 4}, "plate": {"radius": 1.6}})"},
      {"obstacle of three numbers",
       R"({"table": {"rx": 6, "rz": 4}, "plate": {"radius": 1.6}, "obstacles": [[1, 2, 3]],
           "cheese": {"wheel_center": [0, 0], "R": 1.5, "H": 0.8, "y0": 0.05,
                      "theta0": -100, "theta1": -20}})"},
  };
  for (const Case& c : cases) {
    fs::path file = base / "layout.json";
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the generator starts.
    std::ofstream(file) << c.text;
    std::string cmd = "'" + gen + "' --layout='" + file.string() + "' --out='" + base.string() +
                      "' --only=plate 2>/dev/null";
    // Any failing status will do here; the exact code is checked only for a wrong option.
    EXPECT_NE(std::system(cmd.c_str()), 0) << c.what;
    EXPECT_FALSE(fs::exists(base / "plate.glb")) << c.what << ": nothing written";
  }
  std::string bad_option = "'" + gen + "' --colour=blue 2>/dev/null";
  int status = std::system(bad_option.c_str());
  // std::system returns a wait status, not the exit code itself, so the code has to be extracted
  // first.
  EXPECT_EQ(WEXITSTATUS(status), 2) << "a wrong option is a usage error";
  fs::remove_all(base);
}

}  // namespace
