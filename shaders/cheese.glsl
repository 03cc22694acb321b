// The cheese wedge. Each bite is a spherical hollow of radius r cut out of the wedge: where a
// surface fragment lies inside a bite, the view ray is followed through the hollow to the far
// wall of its sphere (and on through overlapping bites), and that wall is drawn there in the
// inner colour, with its own normal and depth, so a bite looks like a bite, not a hole. Only
// where the ray leaves the wedge inside a bite is the cheese really open.
// Colours arrive linear (the defaults are written linear too).
uniform vec3 base_color = vec3(0.955, 0.672, 0.181);
uniform float rind = 0.0;  // 1 on rind surfaces
uniform float gloss = 0.45;
uniform vec3 inner_color = vec3(0.913, 0.571, 0.119);
uniform vec4 bites[96];
uniform int bite_count = 0;
// The wedge's shape: wheel centre x, z and radius; underside, height, start and end angles
// (radians). The defaults accept every point.
uniform vec4 wedge_a = vec4(0.0, 0.0, 1000.0, 0.0);
uniform vec4 wedge_b = vec4(-1000.0, 2000.0, -4.0, 4.0);

int bite_at(vec3 p) {
  for (int i = 0; i < 96; ++i) {
    if (i >= bite_count) break;
    vec3 d = p - bites[i].xyz;
    if (dot(d, d) < bites[i].w * bites[i].w) return i;
  }
  return -1;
}

bool in_wedge(vec3 p) {
  const float EPS = 0.004;
  if (p.y < wedge_b.x - EPS || p.y > wedge_b.x + wedge_b.y + EPS) return false;
  vec2 d = p.xz - wedge_a.xy;
  if (length(d) > wedge_a.z + EPS) return false;
  float a = atan(d.y, d.x);
  return a >= wedge_b.z - 0.003 && a <= wedge_b.w + 0.003;
}

// A soft, irregular mottling so large faces are not one flat colour.
float mottle(vec3 p) {
  vec3 q = p * 9.0;
  float n = sin(q.x * 1.7 + sin(q.z * 1.3)) * sin(q.z * 1.9 + sin(q.y * 2.1)) *
            sin(q.y * 1.5 + sin(q.x * 1.1));
  return 0.5 + 0.5 * n;
}

void surface(inout SurfaceData s) {
#ifndef DEPTH_ONLY
  gl_FragDepth = gl_FragCoord.z;
#endif
  vec3 p = v_world_pos;
  int hit = bite_at(p);
  bool is_rind = rind > 0.5;
  if (hit < 0) {
    float m = mottle(p);
    s.albedo = base_color * (is_rind ? mix(0.93, 1.04, m) : mix(0.96, 1.03, m));
    s.roughness = 1.0 - gloss;
    s.specular = is_rind ? 0.6 : 0.45;
    s.rim = 0.25;
    s.rim_tint = 0.8;
    // A slightly darker, browner ring just round each hollow: the bitten edge.
    float edge = 1.0;
    for (int i = 0; i < 96; ++i) {
      if (i >= bite_count) break;
      float r = bites[i].w;
      float d = length(p - bites[i].xyz) - r;
      edge = min(edge, d / max(0.35 * r, 0.01));
    }
    s.albedo *= mix(0.82, 1.0, smoothstep(0.0, 1.0, edge));
    return;
  }
#ifdef DEPTH_ONLY
  discard;
#else
  vec3 ro = CAMERA_POSITION;
  vec3 rd = normalize(p - ro);
  vec3 centre = bites[hit].xyz;
  float radius = bites[hit].w;
  vec3 q = p;
  bool solid = false;
  for (int step = 0; step < 8; ++step) {
    centre = bites[hit].xyz;
    radius = bites[hit].w;
    // Measured from q, which lies inside this bite: small numbers, so the exit point is exact
    // (from the camera, the square of its distance swamps the radius in single precision).
    vec3 oc = q - centre;
    float b = dot(oc, rd);
    float c = dot(oc, oc) - radius * radius;
    float t_exit = -b + sqrt(max(b * b - c, 0.0));
    q += rd * (t_exit + 1e-4);
    int next = bite_at(q);
    // Still in the same bite only by rounding: q is on its wall.
    if (next < 0 || next == hit) {
      solid = true;
      break;
    }
    hit = next;
  }
  if (!solid || !in_wedge(q)) discard;

  // The far wall of the hollow: its normal points back at the centre. Deeper parts of the
  // hollow get less light from the open side.
  vec3 n = normalize(centre - q);
  float depth = clamp(dot(q - p, rd) / (2.0 * radius), 0.0, 1.0);
  float open = clamp(dot(n, -rd), 0.0, 1.0);
  float ao = mix(0.62, 1.0, (1.0 - depth) * 0.6 + open * 0.4);
  s.normal = n;
  s.albedo = inner_color * ao * mix(0.95, 1.03, mottle(q));
  s.roughness = 0.7;
  s.specular = 0.35;
  s.rim = 0.0;
  vec4 clip = u_view_proj * vec4(q, 1.0);
  gl_FragDepth = clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0);
#endif
}
