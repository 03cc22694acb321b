#pragma once
// Turns Label3D nodes into camera-facing glyph quads each frame and draws them with the font's
// distance-field atlas: the outline and the text as two draws with their own priorities.
#include <epoxy/gl.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/label3d.h"
#include "engine/math/transform.h"

namespace eng {

class Camera;
class Font;
class GlProgram;
struct RenderStats;

struct LabelDraw {
  GLuint atlas = 0;
  const void* font_entry = nullptr;
  size_t first = 0, count = 0;    // vertices in the frame's buffer
  float color[4] = {1, 1, 1, 1};  // linear, with opacity
  float edge = 0.5f, range = 1, half_outline = 0;
  bool depth_test = true;
  int priority = 0;
};

class LabelBatch {
 public:
  ~LabelBatch();
  void begin_frame(const Camera& camera);
  // The draws of one label (none when it has no text or its font is missing).
  std::vector<const LabelDraw*> prepare(const Label3D& label, Vec3 camera_pos);
  void draw(const LabelDraw& d, const Mat4& view_proj, GlProgram& program, RenderStats& stats);
  void release();

  // Shared fonts by path (also for measuring headless).
  static std::shared_ptr<Font> font(const std::string& path);

 private:
  struct FontEntry {
    std::shared_ptr<Font> font;
    GLuint texture = 0;
    int width = 0, height = 0;  // of the texture's storage
    uint64_t version = 0;
    uint64_t generation = 0;
  };
  FontEntry* entry(const std::string& path);
  void upload_atlas(FontEntry& e);

  std::map<std::string, FontEntry> entries_;
  std::deque<LabelDraw> draws_;
  std::vector<float> vertices_;  // x, y, z, u, v
  bool uploaded_ = false;
  GLuint vao_ = 0, vbo_ = 0;
  Basis camera_basis_;
};

}  // namespace eng
