#pragma once
// The engine's own GLSL sources (bodies without the version line: the preamble of gl_program.h
// goes first, so each builds in both dialects).
namespace eng::shaders {

extern const char* const FRAME_BLOCK;        // per-frame uniform block shared by the lit passes
extern const char* const LIT_VERTEX;         // instanced mesh vertices
extern const char* const LIT_FRAGMENT_HEAD;  // inputs, SurfaceData, helpers; then a surface()
extern const char* const LIT_FRAGMENT_MAIN;  // lighting, after the surface function
extern const char* const STANDARD_SURFACE;   // the standard material's surface function
extern const char* const MAGENTA_SURFACE;    // stands in for a shader that failed to build
extern const char* const SHADOW_VERTEX;      // depth-only instanced vertices
extern const char* const SHADOW_FRAGMENT;    // writes nothing (depth only)
extern const char* const FULLSCREEN_VERTEX;  // one triangle covering the screen, v_uv 0..1
extern const char* const SKY_FRAGMENT;
extern const char* const
    GLOW_DOWN_FRAGMENT;                      // downsample with a soft filter (THRESHOLD: the first)
extern const char* const GLOW_UP_FRAGMENT;   // tent upsample added to the finer level
extern const char* const FINAL_FRAGMENT;     // glow blend, exposure, AgX, grading, encoding
extern const char* const SCALE_UP_FRAGMENT;  // an 8-bit image scaled up, sharpened or not
extern const char* const OVERLAY_HEAD;       // before a game overlay file
extern const char* const OVERLAY_MAIN;
extern const char* const LABEL_VERTEX;
extern const char* const LABEL_FRAGMENT;

}  // namespace eng::shaders
