/*
 * Holds the GLSL text of the renderer's passes as pieces to be joined into programs. A lit
 * fragment program needs FRAME_BLOCK, LIT_FRAGMENT_HEAD, a surface() function and
 * LIT_FRAGMENT_MAIN in that order, since each piece uses names declared by those before it.
 * Colours stay linear and unclamped through the lit, sky and glow stages; FINAL_FRAGMENT adds the
 * glow, tone maps and encodes for display, and SCALE_UP_FRAGMENT then enlarges that finished
 * image. Switches such as SHADOW_TAPS, DIR_LIGHTS or AGX are preprocessor macros, so they have to
 * be defined ahead of the text that tests them.
 */
#include "engine/gfx/builtin_shaders.h"

namespace eng::shaders {

// Every member is a mat4, a vec4 or an array of vec4, so std140 adds no padding: u_camera_pos
// starts at byte 128, u_dir_dir at 224, u_shadow_params at 480, and the block takes 512 bytes.
// Whatever fills the buffer must follow the same order and sizes, so a member added in the middle
// shifts all those after it. The light arrays hold four entries, which makes 4 the upper bound for
// DIR_LIGHTS and POINT_LIGHTS.
const char* const FRAME_BLOCK = R"(
layout(std140) uniform Frame {
  mat4 u_view_proj;
  mat4 u_shadow_matrix;
  vec4 u_camera_pos;      // w: time in seconds
  vec4 u_ambient;         // rgb: linear ambient light, w: reflection energy
  vec4 u_sky_top;
  vec4 u_sky_horizon;
  vec4 u_ground_bottom;
  vec4 u_ground_horizon;
  vec4 u_dir_dir[4];      // towards the light
  vec4 u_dir_color[4];    // linear colour times energy
  vec4 u_point_pos[4];    // w: range
  vec4 u_point_color[4];  // w: attenuation
  vec4 u_shadow_params;   // x: normal offset, y: depth bias, z: filter radius (uv), w: opacity
  vec4 u_counts;          // x: directional lights, y: point lights, z: shadow on, w: texel (uv)
};
)";

// The four model attributes are the columns of the model matrix. A scale of (2, 1, 1) gives the
// cofactor diagonal (1, 2, 2), the same direction as the inverse transpose's (0.5, 1, 1). The
// cofactor matrix also carries the determinant's sign, so flip turns the normal back for mirrored
// models. u_grow is added after the model transform and is therefore in world units, whatever the
// model's scale. The nudge replaces z alone, multiplied by the vertex's own w so that the
// perspective division yields the nearer depth; its limit of half the distance keeps the point
// from passing the eye.
const char* const LIT_VERTEX = R"(
layout(location = ATTR_POSITION) in vec3 a_position;
layout(location = ATTR_NORMAL) in vec3 a_normal;
layout(location = ATTR_COLOR) in vec4 a_color;
layout(location = ATTR_UV) in vec2 a_uv;
layout(location = ATTR_MODEL0) in vec4 a_model0;
layout(location = ATTR_MODEL1) in vec4 a_model1;
layout(location = ATTR_MODEL2) in vec4 a_model2;
layout(location = ATTR_MODEL3) in vec4 a_model3;
uniform float u_grow;
uniform float u_depth_nudge;
out vec3 v_world_pos;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  // The cofactor matrix turns normals like the inverse transpose does, up to a scale that the
  // normalisation removes, at a fraction of the cost (software GL shades vertices on one thread).
  vec3 c0 = a_model0.xyz, c1 = a_model1.xyz, c2 = a_model2.xyz;
  mat3 cofactor = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
  float flip = dot(c0, cross(c1, c2)) < 0.0 ? -1.0 : 1.0;
  vec3 n = normalize(cofactor * a_normal) * flip;
  vec4 wp = model * vec4(a_position, 1.0);
  wp.xyz += n * u_grow;
  v_world_pos = wp.xyz;
  v_normal = n;
  v_color = a_color;
  v_uv = a_uv;
  gl_Position = u_view_proj * wp;
