/*
 * Lays out each label's text as quads in world space and draws them from one vertex buffer shared
 * by the whole frame. The order is begin_frame, then prepare for the labels, then draw for the
 * returned entries. The first draw uploads the vertices gathered so far, so a label prepared after
 * it is not in the buffer. Font atlases are copied to textures on demand, one per font path, and
 * renewed when the font's atlas version or the GL context changes.
 */
#include "engine/gfx/label_batch.h"

#include <cstdio>

#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_program.h"
#include "engine/gl/gl_texture.h"
#include "engine/gl/vertex_layout.h"
#include "engine/text/font.h"

namespace eng {

// The load result is stored even when null, so a missing font is tried once per process.
std::shared_ptr<Font> LabelBatch::font(const std::string& path) {
  static std::map<std::string, std::shared_ptr<Font>> fonts;
  auto it = fonts.find(path);
  if (it == fonts.end()) it = fonts.emplace(path, Font::load(project_path(path))).first;
  return it->second;
}

LabelBatch::~LabelBatch() {
  release();
}

void LabelBatch::release() {
  if (gl_generation() != 0) {
    // A texture name from another context is left alone, since the same number may name something
    // else in this one.
    for (auto& [path, e] : entries_)
      if (e.texture && e.generation == gl_generation()) glDeleteTextures(1, &e.texture);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
  }
  entries_.clear();
  vbo_ = vao_ = 0;
}

// Returns null for a font that did not load. The pointer stays good until release(), because map
// nodes do not move when others are added.
LabelBatch::FontEntry* LabelBatch::entry(const std::string& path) {
  auto it = entries_.find(path);
  if (it == entries_.end()) {
    FontEntry e;
    e.font = font(path);
    it = entries_.emplace(path, std::move(e)).first;
  }
  return it->second.font ? &it->second : nullptr;
}

// Ends the life of the LabelDraw pointers handed out by prepare for the previous frame.
void LabelBatch::begin_frame(const Camera& camera) {
  draws_.clear();
  vertices_.clear();
  uploaded_ = false;
  camera_basis_ = camera.world_transform().basis.orthonormalized();
}

std::vector<const LabelDraw*> LabelBatch::prepare(const Label3D& label, Vec3 /*camera_pos*/) {
  std::vector<const LabelDraw*> out;
  if (label.text.empty() || label.font_size <= 0) return out;
  FontEntry* fe = entry(label.font);
  if (!fe) return out;
  Font& f = *fe->font;
  double size = label.font_size;

  // Lines centred on the label's origin, horizontally and vertically.
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = label.text.find('\n', start);
    // Empty lines are kept and take up height: "a\n\nb" gives three lines.
    lines.push_back(label.text.substr(start, nl == std::string::npos ? nl : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  FontMetrics fm = f.metrics(size);
  // With y growing downwards, two lines of height 40, ascent 30 and descent 10 make a block of 80.
  // The baselines fall at -10 and 30, so the text spans -40 to 40.
  double block = fm.line_height * (lines.size() - 1) + fm.ascent + fm.descent;
  double baseline = -block * 0.5 + fm.ascent;
  std::vector<GlyphQuad> quads;
  for (const auto& line : lines) {
    double w = f.measure(line, size);
    f.layout_text(line, size, {-w * 0.5, baseline}, quads);
    baseline += fm.line_height;
  }
  if (quads.empty()) return out;

  const Transform& t = label.world_transform();
  Basis own = t.basis;
  Vec3 scale = own.scale();
  // A billboard takes the camera's axes but keeps the label's own scale and position.
  Basis axes = label.billboard ? camera_basis_ : own.orthonormalized();
  Vec3 right = axes.x * (label.pixel_size * scale.x);
  Vec3 up = axes.y * (label.pixel_size * scale.y);
  // Five floats make a vertex; first and count are in vertices, as glDrawArrays expects.
  size_t first = vertices_.size() / 5;
  for (const auto& q : quads) {
    // Two triangles per glyph sharing the diagonal from (0,0) to (1,1), so 3 glyphs add 18
    // vertices.
    const double corner[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (const auto& c : corner) {
      double px = c[0] ? q.p1.x : q.p0.x, py = c[1] ? q.p1.y : q.p0.y;
      double u = c[0] ? q.uv1.x : q.uv0.x, v = c[1] ? q.uv1.y : q.uv0.y;
      // Layout y runs down the page while the up axis runs up, hence the minus.
      Vec3 p = t.origin + right * px - up * py;
      vertices_.insert(vertices_.end(), {float(p.x), float(p.y), float(p.z), float(u), float(v)});
    }
  }
  size_t count = vertices_.size() / 5 - first;

  // Outline and text reuse the same vertices and differ in colour, priority and half_outline.
  auto add = [&](Color c, double half_outline, int priority) {
    LabelDraw d;
    d.font_entry = fe;
    d.first = first;
    d.count = count;
    Color l = c.to_linear();
    d.color[0] = float(l.r), d.color[1] = float(l.g), d.color[2] = float(l.b);
    d.color[3] = float(clamp(c.a, 0, 1));
    d.edge = float(Font::SDF_EDGE);
    d.range = float(Font::distance_range(size));
    d.half_outline = float(half_outline);
    d.depth_test = label.depth_test;
    d.priority = priority;
    draws_.push_back(d);
    // The address holds while more draws are added because a deque does not move its elements on
    // push_back; a vector would.
    out.push_back(&draws_.back());
  };
  if (label.outline_size > 0 && label.outline_modulate.a > 0)
    add(label.outline_modulate, label.outline_size * 0.5, label.outline_render_priority);
  if (label.modulate.a > 0) add(label.modulate, 0, label.render_priority);
  return out;
}

// Must run with the context current. The early return needs the same context and the same atlas
// version.
void LabelBatch::upload_atlas(FontEntry& e) {
  const Font& f = *e.font;
  if (e.texture && e.generation == gl_generation() && e.version == f.atlas_version()) return;
  if (e.generation != gl_generation()) e.texture = 0;  // the old context took it
  e.generation = gl_generation();
  e.version = f.atlas_version();
  upload_r8_texture(e.texture, e.width, e.height, f.atlas_width(), f.atlas_height(),
                    f.atlas_pixels().data());
}

void LabelBatch::draw(const LabelDraw& d, const Mat4& view_proj, GlProgram& program,
                      RenderStats& stats) {
  if (!uploaded_) {
    if (!vao_) {
      glGenVertexArrays(1, &vao_);
      glGenBuffers(1, &vbo_);
      glBindVertexArray(vao_);
      glBindBuffer(GL_ARRAY_BUFFER, vbo_);
      glEnableVertexAttribArray(attrib::LABEL_POSITION);
      // The stride of 20 bytes is five 4-byte floats; the uv starts after the three of the
      // position, at byte 12.
      glVertexAttribPointer(attrib::LABEL_POSITION, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
      glEnableVertexAttribArray(attrib::LABEL_UV);
      glVertexAttribPointer(attrib::LABEL_UV, 2, GL_FLOAT, GL_FALSE, 20, (void*)12);
    }
    // The array buffer binding is not part of the vertex array's state, so it is bound again
    // before each upload.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, vertices_.size() * 4, vertices_.data(), GL_STREAM_DRAW);
    uploaded_ = true;
  }
  auto* fe = static_cast<FontEntry*>(const_cast<void*>(d.font_entry));
  upload_atlas(*fe);
  program.use();
  glUniformMatrix4fv(program.location("u_label_view_proj"), 1, GL_FALSE, view_proj.m.data());
  glUniform4fv(program.location("u_color"), 1, d.color);
  glUniform4f(program.location("u_sdf"), d.edge, d.range, d.half_outline, 0);
  glUniform1i(program.location("u_atlas"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, fe->texture);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: opacity 0.5 over an empty target stores
  // 0.5, where the colour factors would store 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  // The blend, cull and depth settings stay as set here after the call; code that draws next must
  // set its own.
  glDepthFunc(d.depth_test ? GL_LEQUAL : GL_ALWAYS);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, GLint(d.first), GLsizei(d.count));
  ++stats.draw_calls;
  glBindVertexArray(0);
}

}  // namespace eng
