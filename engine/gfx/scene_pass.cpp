// The scene pass into the HDR target, and drawing a list of items (shared with the shadow map).
#include <cstring>

#include "engine/gfx/environment.h"
#include "engine/gfx/gpu_resources.h"
#include "engine/gfx/label_batch.h"
#include "engine/gfx/material.h"
#include "engine/gfx/passes.h"
#include "engine/gfx/shader_cache.h"
#include "engine/gfx/texture.h"

namespace eng {

namespace {

// Sets blending, culling and depth state together, so that a draw does not depend on what the
// material before it left on. Only the colour passes come here; for shadows, shadow_pass and
// draw_items choose this state.
void apply_state(const Material& m) {
  if (m.blend == BlendMode::OPAQUE) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    // Both modes weigh the colour by its alpha, but ADD keeps all that is behind: 0.8 at alpha 0.5
    // over 0.3 gives 0.7, where the other mode gives 0.55. ADD also leaves the target's alpha as
    // it was.
    if (m.blend == BlendMode::ADD)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
  if (m.double_sided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(m.cull_front ? GL_FRONT : GL_BACK);
  }
  // GL_ALWAYS is used instead of disabling the test, because GL writes no depth while the test is
  // off. GL_GREATER passes only behind depth already in the buffer, so whatever hides such an item
  // must be drawn before it.
  glDepthFunc(!m.depth_test ? GL_ALWAYS : (m.only_where_hidden ? GL_GREATER : GL_LEQUAL));
  glDepthMask(m.depth_write && !m.transparent() && !m.only_where_hidden ? GL_TRUE : GL_FALSE);
}

// Uses the standard program with the material's features and sets its uniforms.
GlProgram& bind_standard(ShaderCache& shaders, const StandardMaterial& st) {
  GLuint tex = st.albedo_texture ? upload_texture(*st.albedo_texture) : 0;
  unsigned features = 0;
  if (st.vertex_color) features |= VERTEX_COLOR;
  if (tex) features |= TEXTURED;
  if (st.unshaded) features |= UNSHADED;
  if (st.depth_nudge > 0) features |= DEPTH_NUDGE;
  GlProgram& p = shaders.standard(features);
  p.use();
  Color a = st.albedo.to_linear();
  glUniform4f(p.location("u_albedo"), float(a.r), float(a.g), float(a.b), float(a.a));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  glUniform1i(p.location("u_albedo_texture"), 0);
  glUniform4f(p.location("u_pbr"), float(st.roughness), float(st.specular), float(st.metallic), 0);
  glUniform4f(p.location("u_rim"), float(st.rim), float(st.rim_tint), 0, 0);
  Color e = st.emission.to_linear();
  double en = st.emission_energy;
  glUniform3f(p.location("u_emission"), float(e.r * en), float(e.g * en), float(e.b * en));
  return p;
}

void bind_material(ShaderCache& shaders, Material* m, GpuProgram* prog, bool shadow_pass,
                   const Mat4* light_vp) {
  // Casters without a game shader share one depth program that is given only the light's matrix.
  // Past this return the material is dereferenced, so it must not be null there.
  if (shadow_pass && !prog) {
    shaders.shadow.use();
    glUniformMatrix4fv(shaders.shadow.location("u_light_view_proj"), 1, GL_FALSE,
                       light_vp->m.data());
    return;
  }
  GlProgram* p = nullptr;
  if (auto* sh = dynamic_cast<ShaderMaterial*>(m)) {
    // The depth version is only read here, not built: ShaderCache::depth_program must have made it
    // earlier, or the item falls to magenta.
    p = !prog || prog->failed ? nullptr
        : shadow_pass         ? prog->depth.get()
                              : shaders.lit(*prog, m->depth_nudge > 0);
    if (!p) {
      p = &shaders.magenta();
      p->use();
    } else {
      p->use();
      set_shader_params(*p, *prog, *sh, true);
    }
  } else if (auto* st = dynamic_cast<StandardMaterial*>(m)) {
    p = &bind_standard(shaders, *st);
  } else {
    p = &shaders.magenta();
    p->use();
  }
  // Materials share programs and a uniform keeps its last value, so both are sent even when they
  // are zero.
  glUniform1f(p->location("u_grow"), float(m->grow));
  glUniform1f(p->location("u_depth_nudge"), float(m->depth_nudge));
  if (!shadow_pass) apply_state(*m);
}

void draw_sky(FrameState& f) {
  GlProgram& sky = f.shaders->sky;
  sky.use();
  Mat4 inv = f.view_proj.inverse();
  glUniformMatrix4fv(sky.location("u_inv_view_proj"), 1, GL_FALSE, inv.m.data());
  // With the test off GL writes no depth either, so the sky leaves the cleared depth untouched for
  // the items drawn after it.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  f.fullscreen();
  glEnable(GL_DEPTH_TEST);
}

// Leaves out what a measuring run asked to (see RenderSkip).
bool skipped(const FrameState& f, const DrawItem& it, bool shadow_pass) {
  if (!f.skip || shadow_pass) return false;
  // Labels are decided before the material is looked at, and silhouettes before effects, so that a
  // transparent silhouette follows SKIP_SILHOUETTES alone.
  if (it.label) return f.skip & SKIP_LABELS;
  if (!it.material) return false;
  if (it.material->only_where_hidden) return f.skip & SKIP_SILHOUETTES;
  return (f.skip & SKIP_EFFECTS) && it.material->transparent();
}

}  // namespace

void draw_items(FrameState& f, std::vector<DrawItem>& items, bool shadow_pass,
                const Mat4* light_vp) {
  // One upload of every placement of the pass, then one call per run of equal mesh + material.
  f.instance_data.resize(items.size() * 16);
  // Labels and skipped items get their 16 floats too, so that an index in the list is also the
  // index in the buffer: item 3 starts at float 48.
  for (size_t i = 0; i < items.size(); ++i)
    std::memcpy(&f.instance_data[i * 16], items[i].model.m.data(), 64);
  glBindBuffer(GL_ARRAY_BUFFER, f.instance_buffer);
  glBufferData(GL_ARRAY_BUFFER, f.instance_data.size() * 4, f.instance_data.data(), GL_STREAM_DRAW);
  RenderStats& stats = f.stats;
  Material* bound = nullptr;
  GpuProgram* bound_prog = nullptr;
  bool any_bound = false;
  size_t i = 0;
  while (i < items.size()) {
    DrawItem& it = items[i];
    if (skipped(f, it, shadow_pass)) {
      ++i;
      continue;
    }
    if (it.label) {
      f.labels->draw(*it.label, f.view_proj, f.shaders->label, stats);
      // The label is drawn with another program, so the next item must bind again even if its
      // material was the last one bound.
      any_bound = false;
      ++i;
      continue;
    }
    // Only neighbours join, so the list's order is kept and its sorting decides the number of
    // calls: A A B A gives three, of 2, 1 and 1 instances. A run shares one material and holds no
    // label, so the skip test on its first item holds for the rest.
    size_t j = i + 1;
    while (j < items.size() && !items[j].label && items[j].part == it.part &&
           items[j].material == it.material && items[j].program == it.program &&
           items[j].cast_culled == it.cast_culled)
      ++j;
    if (!any_bound || bound != it.material || bound_prog != it.program) {
      bind_material(*f.shaders, it.material, it.program, shadow_pass, light_vp);
      bound = it.material;
      bound_prog = it.program;
      any_bound = true;
    }
    if (shadow_pass) {
      // Closed casters leave only their faces turned from the sun in the map: the lit surface
      // then never meets its own depth (no acne), and a coarse proxy shades nothing it covers.
      // Both-faced casters keep the larger slope offset their lit faces need.
      if (it.cast_culled) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glPolygonOffset(SHADOW_OFFSET_CULLED[0], SHADOW_OFFSET_CULLED[1]);
      } else {
        glDisable(GL_CULL_FACE);
        glPolygonOffset(SHADOW_OFFSET_TWO_SIDED[0], SHADOW_OFFSET_TWO_SIDED[1]);
      }
    }
    glBindVertexArray(it.part->vao);
    bind_instances(f.instance_buffer, i);
    GLsizei count = GLsizei(j - i);
    glDrawElementsInstanced(GL_TRIANGLES, it.part->count, GL_UNSIGNED_INT, nullptr, count);
    ++stats.draw_calls;
    if (shadow_pass) ++stats.shadow_draw_calls;
    if (count > 1) ++stats.instanced_batches;
    if (shadow_pass) {
      stats.shadow_triangles += int(count) * it.part->count / 3;
    } else {
      stats.objects += int(count);
      stats.triangles += int(count) * it.part->count / 3;
    }
    i = j;
  }
  glBindVertexArray(0);
}

void scene_pass(FrameState& f, RenderList& list, const EnvironmentSettings& env) {
  f.bind_target(f.targets->scene.fbo);
  GLenum buf = GL_COLOR_ATTACHMENT0;
  glDrawBuffers(1, &buf);
  glViewport(0, 0, f.scene_w, f.scene_h);
  Color bg = env.background_color.to_linear();
  glClearColor(float(bg.r), float(bg.g), float(bg.b), 1);
  // glClear obeys the depth mask, which a material drawn earlier may have left off.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (env.background == Background::SKY) draw_sky(f);
  f.stats.ms_sky = f.lap();
  glEnable(GL_DEPTH_TEST);
  draw_items(f, list.opaque, false, nullptr);
  f.stats.ms_opaque = f.lap();
  // Transparent items come last: they blend over the finished colour and test against the opaque
  // items' depth without writing their own.
  draw_items(f, list.transparent, false, nullptr);
  f.stats.ms_transparent = f.lap();
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace eng
