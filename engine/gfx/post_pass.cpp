// After the scene: glow at reduced resolution, the final pass into the window (or, for a scene
// drawn smaller, at the scene's size and then scaled up), and the overlays drawn as passes of
// their own.
#include <algorithm>

#include "engine/gfx/environment.h"
#include "engine/gfx/material.h"
#include "engine/gfx/overlay.h"
#include "engine/gfx/passes.h"
#include "engine/gfx/shader_cache.h"

namespace eng {

void RenderTargets::release() {
  scene.release();
  resolved.release();
  finished.release();
  shadow.release();
  shadow_still.release();
  still_key = 0;
  for (auto& t : glow_down) t.release();
  for (auto& t : glow_up) t.release();
}

namespace {

// Downsample chain from quarter resolution (glow is soft; full-size passes are what costs), the
// first level keeping only what is above the threshold; then back up, each level adding the
// blurred coarser one. As many levels as the quality asks (each pass has a fixed cost under
// software GL, however small its target). False when a level's target could not be made.
bool glow_chain(FrameState& f, GLuint scene_tex, const EnvironmentSettings& env) {
  RenderTargets& t = *f.targets;
  GLuint source = scene_tex;
  int sw = f.scene_w, sh = f.scene_h;
  const int levels = std::clamp(f.quality.glow_levels, 2, GLOW_LEVELS);
  for (int l = 0; l < levels; ++l) {
    // The first level thresholds the scene; the others only filter.
    GlProgram& down = l == 0 ? f.shaders->glow_threshold : f.shaders->glow_down;
    if (l <= 1) {
      down.use();
      glUniform1i(down.location("u_source"), 0);
    }
    int step = l == 0 ? f.quality.glow_first_step : 2;
    int w = std::max(1, sw / step), h = std::max(1, sh / step);
    if (!t.glow_down[l].ensure(w, h, 1, false)) return false;
    f.bind_target(t.glow_down[l].fbo);
    glViewport(0, 0, w, h);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    // Taps 1.5 source pixels out cover the 4 × 4 pixels of a first step of 4.
    float reach = l == 0 ? (step - 1) * 0.5f : 1.0f;
    glUniform2f(down.location("u_texel"), reach / sw, reach / sh);
    if (l == 0)
      glUniform4f(down.location("u_threshold"), float(env.glow_hdr_threshold),
                  float(env.glow_bloom), 0, 0);
    f.fullscreen();
    source = t.glow_down[l].color;
    sw = w, sh = h;
  }
  // The last step up (to the first level) is the final pass's: it adds the first level to the
  // coarser sum it scales up, which saves a pass and the target switch software GL waits on. The
  // step before blurs its fine level as that last step would have. At four levels the coarsest
  // joins that step too, spread as the step up it skips would have spread it: a pass less again.
  if (levels < 3) return true;
  bool wide = levels == 4;
  GlProgram& up = wide ? f.shaders->glow_up_wide : f.shaders->glow_up_last;
  const ColorTarget& fine = t.glow_down[1];
  const ColorTarget& coarse = t.glow_down[2];
  if (!t.glow_up[1].ensure(fine.w, fine.h, 1, false)) return false;
  up.use();
  glUniform1i(up.location("u_coarse"), 0);
  glUniform1i(up.location("u_fine"), 1);
  f.bind_target(t.glow_up[1].fbo);
  glViewport(0, 0, fine.w, fine.h);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, coarse.color);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, fine.color);
  glUniform2f(up.location("u_texel"), 1.0f / coarse.w, 1.0f / coarse.h);
  glUniform2f(up.location("u_fine_texel"), 1.0f / fine.w, 1.0f / fine.h);
  if (wide) {
    const ColorTarget& coarser = t.glow_down[3];
    glUniform1i(up.location("u_coarser"), 2);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, coarser.color);
    glUniform2f(up.location("u_coarser_texel"), 1.0f / coarser.w, 1.0f / coarser.h);
  }
  f.fullscreen();
  glActiveTexture(GL_TEXTURE0);
  return true;
}

// The finished image to the window: bilinear, sharpened as the quality asks (a plain filtered
// copy should the pass not build).
void scale_up(FrameState& f, const ColorTarget& image) {
  GlProgram* p = f.shaders->scale_up(f.quality.sharpen > 0);
  f.bind_target(0);
  glViewport(0, 0, f.fb_w, f.fb_h);
  if (!p) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, image.fbo);
    glBlitFramebuffer(0, 0, image.w, image.h, 0, 0, f.fb_w, f.fb_h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    ++f.stats.target_switches;
    return;
  }
  p->use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, image.color);
  glUniform1i(p->location("u_image"), 0);
  glUniform4f(p->location("u_scale_up"), float(image.w), float(image.h),
              float(std::clamp(f.quality.sharpen, 0.0, 2.0)), 0);
  f.fullscreen();
  f.stats.ms_scale_up = f.lap();
}

}  // namespace

