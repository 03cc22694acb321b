// The frame block and the sun's shadow map.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/gfx/camera.h"
#include "engine/gfx/environment.h"
#include "engine/gfx/light.h"
#include "engine/gfx/passes.h"

namespace eng {

namespace {

void put(float* out, Color c, double scale = 1.0, double w = 1.0) {
  Color l = c.to_linear();
  out[0] = float(l.r * scale), out[1] = float(l.g * scale), out[2] = float(l.b * scale);
  out[3] = float(w);
}

void put(float* out, Vec3 v, double w) {
  out[0] = float(v.x), out[1] = float(v.y), out[2] = float(v.z), out[3] = float(w);
}

// What the still casters' map shows: the light's view and every still caster's mesh and place.
uint64_t still_key(const Mat4& light_vp, const std::vector<DrawItem>& casters) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the bytes
  auto mix = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(light_vp.m.data(), 64);
  for (const DrawItem& it : casters) {
    mix(&it.part, sizeof it.part);
    mix(&it.program, sizeof it.program);
    mix(it.model.m.data(), 64);
  }
  return h | 1;  // never 0, the key of no map
}

}  // namespace

void FrameState::fullscreen() {
  glBindVertexArray(empty_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.draw_calls;
}

void FrameState::bind_target(GLuint fbo) {
  if (fbo != bound_target) ++stats.target_switches;
  bound_target = fbo;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

double FrameState::lap() {
  if (!timing) return 0;
  glFinish();
  double now =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  double ms = now - lap_start;
  lap_start = now;
  return ms;
}

void setup_frame(FrameState& f, const RenderList& list, const Camera& cam,
                 const EnvironmentSettings& env) {
  FrameBlock& frame = f.frame;
  frame = {};
  f.view_proj = cam.projection_matrix() * cam.view_matrix();
  std::memcpy(frame.view_proj, f.view_proj.m.data(), 64);
  f.camera_pos = cam.world_position();
  f.camera_forward = (-cam.world_transform().basis.z).normalized();
  put(frame.camera_pos, f.camera_pos, f.time);
  put(frame.ambient, env.ambient_color, env.ambient_energy, env.reflection_energy);
  put(frame.sky_top, env.sky_top);
  put(frame.sky_horizon, env.sky_horizon);
  put(frame.ground_bottom, env.ground_bottom);
  put(frame.ground_horizon, env.ground_horizon);
  int nd = 0;
  for (auto* l : list.dir_lights) {
    if (nd == MAX_DIR_LIGHTS) break;
    put(frame.dir_dir[nd], -l->direction(), 1);
    put(frame.dir_color[nd], l->color, l->energy);
    ++nd;
  }
  int np = 0;
  for (auto* l : list.point_lights) {
    if (np == MAX_POINT_LIGHTS) break;
    put(frame.point_pos[np], l->world_position(), l->range);
    put(frame.point_color[np], l->color, l->energy, l->attenuation);
    ++np;
  }
  frame.counts[0] = float(nd);
  frame.counts[1] = float(np);
}

bool shadow_pass(FrameState& f, RenderList& list) {
  if (list.dir_lights.empty() || !list.dir_lights[0]->shadow) return false;
  DirectionalLight* sun = list.dir_lights[0];
  int size = f.shadow_size;
  if (!f.targets->shadow.ensure(size)) return false;
  // The square the map covers is centred a little ahead of the camera, snapped to whole texels
  // so that shadow edges do not crawl while the camera moves; its depth range is snapped too,
  // so that a small move leaves the light's view, and the kept map of still casters, as is.
  double cover = std::max(0.5, sun->shadow_coverage);
  double texel = cover / size;
  Vec3 centre = f.camera_pos + f.camera_forward * (cover * 0.35);
  Basis lb = Basis::looking_at(sun->direction());
  Transform light_world{lb, {}};
  Transform light_view = light_world.inverse();
  Vec3 c = light_view * centre;
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  c.z = std::floor(c.z / texel) * texel;
  double half = cover * 0.5, depth_range = cover * 3;
  Mat4 proj = Mat4::orthographic(c.x - half, c.x + half, c.y - half, c.y + half,
                                 -c.z - depth_range * 0.5, -c.z + depth_range * 0.5);
  Mat4 light_vp = proj * Mat4::from_transform(light_view);
  Mat4 bias;
  bias.m = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
  Mat4 sm = bias * light_vp;
  FrameBlock& frame = f.frame;
  std::memcpy(frame.shadow_matrix, sm.m.data(), 64);
  frame.shadow_params[0] = float(sun->shadow_normal_bias * texel * 1.5);
  frame.shadow_params[1] = float(sun->shadow_bias / depth_range);
  frame.shadow_params[2] = float((0.75 + sun->shadow_blur * 1.6) / size);
  frame.shadow_params[3] = float(clamp(sun->shadow_opacity, 0, 1));
  frame.counts[2] = 1;
  frame.counts[3] = 1.0f / size;

  RenderTargets& t = *f.targets;
  glViewport(0, 0, size, size);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  // Faces and offsets are set per run of casters (draw_items): closed meshes cast their back
  // faces, open ones and thin parts both.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);  // also lets the clears through
  // The still casters are drawn again only when the light's view or they change.
  bool remade = !t.shadow_still.fbo || t.shadow_still.size != size;
  bool still = !list.still_casters.empty() && t.shadow_still.ensure(size);
  if (remade) t.still_key = 0;  // a new map holds nothing yet
  if (still) {
    uint64_t key = still_key(light_vp, list.still_casters);
    if (key != t.still_key) {
      f.bind_target(t.shadow_still.fbo);
      glClear(GL_DEPTH_BUFFER_BIT);
      draw_items(f, list.still_casters, true, &light_vp);
      t.still_key = key;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.shadow_still.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.shadow.fbo);
    // Timed apart when measuring (what came before counts to the shadow pass).
    f.stats.ms_shadow = f.lap();
    glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    ++f.stats.target_switches;
    f.bound_target = ~0u;
    f.stats.ms_shadow_copy = f.lap();
  }
  f.bind_target(t.shadow.fbo);
  if (!still) {
    glClear(GL_DEPTH_BUFFER_BIT);
    // Without a kept map the still casters draw with the others.
    draw_items(f, list.still_casters, true, &light_vp);
  }
  draw_items(f, list.shadow_casters, true, &light_vp);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  return true;
}

}  // namespace eng
