#include "game/mouse_look.h"

#include <array>

#include "engine/gfx/glb.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_instance.h"

namespace game {

namespace {

constexpr std::array<std::string_view, 8> PART_NAMES{"body",   "head",   "leg_fl", "leg_fr",
                                                     "leg_bl", "leg_br", "tail",   "hat"};
// Parts whose shadows would hide in the body's at the size a mouse is seen: each would cost a
// shadow draw call per mouse kind for nothing visible.
constexpr std::array<std::string_view, 5> SHADOWLESS_PARTS{"leg_fl", "leg_fr", "leg_bl", "leg_br",
                                                           "tail"};

// The opaque pass draws by priority first, and an opaque extra pass at 1 << 20, after every
// ordinary surface. The mice themselves come after their silhouettes: a silhouette is then
// tested only against the kitchen, never against a mouse (its own head, its neighbour), and
// the mouse drawn next covers it wherever the mouse is in view.
constexpr int AFTER_SILHOUETTES = (1 << 20) + 1;
constexpr double SILHOUETTE_NUDGE = 0.25;

bool is_part_name(const std::string& n) {
  for (std::string_view p : PART_NAMES)
    if (n == p) return true;
  return false;
}

template <class Fn>
void for_part_meshes(eng::Node3D* part, Fn fn) {
  if (!part) return;
  if (auto* mi = dynamic_cast<eng::MeshInstance*>(part)) fn(*mi);
  for (size_t i = 0; i < part->child_count(); ++i) {
    auto* mi = dynamic_cast<eng::MeshInstance*>(part->child(i));
    if (mi && !is_part_name(mi->name())) fn(*mi);
  }
}

}  // namespace

std::unique_ptr<eng::Node3D> mouse_model_instance(std::string_view name) {
  std::string path = std::string(MOUSE_MODEL_DIR) + std::string(name) + ".glb";
  std::unique_ptr<eng::Node3D> model = eng::load_glb(path);  // empty holder when missing
  if (!model) return model;
  for (std::string_view part : SHADOWLESS_PARTS)
    for_part_meshes(model->find_as<eng::Node3D>(part),
                    [](eng::MeshInstance& mi) { mi.cast_shadow = false; });
  draw_after_mouse_silhouettes(*model);  // the helmet and crown sit over the head
  return model;
}

void draw_after_mouse_silhouettes(eng::Node3D& model) {
  auto visit = [](eng::Node& n, auto& self) -> void {
    if (auto* mi = dynamic_cast<eng::MeshInstance*>(&n))
      for (size_t i = 0; i < mi->surface_count(); ++i)
        if (std::shared_ptr<eng::Material> m = mi->mesh_material(i))
          m->render_priority = AFTER_SILHOUETTES;
    for (size_t i = 0; i < n.child_count(); ++i) self(*n.child(i), self);
  };
  visit(model, visit);
}

const std::shared_ptr<eng::StandardMaterial>& mouse_fur_material() {
  static const std::shared_ptr<eng::StandardMaterial> fur = [] {
    auto m = std::make_shared<eng::StandardMaterial>();
    m->name = "mouse_fur";
    m->vertex_color = true;
    m->roughness = 0.5;
    m->specular = 0.6;
    m->rim = 0.65;
    m->rim_tint = 0.35;
    m->render_priority = AFTER_SILHOUETTES;
    return m;
  }();
  return fur;
}

const std::shared_ptr<eng::ShaderMaterial>& mouse_tail_material() {
  static const std::shared_ptr<eng::ShaderMaterial> tail = [] {
    auto m = std::make_shared<eng::ShaderMaterial>("shaders/tail");
    m->name = "mouse_tail";
    m->render_priority = AFTER_SILHOUETTES;
    return m;
  }();
  return tail;
}

const std::shared_ptr<eng::ShaderMaterial>& mouse_silhouette_material() {
  static const std::shared_ptr<eng::ShaderMaterial> sil = [] {
    auto m = std::make_shared<eng::ShaderMaterial>("shaders/silhouette");
    m->name = "mouse_silhouette";
    // Blended over what hides the mouse, drawn only there; tested a quarter unit nearer the
    // camera, so the mouse's own gear and the stars over it do not count as hiding it.
    m->blend = eng::BlendMode::ALPHA;
    m->only_where_hidden = true;
    m->depth_write = false;
    m->depth_nudge = SILHOUETTE_NUDGE;
    return m;
  }();
  return sil;
}

void mouse_set_part_material(eng::Node3D* part, const std::shared_ptr<eng::Material>& m) {
  for_part_meshes(part, [&](eng::MeshInstance& mi) { mi.material_override = m; });
}

void mouse_set_part_extra_pass(eng::Node3D* part, const std::shared_ptr<eng::Material>& m) {
  for_part_meshes(part, [&](eng::MeshInstance& mi) { mi.extra_pass = m; });
}

}  // namespace game
