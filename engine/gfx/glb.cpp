/*
 * Loads binary glTF files into node trees and hands out duplicates of a cached prototype. On a
 * cache miss, load_model reads and parses the file, and a Builder walks the node hierarchy,
 * turning the meshes, materials and textures it meets into engine objects. The plain and the still
 * form of a model are separate cache entries, each filled by its own read of the file. Indices and
 * sizes taken from the file are checked before use, and a piece that fails is left out while the
 * rest of the model still loads.
 */
#include "engine/gfx/glb.h"

#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>

#include "engine/core/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_instance.h"
#include "engine/gfx/mesh_merge.h"
#include "engine/gfx/texture.h"
#include "engine/io/files.h"

namespace eng {
namespace {

// The prototype is never handed out itself, only duplicated. It is set even when ok is false, as a
// root without children, so copy_of needs no null check.
struct CachedModel {
  bool ok = false;
  std::unique_ptr<Node3D> prototype;
};

// Being a function static, the map is built on first use. Adding to a std::map leaves references
// to its other entries valid, which cached and cached_still rely on when they return one.
std::map<std::string, CachedModel>& cache() {
  static std::map<std::string, CachedModel> c;
  return c;
}

// An accessor with its buffer view and buffer, all three checked to exist; all null when not.
struct AccessorData {
  const tinygltf::Accessor* acc = nullptr;
  const tinygltf::BufferView* view = nullptr;
  const std::vector<unsigned char>* buf = nullptr;
};

// An index of -1, for an attribute the primitive lacks, takes the null path like any other bad
// index, so callers need no test of their own. The pointers lead into the model and last only as
// long as it does.
AccessorData accessor_data(const tinygltf::Model& m, int index) {
  if (index < 0 || index >= int(m.accessors.size())) return {};
  const auto& acc = m.accessors[index];
  if (acc.bufferView < 0 || acc.bufferView >= int(m.bufferViews.size())) return {};
  const auto& view = m.bufferViews[acc.bufferView];
  if (view.buffer < 0 || view.buffer >= int(m.buffers.size())) return {};
  return {&acc, &view, &m.buffers[view.buffer].data};
}

// Reads an accessor as `comps` floats per element, whatever its stored component type.
std::vector<float> read_floats(const tinygltf::Model& m, int index, int comps) {
  std::vector<float> out;
  AccessorData a = accessor_data(m, index);
  if (!a.acc) return out;
  const auto& acc = *a.acc;
  const auto& view = *a.view;
  const auto& buf = *a.buf;
  int have = tinygltf::GetNumComponentsInType(acc.type);
  int csize = tinygltf::GetComponentSizeInBytes(acc.componentType);
  if (have <= 0 || csize <= 0) return out;
  size_t stride = acc.ByteStride(view);
  // ByteStride reports an invalid layout as -1, which becomes size_t(-1) here; elements are then
  // taken as tightly packed.
  if (stride == size_t(-1) || stride == 0) stride = size_t(have) * csize;
  size_t start = view.byteOffset + acc.byteOffset;
  // The last element needs only its own bytes, not a full stride. Ten float triples interleaved at
  // stride 32 need 32 * 9 + 12 = 300 bytes from start, not 320.
  if (acc.count > 0 && start + stride * (acc.count - 1) + size_t(have) * csize > buf.size())
    return out;
  // Components the file does not store keep these values: a colour stored as RGB and read with
  // comps 4 gets alpha 1.
  out.assign(acc.count * comps, comps == 4 ? 1.0f : 0.0f);
  for (size_t i = 0; i < acc.count; ++i) {
    const uint8_t* e = buf.data() + start + stride * i;
    for (int c = 0; c < std::min(have, comps); ++c) {
      const uint8_t* p = e + c * csize;
      float v = 0;
      switch (acc.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
          std::memcpy(&v, p, 4);
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
          // Integer components are normalised to 0..1, so a byte of 255 reads as 1.0 and 51 as
          // 0.2.
          v = *p / 255.0f;
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t s;
          std::memcpy(&s, p, 2);
          v = s / 65535.0f;
          break;
        }
        default:
          break;
      }
      out[i * comps + c] = v;
    }
  }
  return out;
}

// Widens 1, 2 and 4 byte indices to 32 bits. Whether they point at existing vertices is checked in
// mesh(), which knows the vertex count.
std::vector<uint32_t> read_indices(const tinygltf::Model& m, int index) {
  std::vector<uint32_t> out;
  AccessorData a = accessor_data(m, index);
  if (!a.acc) return out;
  const auto& acc = *a.acc;
  const auto& view = *a.view;
  const auto& buf = *a.buf;
  int csize = tinygltf::GetComponentSizeInBytes(acc.componentType);
  if (csize <= 0) return out;
  size_t stride = view.byteStride ? view.byteStride : size_t(csize);
  size_t start = view.byteOffset + acc.byteOffset;
  if (acc.count > 0 && start + stride * (acc.count - 1) + csize > buf.size()) return out;
  out.resize(acc.count);
  for (size_t i = 0; i < acc.count; ++i) {
    const uint8_t* p = buf.data() + start + stride * i;
    if (csize == 1) out[i] = *p;
    if (csize == 2) {
      uint16_t s;
      std::memcpy(&s, p, 2);
      out[i] = s;
    }
    if (csize == 4) std::memcpy(&out[i], p, 4);
  }
  return out;
}

// Converts one parsed model. Meshes and materials are kept by index, so nodes naming the same mesh
// share one object. It holds the model by reference, so the model must outlive it.
class Builder {
 public:
  explicit Builder(const tinygltf::Model& m) : m_(m) {}

