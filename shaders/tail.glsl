// A mouse's tail: thin, bare and pink, faintly ringed along its length, a little translucent
// where it turns away from the light, and paler towards the tip. Uses the tail's uvs when the
// model has them (u runs from the root to the tip); without them it is evenly pink.
void surface(inout SurfaceData s) {
  float along = clamp(v_uv.x, 0.0, 1.0);
  vec3 root = srgb_to_linear(vec3(0.80, 0.50, 0.50));
  vec3 tip = srgb_to_linear(vec3(0.93, 0.66, 0.64));
  vec3 col = mix(root, tip, along);
  // Scaly rings: a soft darkening every few hundredths of the length.
  float ring = 0.5 + 0.5 * cos(along * 6.2831853 * 38.0);
  col *= mix(1.0, 0.86, ring * ring * step(0.001, along));
  s.albedo = col;
  s.roughness = 0.42;
  s.specular = 0.45;
  s.rim = 0.5;
  s.rim_tint = 0.8;
  // Light through thin skin: a warm glow on the parts seen edge-on.
  vec3 v = normalize(CAMERA_POSITION - v_world_pos);
  float edge = 1.0 - abs(dot(normalize(s.normal), v));
  s.emission = srgb_to_linear(vec3(0.85, 0.35, 0.35)) * 0.12 * edge;
}
