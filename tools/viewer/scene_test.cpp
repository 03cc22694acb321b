// The renderer's test scene: lit spheres and boxes on a plane, an emissive ring, a 3D label and a
// translucent quad, under the viewer's default light.
#include "engine/app/app.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/label3d.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_instance.h"
#include "tools/viewer/viewer_scene.h"

namespace {

using eng::Color;
using eng::Mesh;
using eng::MeshInstance;
using eng::StandardMaterial;
using eng::Vec3;

MeshInstance* add_mesh(eng::Node3D* parent, const char* name, std::shared_ptr<Mesh> mesh,
                       std::shared_ptr<eng::Material> mat, Vec3 pos) {
  auto* mi = parent->add<MeshInstance>(name, std::move(mesh));
  mi->material_override = std::move(mat);
  mi->set_position(pos);
  return mi;
}

void build(viewer::ViewerContext& ctx) {
  eng::Node3D* root = ctx.root;
  auto floor = StandardMaterial::lit({0.93, 0.9, 0.88}, 0.9);
  add_mesh(root, "floor", Mesh::plane({12, 12}), floor, {0, 0, 0});

  auto sphere = Mesh::sphere(0.5, 48, 24);
  const Color colours[3] = {{0.85, 0.3, 0.2}, {0.95, 0.75, 0.3}, {0.35, 0.55, 0.85}};
  const double rough[3] = {0.25, 0.5, 0.8};
  for (int i = 0; i < 3; ++i) {
    auto m = StandardMaterial::lit(colours[i], rough[i]);
    m->rim = 0.5;
    m->rim_tint = 0.4;
    add_mesh(root, "sphere", sphere, m, {-1.6 + 1.6 * i, 0.5, 0.6});
  }
  auto box = Mesh::box({0.8, 0.8, 0.8});
  auto wood = StandardMaterial::lit({0.6, 0.4, 0.25}, 0.7);
  add_mesh(root, "box", box, wood, {-1.2, 0.4, -1.2})->set_yaw(0.5);
  add_mesh(root, "box", box, wood, {1.3, 0.4, -1.0})->set_yaw(-0.3);

  // The emissive ring: bright enough to cross the glow threshold.
  auto glow = StandardMaterial::lit({1.0, 0.8, 0.3}, 0.4);
  glow->emission = {1.0, 0.65, 0.2};
  glow->emission_energy = 3.0;
  auto* ring = add_mesh(root, "ring", Mesh::torus(0.35, 0.5, 48, 16), glow, {0.1, 0.6, -1.5});
  ring->set_pitch(1.2);

  // A translucent pane in front of the right sphere.
  auto glass = StandardMaterial::fade({0.4, 0.8, 1.0, 0.45});
  add_mesh(root, "pane", Mesh::quad({1.2, 1.0}), glass, {1.9, 0.55, 1.5})->set_yaw(-0.4);

  auto* label = root->add<eng::Label3D>("label", "TARVOLINE");
  label->font_size = 96;
  label->outline_size = 18;
  label->outline_modulate = {0.3, 0.15, 0.4};
  label->pixel_size = 0.006;
  label->depth_test = false;
  label->render_priority = 10;
  label->outline_render_priority = 9;
  label->set_position({0, 1.7, -0.2});

  ctx.orbit_target = {0, 0.5, 0};
  ctx.orbit_distance = 7;
  ctx.orbit_pitch_deg = 28;
}

eng::Task script(viewer::ViewerContext& ctx) {
  ctx.camera->look_at_from({0.5, 3.2, 6.2}, {0, 0.5, 0});
  co_await eng::wait_frames(2);
  ctx.shot("front");
  ctx.camera->look_at_from({-5.0, 2.4, 3.0}, {0, 0.5, 0});
  co_await eng::wait_frames(1);
  ctx.shot("side");
  ctx.camera->look_at_from({0.01, 9, 0.5}, {0, 0, 0});
  co_await eng::wait_frames(1);
  ctx.shot("top");
}

}  // namespace

VIEWER_SCENE("test", build, script);
