/*
 * Loads models into the scene and changes the shadows or colours of their named parts. Both
 * changes take two walks: one finds the nodes with the name, the other visits the meshes at and
 * below each. A name that matches nothing changes nothing and reports nothing.
 */
#include "game/world_dressing.h"

#include <functional>

#include "engine/gfx/glb.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_instance.h"

namespace game {
namespace {

void for_each_mesh(eng::Node* n, const std::function<void(eng::MeshInstance&)>& fn) {
  if (auto* mi = dynamic_cast<eng::MeshInstance*>(n)) fn(*mi);
  for (size_t i = 0; i < n->child_count(); ++i) for_each_mesh(n->child(i), fn);
}

// Every node called part, at any depth; a part found is not searched further.
void for_each_part(eng::Node* n, const std::string& part,
                   const std::function<void(eng::Node&)>& fn) {
  // Stopping here keeps a like-named node further down from having its meshes visited twice, which
  // would multiply a tint in twice.
  if (n->name() == part) {
    fn(*n);
    return;
  }
  for (size_t i = 0; i < n->child_count(); ++i) for_each_part(n->child(i), part, fn);
}

}  // namespace

eng::Node3D* add_model(eng::Node3D* parent, const std::string& name) {
  std::unique_ptr<eng::Node3D> model = eng::load_glb("assets/models/" + name + ".glb");
  if (!model) model = std::make_unique<eng::Node3D>(name);
  eng::Node3D* raw = model.get();
  parent->add_child(std::move(model));
  return raw;
}

void set_part_shadows(eng::Node* root, const std::string& part, bool cast) {
  for_each_part(root, part, [&](eng::Node& p) {
    for_each_mesh(&p, [&](eng::MeshInstance& mi) { mi.cast_shadow = cast; });
  });
}

void tint_part(eng::Node* root, const std::string& part, eng::Color tint) {
  for_each_part(root, part, [&](eng::Node& p) {
    for_each_mesh(&p, [&](eng::MeshInstance& mi) {
      for (size_t i = 0; i < mi.surface_count(); ++i) {
        auto standard = std::dynamic_pointer_cast<eng::StandardMaterial>(mi.active_material(i));
        if (!standard) continue;  // shader materials keep their own colours
        auto copy = standard->copy_standard();
        // Tinting again builds on the earlier result: red 0.5 with a tint of 0.82 becomes 0.41,
        // and a second call makes it 0.336.
        copy->albedo = {copy->albedo.r * tint.r, copy->albedo.g * tint.g, copy->albedo.b * tint.b,
                        copy->albedo.a};
        mi.set_surface_material(i, copy);
      }
    });
  });
}

}  // namespace game