#ifdef DEPTH_NUDGE
  // Only in the programs of materials that nudge: software GL shades vertices on one thread and
  // pays for both sides of an if.
  if (u_depth_nudge > 0.0) {
    // The depth of a point nearer the camera, at this vertex's place on the screen: done here
    // rather than per fragment, so the depth test can still run before the fragment shader.
    vec3 to_eye = u_camera_pos.xyz - wp.xyz;
    float dist = length(to_eye);
    vec3 nearer = wp.xyz + to_eye * (min(u_depth_nudge, 0.5 * dist) / max(dist, 1e-4));
    vec4 clip = u_view_proj * vec4(nearer, 1.0);
    gl_Position.z = clip.z / clip.w * gl_Position.w;
  }
#endif
}
)";

// Goes ahead of the surface() text, which relies on SurfaceData and the v_ inputs declared here.
// TIME and CAMERA_POSITION are macros over members of the Frame block, so FRAME_BLOCK has to be in
// the same program. srgb_to_linear() works out both segments and lets step() pick per channel:
// 0.04 takes the linear one and gives about 0.0031, 0.5 takes the power and gives about 0.214.
const char* const LIT_FRAGMENT_HEAD = R"(
in vec3 v_world_pos;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
uniform sampler2DShadow u_shadow_map;
#define TIME (u_camera_pos.w)
#define CAMERA_POSITION (u_camera_pos.xyz)
struct SurfaceData {
  vec3 albedo;     // linear
  float alpha;
  float roughness;
  float specular;
  float metallic;
  vec3 emission;   // linear, energy included
  float rim;
  float rim_tint;
  bool unshaded;
  vec3 normal;     // world space, towards the viewer's side
};
vec3 srgb_to_linear(vec3 c) {
  c = max(c, vec3(0.0));  // pow() of a negative is undefined, and mix() keeps its NaN
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}
)";

// main() fills in defaults before calling surface(), so a surface need set just what differs.
// DEPTH_ONLY returns after that call, so a discard inside surface() still takes effect. Normal and
// roughness are normalised and clamped afterwards, since surface() may change them. A specular of
// 0.5 gives non-metals a head-on reflectance of 0.04. The highlight's factor of pi cancels the one
// in ggx(), matching a diffuse term that has no division by pi. In shadow_factor(), an opacity of
// 0.7 leaves 0.3 of the light in full shadow; a full shadow still keeps 0.6 of the rim.
const char* const LIT_FRAGMENT_MAIN = R"(
// One power for either half: software GL would work out both sides of an if. The cheap
// lighting bends the height by a parabola instead (close to the powers, without a log and an
// exp per lane): only the blurred sky in the reflections, where the difference does not show.
vec3 sky_color(vec3 d) {
  bool up = d.y >= 0.0;
#ifdef LITE_LIGHTING
  float y = clamp(abs(d.y), 0.0, 1.0);
  float t = y * (2.0 - y);
#else
  float t = pow(clamp(abs(d.y), 0.0, 1.0), up ? 0.6 : 0.4);
#endif
  return up ? mix(u_sky_horizon.rgb, u_sky_top.rgb, t)
            : mix(u_ground_horizon.rgb, u_ground_bottom.rgb, t);
}

// The sun's shadow, SHADOW_TAPS (0, 1, 3 or 5) taps of the map (0: no shadows this frame). Written without
// branches: software GL runs both sides of an if on every lane anyway.
float shadow_factor(vec3 p, vec3 n, float ndl) {
#if SHADOW_TAPS == 0
  return 1.0;
#else
  vec3 offset = n * u_shadow_params.x * (1.0 - 0.5 * ndl);
  vec4 sc = u_shadow_matrix * vec4(p + offset, 1.0);
  float z = sc.z - u_shadow_params.y;
#if SHADOW_TAPS == 3
  // Three taps, each filtered by the hardware comparison, 120 degrees apart on a circle turned
  // by 45 degrees: seen along either texel axis they fall at the same uneven spacing, so the
  // edge ramps alike whichever way it runs.
  float r = u_shadow_params.z;
  float lit = texture(u_shadow_map, vec3(sc.xy + vec2(0.7071, 0.7071) * r, z));
  lit += texture(u_shadow_map, vec3(sc.xy + vec2(-0.9659, 0.2588) * r, z));
  lit += texture(u_shadow_map, vec3(sc.xy + vec2(0.2588, -0.9659) * r, z));
  lit /= 3.0;
#else
  float lit = texture(u_shadow_map, vec3(sc.xy, z));
#endif
#if SHADOW_TAPS == 5
  // Four more taps, each filtered by the hardware comparison, on a square turned by atan(1/2):
  // seen along either texel axis they fall evenly spaced, so the edge ramps smoothly without
  // the layered bands of unevenly spaced taps, and without noise.
  float r = u_shadow_params.z;
  vec2 a = vec2(0.4472, 0.8944) * r, b = vec2(0.8944, -0.4472) * r;
  lit += texture(u_shadow_map, vec3(sc.xy + a, z));
  lit += texture(u_shadow_map, vec3(sc.xy - a, z));
  lit += texture(u_shadow_map, vec3(sc.xy + b, z));
  lit += texture(u_shadow_map, vec3(sc.xy - b, z));
  lit /= 5.0;
#endif
  // Facing away from the light: in the surface's own shadow. Outside the map: lit.
  bool inside = sc.x > 0.0 && sc.x < 1.0 && sc.y > 0.0 && sc.y < 1.0 && sc.z < 1.0;
  lit = ndl > 0.0 ? (inside ? lit : 1.0) : 0.0;
  return ndl > 0.0 && !inside ? 1.0 : mix(1.0, lit, u_shadow_params.w);
#endif
}

