// An extra pass over a living mouse's body and head, drawn only where something nearer (the
// cheese, the crockery) hides it: a veil of the mouse's own fur colour, brightened so it reads
// against the cheese, with a light outline along its silhouette.
void surface(inout SurfaceData s) {
  vec3 v = normalize(CAMERA_POSITION - v_world_pos);
  float facing = abs(dot(normalize(s.normal), v));
  float edge = smoothstep(0.5, 0.1, facing);
  vec3 fur = mix(v_color.rgb, vec3(dot(v_color.rgb, vec3(0.3, 0.5, 0.2))), 0.3);
  vec3 outline = srgb_to_linear(vec3(1.0, 0.95, 0.82));
  s.unshaded = true;
  s.albedo = mix(fur * 0.75 + 0.05, outline, edge);
  s.alpha = mix(0.38, 0.85, edge);
}