void post_pass(FrameState& f, std::vector<FullscreenOverlay*>& overlays,
               const EnvironmentSettings& env) {
  RenderTargets& t = *f.targets;
  // The scene as a texture: resolved first when multisampled.
  GLuint scene_tex = t.scene.color;
  if (t.scene.samples > 1 && t.resolved.ensure(f.scene_w, f.scene_h, 1, false)) {
    int w = f.scene_w, h = f.scene_h;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.scene.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.resolved.fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ++f.stats.target_switches;
    f.bound_target = ~0u;
    scene_tex = t.resolved.color;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);

  bool glow = env.glow && env.glow_intensity > 0 && glow_chain(f, scene_tex, env);
  f.stats.ms_glow = f.lap();

  // A scene drawn smaller than the window is finished at its own size into an 8-bit image, so
  // the costly taps run on its pixels only, then scaled up to the window in one cheap pass.
  const bool scaled = f.scene_w < f.fb_w || f.scene_h < f.fb_h;
  const bool finish_small = scaled && t.finished.ensure(f.scene_w, f.scene_h, 1, false, GL_RGBA8);
  f.bind_target(finish_small ? t.finished.fbo : 0);
  if (finish_small)
    glViewport(0, 0, f.scene_w, f.scene_h);
  else
    glViewport(0, 0, f.fb_w, f.fb_h);
  FinalFeatures features;
  features.agx = env.tonemap == ToneMap::AGX;
  features.glow = !glow                                     ? -1
                  : env.glow_blend == GlowBlend::SOFT_LIGHT ? 0
                  : env.glow_blend == GlowBlend::ADD        ? 1
                                                            : 2;
  // Edges are smoothed here when the scene was not multisampled (and the quality asks for it).
  features.smooth_edges = t.scene.samples <= 1 && f.quality.smooth_edges;
  std::vector<FullscreenOverlay*> folded;
  GlProgram* final_program = f.shaders->final_program(features, overlays, folded);
  if (!final_program) return;
  GlProgram& fp = *final_program;
  const int levels = std::clamp(f.quality.glow_levels, 2, GLOW_LEVELS);
  fp.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_tex);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glow ? t.glow_down[0].color : scene_tex);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, !glow        ? scene_tex
                               : levels > 2 ? t.glow_up[1].color
                                            : t.glow_down[1].color);
  glUniform1i(fp.location("u_scene"), 0);
  glUniform1i(fp.location("u_glow"), 1);
  glUniform1i(fp.location("u_glow_coarse"), 2);
  // The chain sums its levels; divide so the intensity means the same at any depth.
  float intensity = glow ? float(env.glow_intensity / (levels - 1) * 2.0) : 0.f;
  glUniform4f(fp.location("u_tone"), float(env.exposure), 0, intensity, 0);
  glUniform4f(fp.location("u_grade"), float(env.saturation), float(env.contrast),
              float(env.brightness), 0);
  glUniform4f(fp.location("u_scene_texel"), 1.0f / f.scene_w, 1.0f / f.scene_h, 0, 0);
  glUniform2f(fp.location("SCREEN_SIZE"), float(f.logical.x), float(f.logical.y));
  glUniform1f(fp.location("TIME"), float(f.time));
  for (FullscreenOverlay* o : folded)
    set_shader_params(fp, *f.shaders->overlay_program(*o->material), *o->material, false);
  f.fullscreen();
  f.stats.ms_final = f.lap();
  if (finish_small) scale_up(f, t.finished);
  // What could not be folded draws as passes of its own.
  std::vector<FullscreenOverlay*> rest;
  for (FullscreenOverlay* o : overlays)
    if (std::find(folded.begin(), folded.end(), o) == folded.end()) rest.push_back(o);
  overlays = rest;
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

void overlay_pass(FrameState& f, const std::vector<FullscreenOverlay*>& overlays) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (FullscreenOverlay* o : overlays) {
    GpuProgram* gp = f.shaders->overlay_program(*o->material);
    if (gp->failed) continue;
    GlProgram& p = *gp->main;
    p.use();
    glUniform2f(p.location("SCREEN_SIZE"), float(f.logical.x), float(f.logical.y));
    glUniform1f(p.location("TIME"), float(f.time));
    set_shader_params(p, *gp, *o->material, false);
    f.fullscreen();
  }
  glDisable(GL_BLEND);
}

}  // namespace eng
