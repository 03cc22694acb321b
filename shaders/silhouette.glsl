// An extra pass over a living mouse's body and head, drawn only where something nearer (the
// cheese, the crockery) hides it: "a mouse is behind this", told by a soft warm outline along
// the mouse's contour and a faint tint inside it that fades towards the middle, over what hides
// it. It never reaches beyond the mouse's own outline, and what hides the mouse stays in view.
//
// It is drawn right after the kitchen and before the mice themselves, so only the kitchen can
// hide a mouse from it; the material tests it as if it lay a little nearer the camera (its depth
// nudge), so that what hugs the mouse closely (its helmet, the stars over it) does not count.
// The body and head overlap only where the head meets the neck, and the fill is faint there, so
// the two layers do not pile up into a patch.
const vec3 OUTLINE_COLOR = vec3(0.62, 0.34, 0.14);  // warm brown, as sRGB
const vec3 FILL_COLOR = vec3(1.0, 0.8, 0.55);
const float OUTLINE_ALPHA = 0.6;
const float FILL_ALPHA = 0.2;

void surface(inout SurfaceData s) {
  vec3 v = normalize(CAMERA_POSITION - v_world_pos);
  // 0 where the surface faces the camera, 1 where it turns away along the contour.
  float edge = 1.0 - clamp(abs(dot(normalize(s.normal), v)), 0.0, 1.0);
  float outline = smoothstep(0.4, 0.92, edge);
  float fill = FILL_ALPHA * (0.5 + 0.5 * smoothstep(0.0, 0.5, edge));
  s.unshaded = true;
  s.albedo = srgb_to_linear(mix(FILL_COLOR, OUTLINE_COLOR, outline));
  s.alpha = max(fill, OUTLINE_ALPHA * outline);
}