// x to the fifth by multiplying: pow() costs a log and an exp per lane, and is undefined for
// the slightly negative x that rounding can give.
float pow5(float x) {
  float x2 = x * x;
  return x2 * x2 * x;
}

float ggx(float ndh, float a) {
  float a2 = a * a;
  float d = ndh * ndh * (a2 - 1.0) + 1.0;
  return a2 / (3.14159265 * d * d);
}

// What every light shares at this fragment: worked out once, not once per light.
struct View {
  vec3 v;       // towards the eye
  float ndv;    // clamped away from 0
  vec3 f0;      // reflectance head-on
  float rim;    // the rim's strength before the light's direction
};

vec3 light_surface(SurfaceData s, View w, vec3 l, vec3 radiance, float shadow) {
  vec3 n = s.normal, v = w.v, f0 = w.f0;
  float ndl = max(dot(n, l), 0.0);
  float ndv = w.ndv;
  vec3 h = normalize(l + v);
  float ndh = max(dot(n, h), 0.0);
  float a = max(s.roughness * s.roughness, 0.003);
  float k = a * 0.5;
  float vis = 0.25 / ((ndl * (1.0 - k) + k) * (ndv * (1.0 - k) + k));
  vec3 f = f0 + (1.0 - f0) * pow5(clamp(1.0 - dot(h, v), 0.0, 1.0));
  vec3 spec = f * ggx(ndh, a) * vis * ndl * 3.14159265;
  vec3 diffuse = s.albedo * (1.0 - s.metallic) * ndl;
  // Rim: light wrapping round the silhouette, strongest when the light is beside or behind.
  float rim = w.rim * clamp(0.35 + dot(l, -v) * 0.65 + ndl * 0.3, 0.0, 1.0);
  vec3 rim_col = mix(vec3(1.0), s.albedo, s.rim_tint) * rim;
  return radiance * ((diffuse + spec) * shadow + rim_col * mix(0.6, 1.0, shadow));
}

// The cheap lighting's other lights: diffuse and rim as above, without the highlight (the
// sun's carries the look; the fill lights' highlights are faint and few).
vec3 light_diffuse(SurfaceData s, View w, vec3 l, vec3 radiance) {
  float ndl = max(dot(s.normal, l), 0.0);
  vec3 diffuse = s.albedo * (1.0 - s.metallic) * ndl;
  float rim = w.rim * clamp(0.35 + dot(l, -w.v) * 0.65 + ndl * 0.3, 0.0, 1.0);
  return radiance * (diffuse + mix(vec3(1.0), s.albedo, s.rim_tint) * rim);
}