  std::unique_ptr<Node3D> node(int index, int depth) {
    // The depth limit ends the recursion when a malformed file makes a node its own descendant.
    // The null result makes the caller skip that child.
    if (index < 0 || index >= int(m_.nodes.size()) || depth > 64) return nullptr;
    const auto& n = m_.nodes[index];
    std::unique_ptr<Node3D> out;
    if (n.mesh >= 0 && n.mesh < int(m_.meshes.size())) {
      auto m = mesh(n.mesh);
      add_lods(n, *m);
      out = std::make_unique<MeshInstance>(n.name, m);
    } else
      out = std::make_unique<Node3D>(n.name);
    out->set_local_transform(transform(n));
    for (int c : n.children)
      if (auto child = node(c, depth + 1)) out->add_child(std::move(child));
    return out;
  }

 private:
  static Transform transform(const tinygltf::Node& n) {
    Transform t;
    // A full matrix takes precedence; translation, rotation and scale are then not looked at.
    if (n.matrix.size() == 16) {
      const auto& a = n.matrix;  // column-major
      t.basis.x = {a[0], a[1], a[2]};
      t.basis.y = {a[4], a[5], a[6]};
      t.basis.z = {a[8], a[9], a[10]};
      t.origin = {a[12], a[13], a[14]};
      return t;
    }
    Vec3 s{1, 1, 1};
    if (n.scale.size() == 3) s = {n.scale[0], n.scale[1], n.scale[2]};
    if (n.rotation.size() == 4) {
      double x = n.rotation[0], y = n.rotation[1], z = n.rotation[2], w = n.rotation[3];
      // Columns of the rotation matrix for a unit quaternion. A quarter turn about z has z = w =
      // 0.7071, so basis.x becomes (0, 1, 0): the x axis turns onto y.
      t.basis.x = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
      t.basis.y = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
      t.basis.z = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
    }
    // Scale goes on the right so that it acts along the node's own axes, before the rotation.
    t.basis = t.basis * Basis::scaling(s);
    if (n.translation.size() == 3)
      t.origin = {n.translation[0], n.translation[1], n.translation[2]};
    return t;
  }

  // Coarser levels named in the node's extras ("lods": mesh indices, finest first) and the
  // shadows' stand-in ("proxy": a mesh index); one that does not match the mesh's surfaces is
  // left out.
  void add_lods(const tinygltf::Node& n, Mesh& m) {
    if (!n.extras.IsObject()) return;
    // The mesh is shared between nodes, so the first node to supply a valid proxy settles it for
    // all of them; the levels below work the same way.
    if (!m.proxy && n.extras.Has("proxy")) {
      const tinygltf::Value& v = n.extras.Get("proxy");
      if (v.IsInt() && v.Get<int>() >= 0 && v.Get<int>() < int(m_.meshes.size())) {
        auto proxy = mesh(v.Get<int>());
        // A mesh holding a shared pointer to itself would never be freed, hence the identity test.
        if (proxy.get() != &m && proxy->surfaces.size() == m.surfaces.size()) m.proxy = proxy;
      }
    }
    if (!m.lods.empty() || !n.extras.Has("lods")) return;
    const tinygltf::Value& lods = n.extras.Get("lods");
    if (!lods.IsArray()) return;
    for (size_t i = 0; i < lods.ArrayLen(); ++i) {
      const tinygltf::Value& v = lods.Get(int(i));
      if (!v.IsInt() || v.Get<int>() < 0 || v.Get<int>() >= int(m_.meshes.size())) continue;
      auto level = mesh(v.Get<int>());
      if (level.get() == &m || level->surfaces.size() != m.surfaces.size()) continue;
      m.lods.push_back(level);
    }
  }

