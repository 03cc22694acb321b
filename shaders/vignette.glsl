// A soft darkening towards the window's corners, in a warm brown so the edges read as dim
// kitchen rather than grey. Drawn over the whole window, below the interface.
vec4 overlay(vec2 uv) {
  vec2 d = uv - 0.5;
  // Rounder in wide windows: measure the distance in units of the shorter side.
  float aspect = SCREEN_SIZE.x / max(SCREEN_SIZE.y, 1.0);
  d *= aspect > 1.0 ? vec2(sqrt(aspect), 1.0) : vec2(1.0, sqrt(1.0 / aspect));
  float r = length(d) * 1.25;
  float shade = smoothstep(0.42, 1.05, r);
  return vec4(0.08, 0.04, 0.02, shade * 0.62);
}
