// An extra pass over a living mouse's body and head, drawn without a depth test on top of the
// scene: a soft light outline along the mouse's silhouette and a faint veil of its own fur
// colour. Over a visible mouse it only adds a thin edge of light; where the cheese or the
// crockery hides the mouse, its outline and shape still show through.
void surface(inout SurfaceData s) {
  vec3 v = normalize(CAMERA_POSITION - v_world_pos);
  float facing = abs(dot(normalize(s.normal), v));
  float edge = smoothstep(0.45, 0.05, facing);
  vec3 fur = v_color.rgb;
  vec3 outline = srgb_to_linear(vec3(1.0, 0.93, 0.78));
  s.unshaded = true;
  s.albedo = mix(fur * 0.9, outline * 1.25, edge);
  s.alpha = mix(0.16, 0.7, edge);
}