  std::shared_ptr<Mesh> mesh(int index) {
    auto it = meshes_.find(index);
    if (it != meshes_.end()) return it->second;
    const auto& src = m_.meshes[index];
    auto mesh = std::make_shared<Mesh>();
    mesh->name = src.name;
    for (const auto& prim : src.primitives) {
      // A mode of -1 means unset, and glTF's default is triangles.
      if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
      Surface s;
      auto attr = [&](const char* name) {
        auto a = prim.attributes.find(name);
        return a == prim.attributes.end() ? -1 : a->second;
      };
      auto pos = read_floats(m_, attr("POSITION"), 3);
      // A primitive without readable positions gives no surface, so a mesh can end up with fewer
      // surfaces than primitives. The counts compared in add_lods are those left after such skips.
      if (pos.empty()) continue;
      for (size_t i = 0; i + 2 < pos.size(); i += 3)
        s.positions.push_back({pos[i], pos[i + 1], pos[i + 2]});
      auto nor = read_floats(m_, attr("NORMAL"), 3);
      // Optional attributes are kept only when they cover every vertex: 24 positions are 72 floats
      // here, so normals need 72, colours 96 and texture coordinates 48.
      if (nor.size() == pos.size())
        for (size_t i = 0; i + 2 < nor.size(); i += 3)
          s.normals.push_back({nor[i], nor[i + 1], nor[i + 2]});
      // glTF colours are linear; ours are sRGB.
      auto col = read_floats(m_, attr("COLOR_0"), 4);
      if (col.size() / 4 == s.positions.size())
        for (size_t i = 0; i + 3 < col.size(); i += 4)
          s.colors.push_back(Color(col[i], col[i + 1], col[i + 2], col[i + 3]).to_srgb());
      auto uv = read_floats(m_, attr("TEXCOORD_0"), 2);
      if (uv.size() / 2 == s.positions.size())
        for (size_t i = 0; i + 1 < uv.size(); i += 2) s.uvs.push_back({uv[i], uv[i + 1]});
      if (prim.indices >= 0) {
        s.indices = read_indices(m_, prim.indices);
        bool in_range = true;
        // With 24 vertices the indices may run from 0 to 23. One outside that, or a count that is
        // not whole triangles, drops the whole surface.
        for (uint32_t i : s.indices) in_range = in_range && i < s.positions.size();
        if (!in_range || s.indices.size() % 3) continue;
      }
      // Vertex colours show only through a material with vertex_color set, so a surface that has
      // them but names no material gets a standard one.
      bool has_colors = !s.colors.empty();
      if (prim.material >= 0 && prim.material < int(m_.materials.size())) {
        s.material = material(prim.material, has_colors);
        s.material_name = m_.materials[prim.material].name;
      } else if (has_colors) {
        auto mat = std::make_shared<StandardMaterial>();
        mat->vertex_color = true;
        s.material = mat;
      }
      mesh->surfaces.push_back(std::move(s));
    }
    meshes_[index] = mesh;
    return mesh;
  }

  std::shared_ptr<Material> material(int index, bool vertex_colors) {
    // The flag is part of the key because one glTF material may serve surfaces with and without
    // vertex colours, and each kind needs its own setting.
    auto key = std::make_pair(index, vertex_colors);
    auto it = materials_.find(key);
    if (it != materials_.end()) return it->second;
    const auto& src = m_.materials[index];
    auto mat = std::make_shared<StandardMaterial>();
    mat->name = src.name;
    const auto& pbr = src.pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4)
      mat->albedo = Color(pbr.baseColorFactor[0], pbr.baseColorFactor[1], pbr.baseColorFactor[2],
                          pbr.baseColorFactor[3])
                        .to_srgb();
    mat->roughness = pbr.roughnessFactor;
    mat->metallic = pbr.metallicFactor;
    mat->vertex_color = vertex_colors;
    if (src.emissiveFactor.size() == 3)
      mat->emission =
          Color(src.emissiveFactor[0], src.emissiveFactor[1], src.emissiveFactor[2]).to_srgb();
    if (src.alphaMode == "BLEND") {
      mat->blend = BlendMode::ALPHA;
      // A blended surface that wrote depth would hide whatever is drawn behind it later.
      mat->depth_write = false;
    }
    mat->double_sided = src.doubleSided;
    mat->albedo_texture = texture(pbr.baseColorTexture.index);
    materials_[key] = mat;
    return mat;
  }