void main() {
  SurfaceData s;
  s.albedo = vec3(1.0);
  s.alpha = 1.0;
  s.roughness = 0.8;
  s.specular = 0.5;
  s.metallic = 0.0;
  s.emission = vec3(0.0);
  s.rim = 0.0;
  s.rim_tint = 0.5;
  s.unshaded = false;
  vec3 n = normalize(v_normal);
  s.normal = gl_FrontFacing ? n : -n;
  surface(s);
#ifdef DEPTH_ONLY
  o_color = vec4(0.0);
  return;
#else
  if (s.unshaded) {
    o_color = vec4(s.albedo + s.emission, s.alpha);
    return;
  }
  s.normal = normalize(s.normal);
  s.roughness = clamp(s.roughness, 0.02, 1.0);
  vec3 v = normalize(u_camera_pos.xyz - v_world_pos);
  vec3 f0 = mix(vec3(0.08 * s.specular), s.albedo, s.metallic);
  View w;
  w.v = v;
  w.f0 = f0;
  w.ndv = clamp(dot(s.normal, v), 1e-3, 1.0);
#ifdef LITE_LIGHTING
  // The rim's power, 2 when rough to 6 when glossy, as a blend of the two ends by multiplying.
  float edge = 1.0 - w.ndv, edge2 = edge * edge;
  w.rim = s.rim * edge2 * mix(1.0, edge2 * edge2, 1.0 - s.roughness);
#else
  w.rim = s.rim * pow(1.0 - w.ndv, 2.0 + (1.0 - s.roughness) * 4.0);
#endif
  vec3 c = vec3(0.0);
  // The number of lights is fixed when the program is built: under software GL a loop that
  // breaks at a count from a uniform costs nearly as much as running to the arrays' end.
#if DIR_LIGHTS > 0
  // The shadowed light is the first: its shadow is looked up once, outside the loop.
  float sun_shadow =
      shadow_factor(v_world_pos, s.normal, max(dot(s.normal, u_dir_dir[0].xyz), 0.0));
#ifdef LITE_LIGHTING
  // The cheap lighting: the sun in full, the others diffuse and rim only.
  c += light_surface(s, w, u_dir_dir[0].xyz, u_dir_color[0].rgb, sun_shadow);
  for (int i = 1; i < DIR_LIGHTS; ++i)
    c += light_diffuse(s, w, u_dir_dir[i].xyz, u_dir_color[i].rgb);
#else
  for (int i = 0; i < DIR_LIGHTS; ++i)
    c += light_surface(s, w, u_dir_dir[i].xyz, u_dir_color[i].rgb, i == 0 ? sun_shadow : 1.0);
#endif
#endif
  for (int i = 0; i < POINT_LIGHTS; ++i) {
    vec3 d = u_point_pos[i].xyz - v_world_pos;
    float dist = length(d);
#ifdef LITE_LIGHTING
    // The fall-off's power blended between 1 and 2 by multiplying (exact at either).
    float x = clamp(1.0 - dist / max(u_point_pos[i].w, 1e-3), 0.0, 1.0);
    float fall = x * mix(1.0, x, clamp(u_point_color[i].w - 1.0, 0.0, 1.0));
    c += light_diffuse(s, w, d / max(dist, 1e-4), u_point_color[i].rgb * fall);
#else
    float fall = pow(clamp(1.0 - dist / max(u_point_pos[i].w, 1e-3), 0.0, 1.0), u_point_color[i].w);
    c += light_surface(s, w, d / max(dist, 1e-4), u_point_color[i].rgb * fall, 1.0);
#endif
  }
  // Ambient light, a little brighter from above, and the sky in the reflections.
  float ndv = clamp(dot(s.normal, v), 0.0, 1.0);
  c += s.albedo * (1.0 - s.metallic) * u_ambient.rgb * (0.82 + 0.18 * s.normal.y);
  vec3 r = reflect(-v, s.normal);
  float gloss = 1.0 - s.roughness;
  vec3 fr = f0 + (max(vec3(gloss), f0) - f0) * pow5(1.0 - ndv);
  c += sky_color(r) * fr * gloss * gloss * u_ambient.w;
  c += s.emission;
  o_color = vec4(c, s.alpha);
#endif
}
)";

// Its features are fixed when the program is built: VERTEX_COLOR, TEXTURED, UNSHADED.
const char* const STANDARD_SURFACE = R"(
uniform vec4 u_albedo;
uniform sampler2D u_albedo_texture;
uniform vec4 u_pbr;       // roughness, specular, metallic
uniform vec4 u_rim;       // rim, rim tint
uniform vec3 u_emission;  // linear, energy included
void surface(inout SurfaceData s) {
  vec4 c = u_albedo;
#ifdef VERTEX_COLOR
  c *= v_color;
#endif
#ifdef TEXTURED
  c *= texture(u_albedo_texture, v_uv);
#endif
  s.albedo = c.rgb;
  s.alpha = c.a;
  s.roughness = u_pbr.x;
  s.specular = u_pbr.y;
  s.metallic = u_pbr.z;
#ifdef UNSHADED
  s.unshaded = true;
#endif
  s.rim = u_rim.x;
  s.rim_tint = u_rim.y;
  s.emission = u_emission;
}
)";

