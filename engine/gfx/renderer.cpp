/*
 * Runs one frame from scene tree to window: it gathers a render list, fills the frame state,
 * builds the draw items, then runs the shadow, scene, post and overlay passes over them. init has
 * to succeed first; until then render only zeroes the statistics, and the read-back methods return
 * false. The passes share one FrameState that lives as long as the renderer, while the render list
 * is rebuilt for each frame. The read-back methods rely on the size and the flag the last render
 * left behind.
 */
#include "engine/gfx/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/environment.h"
#include "engine/gfx/label_batch.h"
#include "engine/gfx/light.h"
#include "engine/gfx/passes.h"
#include "engine/gfx/png.h"
#include "engine/gfx/shader_cache.h"
#include "engine/gl/gl_context.h"

namespace eng {

// The frame state points at the shaders, targets and labels beside it (set in init), so an Impl
// must not be copied or moved once initialised.
struct Renderer::Impl {
  bool ready = false;
  uint64_t generation = 0;
  ShaderCache shaders;
  RenderTargets targets;
  LabelBatch labels;
  FrameState frame;
  QualityController quality;
  int last_w = 0, last_h = 0;
  bool scene_drawn = false;
  std::vector<MeshDraw> mesh_draws;  // of the last frame
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
  // Without a successful init there are no buffers to delete, so this body makes no GL calls;
  // otherwise the context must still be current here.
  if (!impl_->ready) return;
  // Resources made on this context die with it; stale copies are recognised by generation.
  impl_->labels.release();
  impl_->targets.release();
  glDeleteBuffers(1, &impl_->frame.frame_ubo);
  glDeleteBuffers(1, &impl_->frame.instance_buffer);
  glDeleteVertexArrays(1, &impl_->frame.empty_vao);
  impl_->shaders.release();
  impl_.reset();
  set_gl_generation(0);
}

bool Renderer::init() {
  Impl& r = *impl_;
  if (r.ready) return true;
  // Versions come as major times ten plus minor: GLES 3.0 gives 30 and passes, desktop 3.2 gives
  // 32 and is refused below.
  if (epoxy_gl_version() < 33 && !epoxy_is_desktop_gl()) {
    // GLES 3.0 is enough; desktop GL needs 3.3.
    if (epoxy_gl_version() < 30) {
      log_error("renderer", "OpenGL 3.3 or GLES 3.0 needed, found %d", epoxy_gl_version());
      return false;
    }
  } else if (epoxy_is_desktop_gl() && epoxy_gl_version() < 33) {
    log_error("renderer", "OpenGL 3.3 needed, found %d", epoxy_gl_version());
    return false;
  }
  r.generation = next_gl_generation();
  set_gl_generation(r.generation);
  std::string log;
  if (!r.shaders.init(current_glsl_dialect(), r.generation, log)) {
    log_error("renderer", "engine shaders failed to build: %s", log.c_str());
    return false;
  }
  FrameState& f = r.frame;
  f.shaders = &r.shaders;
  f.targets = &r.targets;
  f.labels = &r.labels;
  glGenBuffers(1, &f.frame_ubo);
  glBindBuffer(GL_UNIFORM_BUFFER, f.frame_ubo);
  // Only reserves the storage; render fills it once per frame.
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, f.frame_ubo);
  glGenBuffers(1, &f.instance_buffer);
  glGenVertexArrays(1, &f.empty_vao);
  // Set last, so that a failed init leaves render and the destructor on their early exits.
  r.ready = true;
  return true;
}

bool Renderer::ready() const {
  return impl_->ready;
}
const RenderStats& Renderer::stats() const {
  return impl_->frame.stats;
}

const std::vector<MeshDraw>& Renderer::mesh_draws() const {
  return impl_->mesh_draws;
}
void Renderer::set_msaa(int samples) {
  impl_->frame.msaa = std::clamp(samples, 1, 8);
}
void Renderer::set_shadow_map_size(int size) {
  impl_->frame.shadow_size = std::clamp(size, 256, 8192);
}
void Renderer::set_timing(bool on) {
  impl_->frame.timing = on;
}
void Renderer::set_skip(unsigned mask) {
  impl_->frame.skip = mask;
}
QualityController& Renderer::quality() {
  return impl_->quality;
}

Camera* Renderer::find_camera(Node& root) {
  return eng::find_camera(root);
}