  std::shared_ptr<Texture> texture(int index) {
    if (index < 0 || index >= int(m_.textures.size())) return nullptr;
    int source = m_.textures[index].source;
    if (source < 0 || source >= int(m_.images.size())) return nullptr;
    const auto& img = m_.images[source];
    if (img.image.empty() || img.width <= 0 || img.height <= 0) return nullptr;
    // Only four channels of 8 bits are accepted; other images leave the material without a
    // texture.
    if (img.component != 4 || img.bits != 8) return nullptr;
    auto tex = std::make_shared<Texture>();
    tex->width = img.width;
    tex->height = img.height;
    tex->pixels = img.image;
    tex->repeat = true;
    return tex;
  }

  const tinygltf::Model& m_;
  std::map<int, std::shared_ptr<Mesh>> meshes_;
  std::map<std::pair<int, bool>, std::shared_ptr<Material>> materials_;
};

CachedModel load_model(const std::string& path) {
  CachedModel out;
  std::string stem = std::filesystem::path(path).stem().string();
  out.prototype = std::make_unique<Node3D>(stem);
  std::string full = project_path(path);
  std::string why;
  auto data = read_file(full, MAX_DATA_FILE, &why);
  // The parser takes the length as unsigned, so a larger size would be cut short in the cast
  // below.
  if (!data || data->size() > std::numeric_limits<unsigned>::max()) {
    log_error("glb", "cannot open %s: %s", path.c_str(), data ? "too large" : why.c_str());
    return out;
  }
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string err, warn;
  if (!loader.LoadBinaryFromMemory(&model, &err, &warn,
                                   reinterpret_cast<const unsigned char*>(data->data()),
                                   unsigned(data->size()), parent_dir(full))) {
    // Parser errors can span lines; joining them keeps the report to one line.
    for (char& c : err)
      if (c == '\n') c = ' ';
    log_error("glb", "%s is not a valid binary glTF file (%s)", path.c_str(), err.c_str());
    return out;
  }
  Builder b(model);
  // With no default named, the first scene is used.
  int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
  if (scene < int(model.scenes.size())) {
    for (int n : model.scenes[scene].nodes)
      if (auto node = b.node(n, 0)) out.prototype->add_child(std::move(node));
  } else {
    // No scene list: every node that is nobody's child is a top node.
    std::vector<bool> is_child(model.nodes.size());
    for (const auto& n : model.nodes)
      for (int c : n.children)
        if (c >= 0 && c < int(is_child.size())) is_child[c] = true;
    for (size_t i = 0; i < model.nodes.size(); ++i)
      if (!is_child[i])
        if (auto node = b.node(int(i), 0)) out.prototype->add_child(std::move(node));
  }
  out.ok = true;
  return out;
}

// Still models are kept apart from the plain ones under a key no file path starts with.
constexpr const char* STILL_PREFIX = "\n still:";

const CachedModel& cached(const std::string& path) {
  auto& c = cache();
  auto it = c.find(path);
  // Failed loads are stored too, so a bad path is read and reported once for this entry, until the
  // cache is cleared.
  if (it == c.end()) it = c.emplace(path, load_model(path)).first;
  return it->second;
}

const CachedModel& cached_still(const std::string& path) {
  auto& c = cache();
  std::string key = STILL_PREFIX + path;
  auto it = c.find(key);
  if (it == c.end()) {
    CachedModel m = load_model(path);
    // Merging changes the tree in place, so it works on a freshly loaded model and leaves the
    // plain entry as it was.
    merge_still_meshes(*m.prototype);
    it = c.emplace(key, std::move(m)).first;
  }
  return it->second;
}

std::unique_ptr<Node3D> copy_of(const CachedModel& m) {
  // load_model makes every root a Node3D, which is what the downcast relies on; ownership passes
  // straight to the new pointer.
  std::unique_ptr<Node> copy = m.prototype->duplicate();
  return std::unique_ptr<Node3D>(static_cast<Node3D*>(copy.release()));
}

}  // namespace

std::unique_ptr<Node3D> load_glb(const std::string& path) {
  return copy_of(cached(path));
}

std::unique_ptr<Node3D> load_still_glb(const std::string& path) {
  return copy_of(cached_still(path));
}

bool glb_loaded(const std::string& path) {
  // Asks the plain entry, not the still one.
  return cached(path).ok;
}

void clear_glb_cache() {
  // Ends the life of every reference cached and cached_still returned; copies already handed out
  // own their nodes and live on.
  cache().clear();
}

}  // namespace eng
