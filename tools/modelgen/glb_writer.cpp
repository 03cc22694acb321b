/*
 * Turns a Scene into the bytes of one binary glTF file. write_glb walks the nodes in order, and
 * node_json describes each one while appending its meshes to a shared JSON array and its geometry
 * to a shared BinBuilder. BinBuilder packs vertex and index data into one buffer and returns
 * accessor numbers for the JSON to refer to. Nodes and materials keep their scene positions as
 * glTF indices, so parent and material numbers need no remapping. The JSON is put together last,
 * once the size of the buffer is final.
 */
#include "tools/modelgen/glb_writer.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace modelgen {
namespace {

using json = nlohmann::ordered_json;

// These are the OpenGL enum values that glTF stores for component types and buffer view targets.
constexpr int FLOAT = 5126;
constexpr int UNSIGNED_SHORT = 5123;
constexpr int UNSIGNED_INT = 5125;
constexpr int ARRAY_BUFFER = 34962;
constexpr int ELEMENT_ARRAY_BUFFER = 34963;

struct Quat {
  double x = 0, y = 0, z = 0, w = 1;
};

// Takes the largest component of the quaternion from the diagonal and divides the others by it, so
// the divisor s stays well away from zero. A half turn about y has the diagonal -1, 1, -1 and
// trace -1, so the m11 branch runs: s = 4, y = 1, and x, z and w come out 0. The basis must be a
// pure rotation; scale would distort the result.
Quat quat_from_basis(const eng::Basis& b) {
  // Columns are the images of the axes: m[row][col].
  double m00 = b.x.x, m11 = b.y.y, m22 = b.z.z;
  double m21 = b.y.z, m12 = b.z.y, m02 = b.z.x, m20 = b.x.z, m10 = b.x.y, m01 = b.y.x;
  Quat q;
  double trace = m00 + m11 + m22;
  if (trace > 0) {
    double s = std::sqrt(trace + 1.0) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
  } else if (m00 > m11 && m00 > m22) {
    double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
    q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
  }
  return q;
}

// Rounds to float precision so that the JSON shows the values the reader will see.
double f(double v) {
  // For example, 0.1 becomes 0.10000000149011612.
  return static_cast<double>(static_cast<float>(v));
}

// Collects the single binary buffer with the views and accessors that index into it. The returned
// indices stay valid because entries are only ever appended.
class BinBuilder {
 public:
  json buffer_views = json::array();
  json accessors = json::array();
  std::vector<uint8_t> bytes;

  // The data is interleaved by component, so its length must be a multiple of components.
  int add_floats(const std::vector<float>& data, int components, const char* type,
                 bool with_bounds) {
    int view = add_view(data.data(), data.size() * sizeof(float), ARRAY_BUFFER);
    json acc = {{"bufferView", view},
                {"componentType", FLOAT},
                {"count", data.size() / components},
                {"type", type}};
    // glTF requires min and max on POSITION accessors. They are taken from the stored floats, not
    // the original doubles, so they match the buffer exactly.
    if (with_bounds) {
      std::vector<double> lo(components, 1e30), hi(components, -1e30);
      for (size_t i = 0; i < data.size(); ++i) {
        // With 3 components, value 4 is the y of the second vertex and goes to slot 1.
        lo[i % components] = std::min(lo[i % components], static_cast<double>(data[i]));
        hi[i % components] = std::max(hi[i % components], static_cast<double>(data[i]));
      }
      acc["min"] = lo;
      acc["max"] = hi;
    }
    accessors.push_back(acc);
    return static_cast<int>(accessors.size() - 1);
  }

  int add_indices(const std::vector<uint32_t>& idx, size_t vertex_count) {
    int view;
    int type;
    // At 65535 vertices the highest index is 65534. One more vertex would need index 65535, which
    // glTF reserves for primitive restart, so the indices switch to 32 bits.
    if (vertex_count <= 65535) {
      std::vector<uint16_t> small(idx.begin(), idx.end());
      view = add_view(small.data(), small.size() * 2, ELEMENT_ARRAY_BUFFER);
      type = UNSIGNED_SHORT;
    } else {
      view = add_view(idx.data(), idx.size() * 4, ELEMENT_ARRAY_BUFFER);
      type = UNSIGNED_INT;
    }
    accessors.push_back(
        {{"bufferView", view}, {"componentType", type}, {"count", idx.size()}, {"type", "SCALAR"}});
    return static_cast<int>(accessors.size() - 1);
  }

