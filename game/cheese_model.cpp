/*
 * Loads the cheese model, gives every mesh surface a new cheese shader material in its rind or
 * inner variant, and hangs the model under the given parent. The materials are also appended to
 * the caller's list, through which their parameters can be set later.
 */
#include "game/cheese_model.h"

#include "engine/gfx/glb.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_instance.h"

namespace game {
namespace {

bool is_rind(const eng::Surface& s) {
  // Either name may mark the rind; the match is case-sensitive and finds the word anywhere in the
  // name.
  if (s.material && s.material->name.find("rind") != std::string::npos) return true;
  return s.material_name.find("rind") != std::string::npos;
}

std::shared_ptr<eng::ShaderMaterial> cheese_material(bool rind) {
  auto m = std::make_shared<eng::ShaderMaterial>("shaders/cheese");
  m->name = rind ? "cheese_rind" : "cheese_inner";
  m->set_param("base_color", rind ? CHEESE_RIND_COLOR : CHEESE_INNER_COLOR);
  // Inner surfaces leave "rind" at the shader's default, which marks them as not rind.
  if (rind) m->set_param("rind", 1.0);
  m->set_param("gloss", rind ? 0.8 : 0.45);
  m->set_param("inner_color", CHEESE_HOLLOW_COLOR);
  return m;
}

void dress(eng::Node* n, std::vector<std::shared_ptr<eng::ShaderMaterial>>& mats) {
  if (auto* mi = dynamic_cast<eng::MeshInstance*>(n); mi && mi->mesh()) {
    for (size_t i = 0; i < mi->surface_count(); ++i) {
      // Surfaces do not share materials, so a later parameter change has to go to every entry in
      // mats.
      auto m = cheese_material(is_rind(mi->mesh()->surfaces[i]));
      mi->set_surface_material(i, m);
      mats.push_back(m);
    }
  }
  // Nodes without a mesh are still descended into, so meshes nested below them are dressed too.
  for (size_t i = 0; i < n->child_count(); ++i) dress(n->child(i), mats);
}

}  // namespace

eng::Node3D* add_cheese_model(eng::Node3D* parent, const std::string& path,
                              std::vector<std::shared_ptr<eng::ShaderMaterial>>& mats) {
  std::unique_ptr<eng::Node3D> model = eng::load_glb(path);
  // A failed load leaves both the parent and mats untouched.
  if (!model) return nullptr;
  dress(model.get(), mats);
  // Taken before the move, which hands ownership to the parent and empties the unique_ptr.
  auto* root = model.get();
  parent->add_child(std::move(model));
  return root;
}

}  // namespace game
