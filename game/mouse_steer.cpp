/*
 * Works out a mouse's direction, heading, position and knock-back from the arguments alone,
 * keeping nothing between calls. Obstacle distances are measured flat, in x and z, so height never
 * decides whether something is near.
 */
#include "game/mouse_steer.h"

#include <algorithm>
#include <cmath>

namespace game {

using eng::Vec3;

namespace {
Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}
}  // namespace

Vec3 mouse_zigzag(Vec3 wanted, double t, double zig_phase) {
  // A quarter turn of the flat direction, equally long, so the sideways share peaks at 0.9 of the
  // forward one.
  Vec3 side{-wanted.z, 0, wanted.x};
  return (wanted + side * (std::sin(ZIGZAG_RATE * t + zig_phase) * ZIGZAG_STRENGTH)).normalized();
}

Vec3 mouse_avoid(Vec3 wanted, Vec3 pos, double radius, const std::vector<Obstacle>& obstacles) {
  for (const Obstacle& o : obstacles) {
    Vec3 rel = flat(pos - Vec3{o.x, 0, o.z});
    double dist = rel.length();
    double rr = o.radius + radius + 0.1;
    if (dist <= 0.001 || dist >= rr + AVOID_BAND) continue;
    Vec3 away = rel / dist;
    if (wanted.dot(-away) <= AVOID_CUTOFF) continue;  // already heading away from it
    Vec3 tangent{-away.z, 0, away.x};
    // Takes the side that already agrees with the course, so the mouse passes without doubling
    // back.
    if (tangent.dot(wanted) < 0) tangent = -tangent;
    // With rr 0.8, w is 1 at distance 0.8, 0.5 at 1.15 and 0 at 1.5, so the bend fades in
    // smoothly.
    double w = eng::clamp((rr + AVOID_BAND - dist) / AVOID_BAND, 0, 1);
    wanted = (wanted + tangent * (1.6 * w) + away * (0.4 * w)).normalized();
  }
  return wanted;
}

double mouse_heading_of(Vec3 dir) {
  return std::atan2(-dir.x, -dir.z);
}

double mouse_turn(double heading, double wanted, double dt) {
  double diff = std::remainder(wanted - heading, eng::TAU);  // shorter arc, in [-pi, pi]
  // The clamp stops a long frame from overshooting: from dt 0.125 up the turn lands on the wanted
  // heading.
  return heading + diff * eng::clamp(TURN_RATE * dt, 0, 1);
}

Vec3 mouse_resolve(Vec3 pos, double radius, const std::vector<Obstacle>& obstacles, double table_rx,
                   double table_rz) {
  for (const Obstacle& o : obstacles) {
    Vec3 rel = flat(pos - Vec3{o.x, 0, o.z});
    double dist = rel.length();
    double rr = o.radius + 0.8 * radius;
    if (dist <= 0.001 || dist >= rr) continue;
    Vec3 out = rel * (rr / dist);
    pos.x = o.x + out.x;
    pos.z = o.z + out.z;
  }
  double ax = table_rx - TABLE_MARGIN, az = table_rz - TABLE_MARGIN;
  double e = (pos.x / ax) * (pos.x / ax) + (pos.z / az) * (pos.z / az);
  if (e >= 1) {  // not strictly inside the shrunken ellipse: onto it, towards the centre
    // Since e is a squared ratio, e = 4 halves both coordinates.
    double f = std::sqrt(e);
    pos.x /= f;
    pos.z /= f;
  }
  return pos;
}

Vec3 mouse_decay_push(Vec3 push, double dt) {
  double len = push.length();
  if (len <= 0) return {};
  // Stops at zero, as a negative length would reverse the push.
  double shrunk = std::max(0.0, len - PUSH_DECAY * dt);
  return push * (shrunk / len);
}

}  // namespace game