 private:
  // Pads before each view so that it starts on a 4-byte boundary, as float and 32-bit accessors
  // need. Five 16-bit indices take 10 bytes, and the next view then starts at 12; byteLength stays
  // 10, without the padding.
  int add_view(const void* data, size_t size, int target) {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    size_t offset = bytes.size();
    bytes.resize(offset + size);
    std::memcpy(bytes.data() + offset, data, size);
    buffer_views.push_back(
        {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}, {"target", target}});
    return static_cast<int>(buffer_views.size() - 1);
  }
};

json primitive_json(const Primitive& p, BinBuilder& bin) {
  std::vector<float> pos, nrm, col, uv;
  for (const Vertex& v : p.mesh.vertices) {
    pos.insert(pos.end(), {float(v.pos.x), float(v.pos.y), float(v.pos.z)});
    nrm.insert(nrm.end(), {float(v.normal.x), float(v.normal.y), float(v.normal.z)});
    col.insert(col.end(), {float(v.color.r), float(v.color.g), float(v.color.b), float(v.color.a)});
    uv.insert(uv.end(), {float(v.uv.x), float(v.uv.y)});
  }
  // Braced lists are evaluated left to right, so the accessors are numbered in a fixed order.
  json attributes = {{"POSITION", bin.add_floats(pos, 3, "VEC3", true)},
                     {"NORMAL", bin.add_floats(nrm, 3, "VEC3", false)},
                     {"COLOR_0", bin.add_floats(col, 4, "VEC4", false)}};
  if (p.with_uv) attributes["TEXCOORD_0"] = bin.add_floats(uv, 2, "VEC2", false);
  // Mode 4 is a plain triangle list, three indices per triangle.
  return {{"attributes", attributes},
          {"indices", bin.add_indices(p.mesh.indices, p.mesh.vertices.size())},
          {"material", p.material},
          {"mode", 4}};
}

json material_json(const Material& m) {
  json j = {{"name", m.name},
            {"pbrMetallicRoughness",
             {{"baseColorFactor", {f(m.base.r), f(m.base.g), f(m.base.b), f(m.base.a)}},
              {"metallicFactor", f(m.metallic)},
              {"roughnessFactor", f(m.roughness)}}}};
  // Black emission and opaque alpha are the glTF defaults, so they are left out.
  if (m.emissive.r > 0 || m.emissive.g > 0 || m.emissive.b > 0) {
    j["emissiveFactor"] = {f(m.emissive.r), f(m.emissive.g), f(m.emissive.b)};
  }
  if (m.blend) j["alphaMode"] = "BLEND";
  return j;
}

