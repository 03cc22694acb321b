/*
 * Uploads a painter's vertices into one buffer and issues a draw call per non-empty batch, in the
 * painter's order, so later shapes blend over earlier ones. The first render builds the shader and
 * GL objects. Each vertex carries its shape mode, so one program serves solid shapes, boxes,
 * shadows and text, and batches differ only in texture and scissor. A font's atlas texture is
 * uploaded again when the font's version number changes. Rendering and destruction need the
 * context that owns these objects to be current.
 */
#include "engine/ui/ui_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "engine/gl/gl_context.h"
#include "engine/gl/gl_program.h"
#include "engine/gl/gl_texture.h"
#include "engine/gl/vertex_layout.h"

namespace eng {

namespace {

// Maps window units, with y running down from the top left, to clip space: in an 800 by 600 view
// the point (400, 150) becomes (0, 0.5).
const char* VERTEX_BODY = R"(
layout(location = ATTR_UI_POSITION) in vec2 a_pos;
layout(location = ATTR_UI_UV) in vec2 a_uv;
layout(location = ATTR_UI_COLOR) in vec4 a_color;
layout(location = ATTR_UI_COLOR2) in vec4 a_color2;
layout(location = ATTR_UI_PARAMS) in vec4 a_params;
layout(location = ATTR_UI_MODE) in vec2 a_mode_aa;
uniform vec2 u_view;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_color2;
out vec4 v_params;
out vec2 v_mode_aa;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_color2 = a_color2;
  v_params = a_params;
  v_mode_aa = a_mode_aa;
  gl_Position = vec4(a_pos.x / u_view.x * 2.0 - 1.0, 1.0 - a_pos.y / u_view.y * 2.0, 0.0, 1.0);
}
)";

// Modes: 0 solid, 1 rounded box with border, 2 soft shadow, 3 text fill, 4 text outline.
const char* FRAGMENT_BODY = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_color2;
in vec4 v_params;
in vec2 v_mode_aa;
uniform sampler2D u_atlas;
out vec4 o_color;

const float SDF_EDGE = 128.0 / 255.0;

// Signed distance to a rounded box centred at the origin (negative inside).
float box_distance(vec2 p, vec2 half_size, float radius) {
  radius = min(radius, min(half_size.x, half_size.y));
  vec2 q = abs(p) - half_size + radius;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

vec4 premultiplied(vec4 c) { return vec4(c.rgb * c.a, c.a); }

void main() {
  int mode = int(v_mode_aa.x + 0.5);
  float aa = max(v_mode_aa.y, 0.0001);
  float cover = 1.0;
  if (mode == 1) {
    float d = box_distance(v_uv, v_params.xy, v_params.z);
    cover = clamp(0.5 - d / aa, 0.0, 1.0);
    if (v_params.w > 0.0) {
      float inner = clamp(0.5 - (d + v_params.w) / aa, 0.0, 1.0);
      o_color = mix(premultiplied(v_color2), premultiplied(v_color), inner) * cover;
      return;
    }
  } else if (mode == 2) {
    float d = box_distance(v_uv, v_params.xy, v_params.z);
    float soft = max(v_params.w, aa);
    cover = 1.0 - smoothstep(-0.5 * soft, soft, d);
  } else if (mode >= 3) {
    float d = (texture(u_atlas, v_uv).r - SDF_EDGE) * v_params.x;
    if (mode == 4) d += v_params.y;
    cover = clamp(d / aa + 0.5, 0.0, 1.0);
  }
  o_color = premultiplied(v_color) * cover;
}
)";

}  // namespace

// The fragment body turns a distance into coverage across aa units: on a box's edge d = 0 gives
// 0.5, and d = -aa / 2 gives 1. Text uses the opposite sign, as its atlas values grow towards the
// inside, and the outline mode adds params.y to widen the glyph.
std::string ui_shader_body(bool fragment) {
  return fragment ? FRAGMENT_BODY : VERTEX_BODY;
}

// The weak reference does not keep the font alive; it tells whether the map's key, a bare address,
// still means the same font.
struct UiRenderer::Atlas {
  std::weak_ptr<Font> font;
  GLuint texture = 0;
  uint64_t version = 0;
  int width = 0, height = 0;
};

UiRenderer::UiRenderer() = default;