void Renderer::render(Node& root, const Viewport& vp, double time) {
  Impl& r = *impl_;
  FrameState& f = r.frame;
  f.stats = {};
  if (!r.ready) return;
  // Other code may have bound any framebuffer between frames.
  f.bound_target = ~0u;
  // At least one pixel, even for a window of no size. For example 1280 logical units at a content
  // scale of 1.5 give 1920 pixels, and a render scale of 0.75 then makes the scene 1440 wide.
  f.fb_w = std::max(1, int(std::lround(vp.width * vp.content_scale)));
  f.fb_h = std::max(1, int(std::lround(vp.height * vp.content_scale)));
  f.logical = {vp.width, vp.height};
  r.last_w = f.fb_w, r.last_h = f.fb_h;
  f.time = time;
  f.quality = r.quality.settings();
  f.scene_w = std::max(1, int(std::lround(f.fb_w * f.quality.render_scale)));
  f.scene_h = std::max(1, int(std::lround(f.fb_h * f.quality.render_scale)));
  // Cleared up front so that leaving early, without a camera or a scene target, makes
  // read_scene_hdr return false instead of handing out an older frame.
  r.scene_drawn = false;

  RenderList list;
  list.gather(root);
  static const Environment fallback;
  const EnvironmentSettings& env =
      list.environment ? list.environment->settings : fallback.settings;
  Camera* cam = find_camera(root);
  // With no camera the window still gets the background colour and the overlays, and read_pixels
  // works on the result.
  if (!cam) {
    Color bg = env.background_color;
    f.bind_target(0);
    glViewport(0, 0, f.fb_w, f.fb_h);
    glClearColor(float(bg.r), float(bg.g), float(bg.b), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    overlay_pass(f, list.overlays);
    return;
  }
  cam->set_viewport_size(f.logical);
  // Must come before the code below, which reads the light counts and the camera's position and
  // direction from the frame state.
  setup_frame(f, list, *cam, env);
  r.labels.begin_frame(*cam);
  // Lit programs take the sun's shadow as the quality has it (none without a shadow map), and
  // as many lights as the frame block holds.
  bool sun_shadows = !list.dir_lights.empty() && list.dir_lights[0]->shadow;
  LitVariant lit;
  lit.shadow_taps = !sun_shadows ? 0 : f.quality.shadow_taps;
  lit.dir_lights = int(f.frame.counts[0]);
  lit.point_lights = int(f.frame.counts[1]);
  lit.lite = f.quality.lite_lighting;
  // Has to precede build_items, which asks the shader cache for the programs of shader materials.
  r.shaders.set_lit_variant(lit);
  LodView lod;
  lod.camera_pos = f.camera_pos;
  lod.camera_forward = f.camera_forward;
  Mat4 proj = cam->projection_matrix();
  lod.perspective = proj.m[11] != 0;  // w takes -z
  // Half the scene's height times the projection's vertical scale. With a 90 degree vertical view
  // that scale is 1, so in a scene 810 pixels high one unit at distance one covers 405. Taking the
  // scene's height, not the window's, makes a lower render scale choose coarser levels too.
  lod.focal_px = proj.m[5] * f.scene_h * 0.5;
  lod.pixels_per_triangle = f.quality.pixels_per_triangle;
  lod.screen_area = double(f.scene_w) * f.scene_h;
  list.build_items(r.shaders, r.labels, f.instance_buffer, lod);
  r.mesh_draws.swap(list.mesh_draws);
  // The result is dropped: this lap keeps the time spent building items out of the shadow stage.
  f.lap();
  bool shadows = shadow_pass(f, list);
  double ms_shadow = f.lap() + f.stats.ms_shadow + f.stats.ms_shadow_copy;
  // The sun may ask for shadows and the pass still deliver no map. The count and the variant are
  // then corrected before the block is uploaded, as later changes to it would not reach this
  // frame's shaders.
  if (!shadows) {
    f.frame.counts[2] = 0;
    lit.shadow_taps = 0;
    r.shaders.set_lit_variant(lit);
  }
  glBindBuffer(GL_UNIFORM_BUFFER, f.frame_ubo);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &f.frame);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, f.frame_ubo);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? r.targets.shadow.texture : 0);
  glActiveTexture(GL_TEXTURE0);

  if (!r.targets.scene.ensure(f.scene_w, f.scene_h, f.msaa, true)) return;
  scene_pass(f, list, env);
  r.scene_drawn = true;
  double ms_scene = f.lap() + f.stats.ms_sky + f.stats.ms_opaque + f.stats.ms_transparent;

  post_pass(f, list.overlays, env);
  double ms_post = f.lap() + f.stats.ms_glow + f.stats.ms_final + f.stats.ms_scale_up;
  overlay_pass(f, list.overlays);
  f.bind_target(0);
  double ms_overlay = f.lap();
  // Stored only now because ms_shadow held the pass's own share, which the sum above had to read
  // first.
  f.stats.ms_shadow = ms_shadow, f.stats.ms_scene = ms_scene;
  f.stats.ms_post = ms_post, f.stats.ms_overlay = ms_overlay;
}

// Reads framebuffer 0, so call it after render and before the buffers are swapped; a swap leaves
// the back buffer's contents undefined.
bool Renderer::read_pixels(int& width, int& height, std::vector<uint8_t>& rgba) const {
  if (!impl_->ready || impl_->last_w <= 0) return false;
  width = impl_->last_w, height = impl_->last_h;
  std::vector<uint8_t> raw(size_t(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL rows run bottom to top.
  rgba.resize(raw.size());
  size_t row = size_t(width) * 4;
  // With a height of 3, output row 0 comes from GL row 2 and row 2 from row 0.
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
  // Whatever alpha the passes left in the window is overwritten, so that the image is opaque.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

bool Renderer::read_scene_hdr(int& width, int& height, std::vector<float>& rgba) const {
  const Impl& r = *impl_;
  if (!r.ready || !r.scene_drawn) return false;
  // glReadPixels cannot read a multisampled framebuffer, so the resolved copy is used then.
  const ColorTarget& scene = r.targets.scene.samples > 1 ? r.targets.resolved : r.targets.scene;
  // Framebuffer 0 is the window, which must not be read in place of a missing target.
  if (!scene.fbo) return false;
  width = scene.w, height = scene.h;
  rgba.assign(size_t(width) * height * 4, 0.0f);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return true;
}

bool Renderer::capture_png(const std::string& path) const {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  if (!read_pixels(w, h, px)) return false;
  return write_png(path, w, h, px);
}

}  // namespace eng