// Being unshaded, it shows the same colour in any light, and it reads no uniforms, so nothing has
// to be bound for it. Alpha and emission keep the defaults set by main().
const char* const MAGENTA_SURFACE = R"(
void surface(inout SurfaceData s) {
  s.albedo = vec3(1.0, 0.0, 1.0);
  s.unshaded = true;
}
)";

// Reads the same per-model columns as LIT_VERTEX but takes its matrix from its own uniform, so it
// works without FRAME_BLOCK. Neither u_grow nor the depth nudge is applied: the depth drawn is
// that of the mesh as modelled.
const char* const SHADOW_VERTEX = R"(
layout(location = ATTR_POSITION) in vec3 a_position;
layout(location = ATTR_MODEL0) in vec4 a_model0;
layout(location = ATTR_MODEL1) in vec4 a_model1;
layout(location = ATTR_MODEL2) in vec4 a_model2;
layout(location = ATTR_MODEL3) in vec4 a_model3;
uniform mat4 u_light_view_proj;
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  gl_Position = u_light_view_proj * model * vec4(a_position, 1.0);
}
)";

// The colour is a constant. Depth comes from the rasterised position, and as the shader neither
// discards nor writes gl_FragDepth, the depth test can run before it.
const char* const SHADOW_FRAGMENT = R"(
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// Makes one triangle from gl_VertexID, so a draw of three vertices needs no vertex buffer. IDs 0,
// 1 and 2 give v_uv (0,0), (2,0) and (0,2), hence the corners (-1,-1), (3,-1) and (-1,3); the part
// inside the window has v_uv from 0 to 1. With z and w both 1 it lies on the far plane, so against
// a depth buffer cleared to 1 it passes just with a comparison that accepts equal depths.
const char* const FULLSCREEN_VERTEX = R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// Turns each pixel into a view ray: the point on the far plane is taken back to world space,
// divided by its w because the inverse projection leaves it homogeneous, and the camera position
// is subtracted. A direction with y of 0.1 gets t of about 0.25 above the horizon and 0.4 below
// it, so most of the change lies near the horizon. sky_color() repeats the full version in
// LIT_FRAGMENT_MAIN; a change to one has to be made in the other, or reflections stop matching the
// background.
const char* const SKY_FRAGMENT = R"(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
uniform mat4 u_inv_view_proj;
// One power for either half: software GL would work out both sides of an if.
vec3 sky_color(vec3 d) {
  bool up = d.y >= 0.0;
  float t = pow(clamp(abs(d.y), 0.0, 1.0), up ? 0.6 : 0.4);
  return up ? mix(u_sky_horizon.rgb, u_sky_top.rgb, t)
            : mix(u_ground_horizon.rgb, u_ground_bottom.rgb, t);
}
void main() {
  vec4 far_point = u_inv_view_proj * vec4(v_uv * 2.0 - 1.0, 1.0, 1.0);
  vec3 dir = normalize(far_point.xyz / far_point.w - u_camera_pos.xyz);
  o_color = vec4(sky_color(dir), 1.0);
}
)";

// The weights, 0.5 and four times 0.125, add up to 1, so flat areas keep their brightness from
// level to level. With THRESHOLD the whole colour is scaled by its brightest channel, which keeps
// the hue: (2, 1, 0) with a threshold of 1 and a share of 0.1 is multiplied by 0.5 + 0.1 and
// becomes (1.2, 0.6, 0). The cap of 32 comes first, so that a single extreme pixel cannot flood
// the coarser levels. The 1e-4 guards the division on black.
const char* const GLOW_DOWN_FRAGMENT = R"(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
uniform sampler2D u_source;
uniform vec2 u_texel;      // of the source
// THRESHOLD (the first level, from the scene) keeps only what is above the threshold, plus a
// share of everything; fixed when built, as software GL would pay for it on every level.
uniform vec4 u_threshold;  // x: threshold, y: bloom share
vec3 grab(vec2 uv) {
  vec3 c = texture(u_source, uv).rgb;
#ifdef THRESHOLD
  c = min(c, vec3(32.0));
  float l = max(c.r, max(c.g, c.b));
  float over = max(l - u_threshold.x, 0.0);
  c = c * (over / max(l, 1e-4)) + c * u_threshold.y;
#endif
  return c;
}
void main() {
  // Four bilinear taps around the centre plus the centre: a soft box that avoids aliasing.
  vec2 o = u_texel;
  vec3 c = grab(v_uv) * 0.5;
  c += grab(v_uv + vec2(-o.x, -o.y)) * 0.125;
  c += grab(v_uv + vec2(o.x, -o.y)) * 0.125;
  c += grab(v_uv + vec2(-o.x, o.y)) * 0.125;
  c += grab(v_uv + vec2(o.x, o.y)) * 0.125;
  o_color = vec4(c, 1.0);
}
)";

