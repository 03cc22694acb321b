#pragma once
// Draws a scene tree with OpenGL 3.3 core (shaders also build as GLSL ES 3.00). One frame: the
// tree becomes a render list (render_list.h), then the passes of passes.h draw it: shadow map of
// the sun, opaque pass (grouped by mesh and material and instanced), transparent pass back to
// front, into an HDR target; then glow at reduced resolution and one final pass for edge
// smoothing, tone mapping, colour adjustment, the full-window overlays and output encoding. Needs
// a current GL context for everything but construction.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_layer.h"
#include "engine/core/node.h"
#include "engine/gfx/quality.h"

namespace eng {

class Camera;
struct MeshDraw;

struct RenderStats {
  int draw_calls = 0;         // GL draw calls this frame (all passes)
  int shadow_draw_calls = 0;  // of which into the shadow map
  int objects = 0;            // mesh surfaces drawn in the main passes
  int instanced_batches = 0;
  int triangles = 0;         // in the main passes
  int shadow_triangles = 0;  // into the shadow maps
  // Times the drawn framebuffer changed (software GL finishes the old one's work each time).
  int target_switches = 0;
  // Milliseconds per stage, measured only with set_timing(true) (each stage then waits for the
  // GPU, which slows the frame a little). The scene is its target's clear and sky, its opaque
  // items (with the silhouettes among them) and its transparent ones (effects and labels); post
  // is the glow chain, the final pass and its scale-up to the window (a scene drawn smaller).
  double ms_shadow = 0, ms_scene = 0, ms_post = 0, ms_overlay = 0;
  double ms_sky = 0, ms_opaque = 0, ms_transparent = 0, ms_glow = 0, ms_final = 0;
  double ms_scale_up = 0;
  double ms_shadow_copy = 0;  // of ms_shadow: the kept still casters' map copied into the frame's
};

// What a measuring run can leave out of the frame, to learn its cost from the difference.
enum RenderSkip : unsigned {
  SKIP_NONE = 0,
  SKIP_SILHOUETTES = 1,  // items drawn only where hidden
  SKIP_LABELS = 2,
  SKIP_EFFECTS = 4,  // transparent mesh items
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Loads GL state and the engine's shaders; false (with a message) when the context is too old.
  bool init();
  bool ready() const;

  // Draws the 3D view of the tree (and its overlays) into the currently bound framebuffer 0 at
  // vp's framebuffer size. `time` drives animated shaders.
  void render(Node& root, const Viewport& vp, double time);
  const RenderStats& stats() const;
  // Where the last frame's triangles went: one entry per mesh instance drawn (render_list.h).
  const std::vector<MeshDraw>& mesh_draws() const;

  // The pixels of the last frame drawn to the window (RGBA8, rows top to bottom).
  bool read_pixels(int& width, int& height, std::vector<uint8_t>& rgba) const;
  // Writes the last frame as a PNG file; false when it could not be written.
  bool capture_png(const std::string& path) const;
  // The HDR scene target of the last frame before the post chain (linear RGBA floats, rows
  // bottom to top); false when no scene was drawn.
  bool read_scene_hdr(int& width, int& height, std::vector<float>& rgba) const;

  // Multisampling of the scene target. Default 1: no multisampling, the final pass smooths
  // edges instead (far cheaper under software GL).
  void set_msaa(int samples);
  // Shadow map size in texels. Default 2048.
  void set_shadow_map_size(int size);
  // Measures each stage of the frame into stats() (for benchmarks).
  void set_timing(bool on);
  // Leaves the parts of RenderSkip in `mask` out of the frames (for benchmarks; default none).
  void set_skip(unsigned mask);
  // The level of detail frames are drawn at (default: forced "high"). The owner of the frame
  // loop feeds it the frame times when it is automatic.
  QualityController& quality();

  // Finds the camera the tree is seen through (current first, else the first found).
  static Camera* find_camera(Node& root);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
