#pragma once
// The passes of one frame, in order: the sun's shadow map, the scene (sky, opaque, transparent)
// into the HDR target, the post chain (glow, then one final pass for edge smoothing, tone
// mapping, grading, folded overlays and encoding) into the window, or at the scene's size and
// then scaled up when the scene is drawn smaller, and the overlays that could not be folded. Each
// consumes the frame's RenderList and shares one FrameState.
#include <vector>

#include "engine/gfx/quality.h"
#include "engine/gfx/render_list.h"
#include "engine/gfx/renderer.h"
#include "engine/gl/render_target.h"
#include "engine/math/vec.h"

namespace eng {

class Camera;
class LabelBatch;
class ShaderCache;
struct EnvironmentSettings;

inline constexpr int MAX_DIR_LIGHTS = 4;
inline constexpr int MAX_POINT_LIGHTS = 4;
inline constexpr int GLOW_LEVELS = 4;
// Depth offsets (slope factor, units) of the shadow map's casters: closed ones cast their back
// faces and need little; both-faced ones need enough that their lit side is not self-shadowed.
inline constexpr float SHADOW_OFFSET_CULLED[2] = {0.5f, 1.0f};
inline constexpr float SHADOW_OFFSET_TWO_SIDED[2] = {1.5f, 2.0f};

// std140 layout of the Frame block (see builtin_shaders.cpp).
struct FrameBlock {
  float view_proj[16];
  float shadow_matrix[16];
  float camera_pos[4];
  float ambient[4];
  float sky_top[4], sky_horizon[4], ground_bottom[4], ground_horizon[4];
  float dir_dir[MAX_DIR_LIGHTS][4];
  float dir_color[MAX_DIR_LIGHTS][4];
  float point_pos[MAX_POINT_LIGHTS][4];
  float point_color[MAX_POINT_LIGHTS][4];
  float shadow_params[4];
  float counts[4];
};

// The targets the passes draw into, made at the sizes the frame needs.
struct RenderTargets {
  ColorTarget scene, resolved;
  ColorTarget finished;  // 8-bit: a scene drawn smaller than the window, finished at its size
  DepthMap shadow;
  // The still casters' depth alone, kept while `still_key` (the light's view and what is in it)
  // holds; each frame starts its shadow map from a copy of it.
  DepthMap shadow_still;
  uint64_t still_key = 0;
  ColorTarget glow_down[GLOW_LEVELS], glow_up[GLOW_LEVELS];
  void release();
};

// What the passes of one frame share.
struct FrameState {
  ShaderCache* shaders = nullptr;
  RenderTargets* targets = nullptr;
  LabelBatch* labels = nullptr;
  RenderStats stats;
  int msaa = 1;
  int shadow_size = 2048;
  GLuint frame_ubo = 0, instance_buffer = 0, empty_vao = 0;
  std::vector<float> instance_data;
  FrameBlock frame{};
  Mat4 view_proj;
  Vec3 camera_pos, camera_forward;
  int fb_w = 0, fb_h = 0;        // the window's framebuffer
  int scene_w = 0, scene_h = 0;  // the scene target: the window scaled by the quality
  QualitySettings quality;
  Vec2 logical{1280, 720};
  double time = 0;
  unsigned skip = SKIP_NONE;  // RenderSkip
  bool timing = false;
  double lap_start = 0;

  // One triangle over the whole target.
  void fullscreen();
  // Binds `fbo` for drawing (and reading), counting the switch when it changes.
  void bind_target(GLuint fbo);
  GLuint bound_target = ~0u;
  // Milliseconds since the last lap once the GL has finished (0 without timing).
  double lap();
};

// Fills the frame block from the camera, environment and lights.
void setup_frame(FrameState& f, const RenderList& list, const Camera& cam,
                 const EnvironmentSettings& env);
// The sun's shadow map; false when no light casts shadows (or the map could not be made).
bool shadow_pass(FrameState& f, RenderList& list);
// Sky, opaque and transparent items into the scene target.
void scene_pass(FrameState& f, RenderList& list, const EnvironmentSettings& env);
// Glow and the final pass into the window; the overlays folded into it leave `overlays`.
void post_pass(FrameState& f, std::vector<FullscreenOverlay*>& overlays,
               const EnvironmentSettings& env);
// Full-window overlays as passes of their own, over what the window holds.
void overlay_pass(FrameState& f, const std::vector<FullscreenOverlay*>& overlays);

// Draws items in order, one instanced call per run of equal mesh, material and program.
void draw_items(FrameState& f, std::vector<DrawItem>& items, bool shadow_pass,
                const Mat4* light_vp);

}  // namespace eng
