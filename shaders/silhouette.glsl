// An extra pass over a living mouse's body and head, drawn only where something nearer (the
// cheese, the crockery) hides it: a flat violet shape of the mouse, screened (one pixel in four
// left out) so what hides it still shows through.
//
// The pass is opaque and flat on purpose: a mouse is made of overlapping parts, and blended
// layers would pile up into bubbles where they overlap. Every layer here leaves the same pixels
// with the same colour, so the mouse reads as one clean shape.
//
// It is drawn before the mice themselves, so only the kitchen can hide a mouse from it. What a
// mouse wears (helmet, crown) and the stars over a stunned one are drawn with the kitchen;
// each fragment is tested as if it lay HIDE_DEPTH nearer the camera, so that something hugging
// the mouse that closely does not count as hiding it.
const float HIDE_DEPTH = 0.25;

void surface(inout SurfaceData s) {
#ifndef DEPTH_ONLY
  vec3 to_eye = CAMERA_POSITION - v_world_pos;
  vec3 v = normalize(to_eye);
  vec4 clip = u_view_proj * vec4(v_world_pos + v * min(HIDE_DEPTH, 0.5 * length(to_eye)), 1.0);
  gl_FragDepth = clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0);
#endif
  vec2 px = mod(floor(gl_FragCoord.xy), 2.0);
  if (px.x + px.y < 0.5) discard;
  s.unshaded = true;
  s.albedo = srgb_to_linear(vec3(0.42, 0.30, 0.62));
  s.alpha = 1.0;
}