// Without ready_ there are no textures or buffers to delete, since init can fail only before it
// makes them.
UiRenderer::~UiRenderer() {
  if (!ready_) return;
  for (auto& [font, atlas] : atlases_) glDeleteTextures(1, &atlas->texture);
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::init() {
  GlslDialect dialect = current_glsl_dialect();
  program_ = std::make_unique<GlProgram>();
  std::string log;
  if (!program_->build(VERTEX_BODY, FRAGMENT_BODY, dialect, log)) {
    std::fprintf(stderr, "ui shader: %s\n", log.c_str());
    // Stays set, so a failing shader is compiled and reported once instead of on every frame.
    failed_ = true;
    return false;
  }
  u_view_ = program_->location("u_view");
  u_atlas_ = program_->location("u_atlas");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer records the buffer bound at the time of the call, so vbo_ has to be
  // bound before the attributes are described.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(UiVertex);
  auto attr = [&](GLuint i, int n, size_t offset) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
  };
  // The two-float attributes start at x, u and mode and read on into the next float, so the member
  // after each must be its second component.
  attr(attrib::UI_POSITION, 2, offsetof(UiVertex, x));
  attr(attrib::UI_UV, 2, offsetof(UiVertex, u));
  attr(attrib::UI_COLOR, 4, offsetof(UiVertex, color));
  attr(attrib::UI_COLOR2, 4, offsetof(UiVertex, color2));
  attr(attrib::UI_PARAMS, 4, offsetof(UiVertex, params));
  attr(attrib::UI_MODE, 2, offsetof(UiVertex, mode));
  glBindVertexArray(0);
  // A single full texel, bound for batches that have no font.
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const unsigned char px = 255;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &px);
  // The default minifying filter expects mipmaps; with level 0 alone the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  ready_ = true;
  return true;
}

unsigned UiRenderer::texture_for(const std::shared_ptr<Font>& font) {
  if (!font) return white_;
  auto& slot = atlases_[font.get()];
  if (slot && slot->font.lock() != font) {  // a new font at a freed font's address
    glDeleteTextures(1, &slot->texture);
    // Dropping the whole slot also drops its version, so the old font's number cannot pass for the
    // new one's.
    slot.reset();
  }
  if (!slot) {
    slot = std::make_unique<Atlas>();
    slot->font = font;
  }
  if (slot->version != font->atlas_version()) {
    upload_r8_texture(slot->texture, slot->width, slot->height, font->atlas_width(),
                      font->atlas_height(), font->atlas_pixels().data());
    slot->version = font->atlas_version();
  }
  glBindTexture(GL_TEXTURE_2D, slot->texture);
  return slot->texture;
}

bool UiRenderer::render(const Painter& painter, const Viewport& vp) {
  draw_calls_ = 0;
  if (failed_ || (!ready_ && !init())) return false;
  const auto& verts = painter.vertices();
  if (verts.empty()) return true;
  // The GL viewport is in framebuffer pixels while u_view stays in window units: 801 units at
  // scale 1.25 make 1001.25, rounded to 1001.
  const int fb_w = int(std::lround(vp.width * vp.content_scale));
  const int fb_h = int(std::lround(vp.height * vp.content_scale));
  glViewport(0, 0, fb_w, fb_h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The shader has already multiplied colour by alpha, hence the source factor of one: white at
  // alpha 0.5 and half coverage adds 0.25 and keeps 0.75 of what is there.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_->use();
  glUniform2f(u_view_, float(vp.width), float(vp.height));
  glUniform1i(u_atlas_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  size_t bytes = verts.size() * sizeof(UiVertex);
  if (bytes > vbo_capacity_) {
    // Reserves half as much again, so that a slowly growing interface does not reallocate on every
    // frame: 1000 bytes reserve 1500.
    vbo_capacity_ = bytes * 3 / 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vbo_capacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), verts.data());
  for (const PaintBatch& b : painter.batches()) {
    if (b.count == 0) continue;
    glBindTexture(GL_TEXTURE_2D, texture_for(b.font));
    if (b.clipped) {
      const double k = vp.content_scale;
      int x = int(std::floor(b.clip.position.x * k));
      // GL measures the scissor box from the bottom. With height 600, scale 2 and a clip from y
      // 100 to 150, its lower edge is (600 - 150) * 2 = 900.
      int y = int(std::floor((vp.height - b.clip.end().y) * k));
      glEnable(GL_SCISSOR_TEST);
      // glScissor rejects a negative width or height and would keep the previous box, so an empty
      // clip is held at 0.
      glScissor(x, y, std::max(0, int(std::ceil(b.clip.size.x * k))),
                std::max(0, int(std::ceil(b.clip.size.y * k))));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
    ++draw_calls_;
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  // Leaves blending for colours not multiplied by alpha to whatever draws next. Blending stays on,
  // and depth testing and face culling stay off.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  return true;
}

}  // namespace eng
