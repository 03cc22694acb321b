#pragma once
// What every mouse shares for the life of the process: the loaded models and accessories, and
// the fur, tail and silhouette materials.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/node3d.h"

namespace eng {
class Material;
class StandardMaterial;
class ShaderMaterial;
}  // namespace eng

namespace game {

inline constexpr std::string_view MOUSE_MODEL_DIR = "assets/models/";

// A fresh copy of the model "assets/models/<name>.glb" (read once per process). An empty holder
// when the file cannot be loaded, so a mouse always has a model to pose.
std::unique_ptr<eng::Node3D> mouse_model_instance(std::string_view name);

// Lit, colour from the vertex colours, with a rim of light round the silhouette.
const std::shared_ptr<eng::StandardMaterial>& mouse_fur_material();
// The thin pink tail ("shaders/tail", no parameters set).
const std::shared_ptr<eng::ShaderMaterial>& mouse_tail_material();
// Drawn as an extra pass over body and head so a living mouse stays readable behind the cheese
// or the crockery ("shaders/silhouette", no parameters set).
const std::shared_ptr<eng::ShaderMaterial>& mouse_silhouette_material();

// Makes every solid surface of a model draw after the mice's silhouettes, so it hides a mouse
// without raising its silhouette: a mouse's own gear, the slipper over it. The model's
// materials are shared by all its copies (the loaded file is kept), so this is done once.
void draw_after_mouse_silhouettes(eng::Node3D& model);

// Gives a part and the meshes it is made of a material: the part itself when it is a mesh,
// and its mesh children that are not other named parts.
void mouse_set_part_material(eng::Node3D* part, const std::shared_ptr<eng::Material>& m);
// Sets or clears the extra pass on a part the same way.
void mouse_set_part_extra_pass(eng::Node3D* part, const std::shared_ptr<eng::Material>& m);

}  // namespace game
