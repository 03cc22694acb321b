#pragma once
// The game's models, each built as a scene from code.
#include "tools/modelgen/layout.h"
#include "tools/modelgen/scene.h"

namespace modelgen {

// The plate's surface heights as (distance from the centre, height) pairs.
inline constexpr double PLATE_PROFILE[6][2] = {{0.0, 0.05},  {1.05, 0.05}, {1.22, 0.075},
                                               {1.42, 0.13}, {1.6, 0.16},  {1.64, 0.155}};

Scene build_plate(const Layout& layout);
Scene build_cheese(const Layout& layout);
Scene build_props(const Layout& layout);
Scene build_kitchen(const Layout& layout);
Scene build_mouse_grey(const Layout& layout);
Scene build_mouse_brown(const Layout& layout);
Scene build_rat(const Layout& layout);
Scene build_king(const Layout& layout);
Scene build_helmet(const Layout& layout);
Scene build_crown(const Layout& layout);
Scene build_trap(const Layout& layout);
Scene build_slipper(const Layout& layout);

}  // namespace modelgen