// The tent's weights, 4 + 4 x 2 + 4 x 1, add up to the 16 it divides by, so the blur itself keeps
// the brightness. The levels are summed, not averaged: a flat 1 in both gives 2, and 3 with
// COARSER, so the number of levels affects how strong the glow looks. Each tent takes the texel
// size of the texture it samples; passing another level's size changes the width of the blur.
// u_fine is read here, so the result has to go to a different image.
const char* const GLOW_UP_FRAGMENT = R"(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
uniform sampler2D u_coarse;
uniform sampler2D u_fine;
uniform vec2 u_texel;       // of the coarse level
uniform vec2 u_fine_texel;  // of the fine level
#ifdef COARSER
uniform sampler2D u_coarser;  // the level below the coarse one
uniform vec2 u_coarser_texel;
#endif
// A 3 x 3 tent of bilinear taps, `o` apart.
vec3 tent(sampler2D s, vec2 uv, vec2 o) {
  vec3 c = texture(s, uv).rgb * 4.0;
  c += (texture(s, uv + vec2(o.x, 0.0)).rgb + texture(s, uv - vec2(o.x, 0.0)).rgb +
        texture(s, uv + vec2(0.0, o.y)).rgb + texture(s, uv - vec2(0.0, o.y)).rgb) * 2.0;
  c += texture(s, uv + o).rgb + texture(s, uv - o).rgb + texture(s, uv + vec2(o.x, -o.y)).rgb +
       texture(s, uv + vec2(-o.x, o.y)).rgb;
  return c / 16.0;
}
void main() {
#ifdef BLUR_FINE
  // The last step before the final pass, which only scales this up: the fine level gets the
  // blur the next step up would have given it.
  vec3 fine = tent(u_fine, v_uv, u_fine_texel);
#else
  vec3 fine = texture(u_fine, v_uv).rgb;
#endif
  vec3 sum = tent(u_coarse, v_uv, u_texel) + fine;
#ifdef COARSER
  // The coarser level as its own step up and the next would have spread it: one tent as wide
  // as the two (their spreads add as squares: 1 and 1/2 of its texel make 1.12).
  sum += tent(u_coarser, v_uv, u_coarser_texel * 1.118);
#endif
  o_color = vec4(sum, 1.0);
}
)";

// The order of steps matters. Exposure and GLOW_ADD work on linear light before the tone curve;
// soft light, screen and grading work on the encoded colour after it. Soft light with a glow of 1
// has g = 0.5 and lifts 0.25 to 0.4375. Contrast pivots on 0.5, so 0.6 at 1.2 becomes 0.62. Noise
// comes last, within half an 8-bit step, and so covers the overlays too. In scene_color(), lumas
// 0.8 and 0.9 differ by more than 0.0567 and count as an edge; a blend outside the local range
// falls back to the mean.
const char* const FINAL_FRAGMENT = R"(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
uniform sampler2D u_scene;
uniform sampler2D u_glow;         // the glow's first level
uniform sampler2D u_glow_coarse;  // the sum of its coarser levels
// Its features are fixed when the program is built: AGX (else clamped), one of GLOW_SOFT_LIGHT,
// GLOW_ADD, GLOW_SCREEN (none: no glow), SMOOTH_EDGES.
uniform vec4 u_tone;   // x: exposure, z: glow intensity
uniform vec4 u_grade;  // x: saturation, y: contrast, z: brightness
uniform vec4 u_scene_texel;  // xy: one pixel of the scene in uv
uniform vec2 SCREEN_SIZE;    // for the overlays folded into this pass
uniform float TIME;