// Child links are derived by scanning for nodes whose parent is this index. Transforms equal to
// the identity are omitted, since glTF assumes them. Levels and proxy are considered only if the
// node has a non-empty primitive of its own.
json node_json(const Scene& scene, size_t index, json& meshes, BinBuilder& bin) {
  const Node& n = scene.nodes[index];
  json j = {{"name", n.name}};
  json children = json::array();
  for (size_t c = 0; c < scene.nodes.size(); ++c) {
    if (scene.nodes[c].parent == static_cast<int>(index)) children.push_back(c);
  }
  if (!children.empty()) j["children"] = children;
  if (!(n.translation == Vec3{}))
    j["translation"] = {f(n.translation.x), f(n.translation.y), f(n.translation.z)};
  if (!(n.pitch_yaw_roll == Vec3{})) {
    Quat q = quat_from_basis(eng::Basis::from_euler(n.pitch_yaw_roll));
    j["rotation"] = {f(q.x), f(q.y), f(q.z), f(q.w)};
  }
  if (!(n.scale == Vec3{1, 1, 1})) j["scale"] = {f(n.scale.x), f(n.scale.y), f(n.scale.z)};
  if (!n.primitives.empty()) {
    json prims = json::array();
    for (const Primitive& p : n.primitives) {
      if (!p.mesh.empty()) prims.push_back(primitive_json(p, bin));
    }
    if (!prims.empty()) {
      meshes.push_back({{"name", n.name}, {"primitives", prims}});
      // Read right after the push, because the levels and the proxy below add further meshes to
      // the same array.
      j["mesh"] = meshes.size() - 1;
      // Coarser levels as meshes of their own, named in the node's extras, finest first.
      json lods = json::array();
      for (size_t l = 0; l < n.lods.size(); ++l) {
        json level = json::array();
        for (const Primitive& p : n.lods[l]) {
          if (!p.mesh.empty()) level.push_back(primitive_json(p, bin));
        }
        // A mismatch also ends the list for all coarser levels, so the numbering has no gaps: if
        // level 2 lacks a surface, only .lod1 is listed.
        if (level.size() != prims.size()) break;  // every level keeps every surface
        meshes.push_back(
            {{"name", n.name + ".lod" + std::to_string(l + 1)}, {"primitives", level}});
        lods.push_back(meshes.size() - 1);
      }
      json extras = json::object();
      if (!lods.empty()) extras["lods"] = lods;
      // The shadows' and silhouettes' stand-in, likewise a mesh of its own.
      json proxy = json::array();
      for (const Primitive& p : n.proxy) {
        if (!p.mesh.empty()) proxy.push_back(primitive_json(p, bin));
      }
      // The proxy must match the surface count too, or the key is left out.
      if (!n.proxy.empty() && proxy.size() == prims.size()) {
        meshes.push_back({{"name", n.name + ".proxy"}, {"primitives", proxy}});
        extras["proxy"] = meshes.size() - 1;
      }
      if (!extras.empty()) j["extras"] = extras;
    }
  }
  return j;
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  // Lowest byte first whatever the host, as GLB requires: 0x46546C67 comes out as 67 6C 54 46.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> write_glb(const Scene& scene) {
  BinBuilder bin;
  json meshes = json::array();
  json nodes = json::array();
  json roots = json::array();
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    // Fills meshes and bin as a side effect, so it must run before either is copied into the
    // document.
    nodes.push_back(node_json(scene, i, meshes, bin));
    if (scene.nodes[i].parent < 0) roots.push_back(i);
  }
  json materials = json::array();
  for (const Material& m : scene.materials) materials.push_back(material_json(m));
  while (bin.bytes.size() % 4 != 0) bin.bytes.push_back(0);

  json doc = {{"asset", {{"version", "2.0"}, {"generator", "tarvoline modelgen"}}},
              {"scene", 0},
              {"scenes", {{{"nodes", roots}}}},
              {"nodes", nodes}};
  if (!meshes.empty()) doc["meshes"] = meshes;
  if (!materials.empty()) doc["materials"] = materials;
  // A scene without geometry gets no accessors, buffer or BIN chunk.
  if (!bin.accessors.empty()) {
    doc["accessors"] = bin.accessors;
    doc["bufferViews"] = bin.buffer_views;
    doc["buffers"] = {{{"byteLength", bin.bytes.size()}}};
  }
  std::string text = doc.dump();
  while (text.size() % 4 != 0) text.push_back(' ');

  std::vector<uint8_t> out;
  // 12 bytes of file header plus 8 of chunk header. Lengths include the padding: 101 bytes of JSON
  // grow to 104, and with 40 bytes of geometry the total is 20 + 104 + 8 + 40 = 172.
  uint32_t total = 12 + 8 + static_cast<uint32_t>(text.size());
  if (!bin.bytes.empty()) total += 8 + static_cast<uint32_t>(bin.bytes.size());
  put_u32(out, 0x46546C67);  // "glTF"
  put_u32(out, 2);
  put_u32(out, total);
  put_u32(out, static_cast<uint32_t>(text.size()));
  put_u32(out, 0x4E4F534A);  // "JSON"
  out.insert(out.end(), text.begin(), text.end());
  if (!bin.bytes.empty()) {
    put_u32(out, static_cast<uint32_t>(bin.bytes.size()));
    put_u32(out, 0x004E4942);  // "BIN\0"
    out.insert(out.end(), bin.bytes.begin(), bin.bytes.end());
  }
  return out;
}

}  // namespace modelgen
