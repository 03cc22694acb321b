#pragma once
// The vertex attribute slots of every engine shader, written once: the C++ that points buffers at
// them uses these constants, and the GLSL preamble defines the same numbers as ATTR_<NAME>, so a
// shader declares `layout(location = ATTR_POSITION) in vec3 a_position;`.
namespace eng::attrib {

// Mesh vertices (lit and shadow shaders), then the instance's model matrix in four columns.
inline constexpr int POSITION = 0, NORMAL = 1, COLOR = 2, UV = 3, MODEL0 = 4;
// Text labels in the 3D view.
inline constexpr int LABEL_POSITION = 0, LABEL_UV = 1;
// The interface's vertices.
inline constexpr int UI_POSITION = 0, UI_UV = 1, UI_COLOR = 2, UI_COLOR2 = 3, UI_PARAMS = 4,
                     UI_MODE = 5;

struct Slot {
  const char* name;
  int slot;
};

// Every slot by the name the preamble gives it.
inline constexpr Slot ALL[] = {
    {"POSITION", POSITION},
    {"NORMAL", NORMAL},
    {"COLOR", COLOR},
    {"UV", UV},
    {"MODEL0", MODEL0},
    {"MODEL1", MODEL0 + 1},
    {"MODEL2", MODEL0 + 2},
    {"MODEL3", MODEL0 + 3},
    {"LABEL_POSITION", LABEL_POSITION},
    {"LABEL_UV", LABEL_UV},
    {"UI_POSITION", UI_POSITION},
    {"UI_UV", UI_UV},
    {"UI_COLOR", UI_COLOR},
    {"UI_COLOR2", UI_COLOR2},
    {"UI_PARAMS", UI_PARAMS},
    {"UI_MODE", UI_MODE},
};

}  // namespace eng::attrib
