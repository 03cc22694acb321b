#pragma once
// The geometry of a mouse's course on the table, free of any scene object: weaving, bending
// around the crockery, turning at a limited rate, and staying out of obstacles and on the table.
#include <vector>

#include "engine/math/vec.h"
#include "game/world_layout.h"

namespace game {

inline constexpr double TARGET_REACHED = 0.12;
inline constexpr double ZIGZAG_RANGE = 1.6;
inline constexpr double ZIGZAG_RATE = 3.2;
inline constexpr double ZIGZAG_STRENGTH = 0.9;
inline constexpr double AVOID_BAND = 0.7;
inline constexpr double AVOID_CUTOFF = -0.2;
inline constexpr double TURN_RATE = 8.0;
inline constexpr double TABLE_MARGIN = 0.15;
inline constexpr double PUSH_DECAY = 2.0;

// The wanted direction bent sideways by the weave at time t.
eng::Vec3 mouse_zigzag(eng::Vec3 wanted, double t, double zig_phase);

// The wanted direction bent around every obstacle near pos, in the layout's order. An obstacle
// the mouse is clearly running away from leaves the course alone.
eng::Vec3 mouse_avoid(eng::Vec3 wanted, eng::Vec3 pos, double radius,
                      const std::vector<Obstacle>& obstacles);

// The heading of a direction: the h whose facing (-sin h, 0, -cos h) points along it.
double mouse_heading_of(eng::Vec3 dir);

// The heading after turning towards `wanted` along the shorter arc for dt seconds.
double mouse_turn(double heading, double wanted, double dt);

// pos put back outside every obstacle it has entered (one pass) and then pulled towards the
// table's centre onto the ellipse shrunk by the margin when it lies beyond it. Only x and z.
eng::Vec3 mouse_resolve(eng::Vec3 pos, double radius, const std::vector<Obstacle>& obstacles,
                        double table_rx, double table_rz);

// The knock-back velocity after dt seconds of decay.
eng::Vec3 mouse_decay_push(eng::Vec3 push, double dt);

}  // namespace game