// AgX: a log2 encoding in a slightly desaturated working space, a sigmoid, and back; returns
// the display colour before its power of 2.2 back to linear light (agx_srgb applies both).
vec3 agx(vec3 c) {
  const mat3 to_agx = mat3(0.842479062253094, 0.0423282422610123, 0.0423756549057051,
                           0.0784335999999992, 0.878468636469772, 0.0784336,
                           0.0792237451477643, 0.0791661274605434, 0.879142973793104);
  const mat3 from_agx = mat3(1.19687900512017, -0.0528968517574562, -0.0529716355144438,
                             -0.0980208811401368, 1.15190312990417, -0.0980434501171241,
                             -0.0990297440797205, -0.0989611768448433, 1.15107367264116);
  const float min_ev = -12.47393;
  const float max_ev = 4.026069;
  c = to_agx * max(c, vec3(1e-10));
  c = clamp(log2(c), min_ev, max_ev);
  c = (c - min_ev) / (max_ev - min_ev);
  vec3 x2 = c * c;
  vec3 x4 = x2 * x2;
  c = 15.5 * x4 * x2 - 40.14 * x4 * c + 31.96 * x4 - 6.868 * x2 * c + 0.4298 * x2 + 0.1191 * c -
      0.00232;
  return clamp(from_agx * c, 0.0, 1.0);
}

// AgX's result in linear light (its power of 2.2) and then sRGB-encoded, sharing one log2 per
// channel between the two powers (software GL works each power out as a log and an exp).
vec3 agx_srgb(vec3 hdr) {
  vec3 p = log2(max(agx(hdr), vec3(1e-10)));
  vec3 lin = exp2(p * 2.2);
  vec3 encoded = 1.055 * exp2(p * (2.2 / 2.4)) - 0.055;
  return mix(lin * 12.92, encoded, step(0.0031308, lin));
}

vec3 linear_to_srgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

// Perceived brightness of an HDR colour, compressed so edges against highlights still count.
float edge_luma(vec3 c) {
  float y = dot(c, vec3(0.2126, 0.7152, 0.0722)) * u_tone.x;
  return sqrt(y / (1.0 + y));
}

// The scene at this pixel, and where the brightness changes sharply, blended along the edge's
// direction: four bilinear taps around the pixel find the edge (and their mean stands in for the
// blend's inner half), two more blend along it. Every tap here is paid on every pixel: both
// sides of an if run under software GL.
vec3 scene_color(vec2 uv) {
  vec3 m = texture(u_scene, uv).rgb;
#ifndef SMOOTH_EDGES
  return m;
#else
  vec2 t = u_scene_texel.xy;
  vec3 cnw = texture(u_scene, uv + vec2(-0.5, -0.5) * t).rgb;
  vec3 cne = texture(u_scene, uv + vec2(0.5, -0.5) * t).rgb;
  vec3 csw = texture(u_scene, uv + vec2(-0.5, 0.5) * t).rgb;
  vec3 cse = texture(u_scene, uv + vec2(0.5, 0.5) * t).rgb;
  vec3 around = (cnw + cne + csw + cse) * 0.25;
  float nw = edge_luma(cnw), ne = edge_luma(cne), sw = edge_luma(csw), se = edge_luma(cse);
  float lm = edge_luma(m);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  // Along the edge, as far as the shorter part of the gradient allows (a shallow edge blends far
  // along it, a corner hardly at all).
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  float rcp_min = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * rcp_min, vec2(-6.0), vec2(6.0)) * t;
  vec3 b = around * 0.5 + 0.25 * (texture(u_scene, uv - dir * 0.5).rgb +
                                  texture(u_scene, uv + dir * 0.5).rgb);
  float lb = edge_luma(b);
  bool edge = hi - lo >= max(0.03, hi * 0.063);
  return edge ? (lb < lo || lb > hi ? around : b) : m;
#endif
}

#ifndef APPLY_OVERLAYS
#define APPLY_OVERLAYS(d)
#endif

void main() {
  vec3 hdr = scene_color(v_uv) * u_tone.x;
#if defined(GLOW_SOFT_LIGHT) || defined(GLOW_ADD) || defined(GLOW_SCREEN)
  vec3 glow = (texture(u_glow, v_uv).rgb + texture(u_glow_coarse, v_uv).rgb) * u_tone.z * u_tone.x;
#endif
#ifdef GLOW_ADD
  hdr += glow;  // additive glow before tone mapping
#endif
#ifdef AGX
  vec3 d = agx_srgb(hdr);
#else
  vec3 d = linear_to_srgb(hdr);
#endif
#if defined(GLOW_SOFT_LIGHT)
  // Soft light: glow lifts the colour under it towards its square root, never past white.
  vec3 g = clamp(glow / (1.0 + glow), 0.0, 1.0);
  d = d + g * (sqrt(d) - d) + g * g * (1.0 - sqrt(d)) * 0.5;
#elif defined(GLOW_SCREEN)
  vec3 g = clamp(glow / (1.0 + glow), 0.0, 1.0);
  d = 1.0 - (1.0 - d) * (1.0 - g);
#endif
  d *= u_grade.z;
  d = mix(vec3(0.5), d, u_grade.y);
  float l = dot(d, vec3(0.2126, 0.7152, 0.0722));
  d = mix(vec3(l), d, u_grade.x);
  d = clamp(d, 0.0, 1.0);
  // Full-window overlays, blended over the encoded colour as if drawn after this pass.
  APPLY_OVERLAYS(d);
  // A little noise against banding in soft gradients.
  float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  d += (n - 0.5) / 255.0;
  o_color = vec4(clamp(d, 0.0, 1.0), 1.0);
}
)";

// A scene drawn smaller than the window, finished at its own size into an 8-bit image, scaled up
// to the window in one filtered tap of it. With SHARPEN the tap's place within its 2 x 2 texels
// is pushed towards the nearest texel's centre, along a smooth curve: edges get steeper than
// bilinear gives them, flat parts stay flat, and the result is still a blend of the four texels
// (no halos, nothing beyond their range).
const char* const SCALE_UP_FRAGMENT = R"(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
uniform sampler2D u_image;
uniform vec4 u_scale_up;  // xy: the image's size in pixels, z: sharpening (0 to 2)
void main() {
  vec2 uv = v_uv;
#ifdef SHARPEN
  vec2 p = v_uv * u_scale_up.xy - 0.5;
  vec2 i = floor(p);
  vec2 f = p - i;
  f = clamp(mix(f, f * f * (3.0 - 2.0 * f), u_scale_up.z), 0.0, 1.0);
  uv = (i + f + 0.5) / u_scale_up.xy;
#endif
  o_color = vec4(texture(u_image, uv).rgb, 1.0);
}
)";

// Goes before the overlay's own code, which can read these names. SCREEN_SIZE, TIME and v_uv are
// declared alike in FINAL_FRAGMENT, so the same code can be folded into that pass. It cannot share
// a program with LIT_FRAGMENT_HEAD, whose TIME macro would rewrite the uniform's declaration.
const char* const OVERLAY_HEAD = R"(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
uniform vec2 SCREEN_SIZE;
uniform float TIME;
)";

// Goes after the overlay's code, which must define overlay() taking the uv and returning a vec4;
// its alpha is passed on for blending.
const char* const OVERLAY_MAIN = R"(
void main() { o_color = overlay(v_uv); }
)";

// There is no model matrix: positions must already be in the space that u_label_view_proj starts
// from. The attribute locations have their own macros, separate from those of the meshes.
const char* const LABEL_VERTEX = R"(
layout(location = ATTR_LABEL_POSITION) in vec3 a_position;
layout(location = ATTR_LABEL_UV) in vec2 a_uv;
uniform mat4 u_label_view_proj;
out vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = u_label_view_proj * vec4(a_position, 1.0);
}
)";

// d is the distance in pixels inside the drawn shape. With an edge of 0.5 and 16 pixels per unit,
// a sample of 0.45 gives -0.8, outside the fill; a half outline width of 2 makes it 1.2, inside
// the outline. fwidth() widens the ramp as the text shrinks on screen, and its lower limit keeps
// smoothstep() from getting two equal edges, for which it is undefined. The discard stops nearly
// clear fragments from writing depth. The colour is not multiplied by alpha, so blending has to do
// that.
const char* const LABEL_FRAGMENT = R"(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
uniform sampler2D u_atlas;
uniform vec4 u_color;    // linear, with opacity
uniform vec4 u_sdf;      // x: edge, y: pixels per unit of sample, z: half outline width (0: fill)
void main() {
  float s = texture(u_atlas, v_uv).r;
  float d = (s - u_sdf.x) * u_sdf.y + u_sdf.z;
  float w = max(fwidth(d), 1e-3) * 0.75;
  float a = smoothstep(-w, w, d);
  if (a <= 0.002) discard;
  o_color = vec4(u_color.rgb, u_color.a * a);
}
)";

}  // namespace eng::shaders
